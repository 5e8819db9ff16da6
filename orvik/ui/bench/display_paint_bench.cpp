// 64 D1 pictures through CDisplayWnd::PaintGdi with every OSD item into a
// 1920 x 1080 window, presentation included, against bare xvidcore I420 to
// BGR24 plus one QPainter::drawImage per picture into its tile, in the same
// run; also one changed tile. "vs_bare" is the ratio of the two.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <vector>

#include "orvik/ui/tests/display_rig.h"
#include "testing/media/bare_picture_painter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 704, kH = 480, kViewW = 1920, kViewH = 1080;

std::vector<uint8_t> Picture(int seed) {
    std::vector<uint8_t> p(size_t(kW) * kH * 3 / 2);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) p[size_t(y) * kW + x] = uint8_t(x + y + seed);
    for (size_t i = size_t(kW) * kH; i < p.size(); ++i) p[i] = uint8_t(100 + (i + size_t(seed)) % 50);
    return p;
}

struct Display : testutil::DisplayRig {
    Display() {
        sites.textLines = {u"POS 3  CARD ****1234", u"TOTAL 20.00"};
        for (int t = 0; t < 64; ++t) {
            tiles.AssignCameraToTile(t, t % 16, t / 16);
            tiles.SetTileState(t, TILE_STATE_VIDEO);
            tiles.SetKeyFrameSeen(t, 1);
        }
        tiles.SetViewRect(0, 0, kViewW, kViewH);
        tiles.NormalizeSplit(64);
        tiles.SetPage(1);
        tiles.CalcTileLayout();
        tiles.UpdateVisibleTiles();
        tiles.SetDisplayEnabled(1);
        wnd.Create("", ui::WS_POPUP | ui::WS_VISIBLE, win::RECT{0, 0, kViewW, kViewH}, nullptr, 0);
        wnd.SetGdiMode(1);
    }
    ~Display() { wnd.DestroyWindow(); }
    QRect Tile(int ch) const {
        const win::RECT r = tiles.GetTileRect(tiles.TileToScreenIndex(ch));
        return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
};

// Each iteration paints `state.range(0)` channels both ways.
void PaintTiles(benchmark::State& state) {
    const int channels = int(state.range(0));
    Display display;
    test_media::CBarePicturePainter bare(kW, kH, kViewW, kViewH);
    std::vector<std::vector<uint8_t>> pictures, bareInputs;
    for (int ch = 0; ch < 64; ++ch) {
        pictures.push_back(Picture(ch));
        bareInputs.push_back(test_media::CBarePicturePainter::Yv12From(pictures.back().data(), kW, kH));
    }
    // The window's first showing and the painters' buffers are made before timing.
    for (int ch = 0; ch < 64; ++ch) display.wnd.PaintGdi(ch, pictures[size_t(ch)].data(), kW, kH, 0, 0, 0);
    QCoreApplication::processEvents();
    if (!bare.Paint(bareInputs[0].data(), display.Tile(0))) {
        state.SkipWithError("xvidcore refused the conversion");
        return;
    }
    double oursSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int ch = 0; ch < channels; ++ch)
            display.wnd.PaintGdi(ch, pictures[size_t(ch)].data(), kW, kH, 0, 0, 0);
        QCoreApplication::processEvents();  // the presentation
        const auto t1 = Clock::now();
        for (int ch = 0; ch < channels; ++ch) bare.Paint(bareInputs[size_t(ch)].data(), display.Tile(ch));
        const auto t2 = Clock::now();
        const double ours = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += ours;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(ours);
    }
    state.counters["vs_bare"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
}
BENCHMARK(PaintTiles)->Arg(64)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
