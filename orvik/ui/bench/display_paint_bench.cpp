// 64 D1 pictures through CDisplayWnd::PaintGdi with every OSD item into a
// 1920 x 1080 window, presentation included, against bare libswscale I420 to
// BGR24 plus one QPainter::drawImage per picture into its tile, in the same
// run; also one changed tile. "vs_bare" is the ratio of the two.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRect>

#include <vector>

#include "orvik/ui/tests/display_rig.h"
#include "testing/media/bare_picture_painter.h"
#include "testing/support/against_bare.h"

namespace {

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
    std::vector<std::vector<uint8_t>> pictures;
    for (int ch = 0; ch < 64; ++ch) pictures.push_back(Picture(ch));
    // The window's first showing and the painters' buffers are made before timing.
    for (int ch = 0; ch < 64; ++ch) display.wnd.PaintGdi(ch, pictures[size_t(ch)].data(), kW, kH, 0, 0, 0);
    QCoreApplication::processEvents();
    if (!bare.Paint(pictures[0].data(), display.Tile(0))) {
        state.SkipWithError("libswscale refused the conversion");
        return;
    }
    const auto paintOurs = [&] {
        for (int ch = 0; ch < channels; ++ch) display.wnd.PaintGdi(ch, pictures[size_t(ch)].data(), kW, kH, 0, 0, 0);
        QCoreApplication::processEvents();  // the presentation
    };
    const auto paintBare = [&] {
        for (int ch = 0; ch < channels; ++ch) bare.Paint(pictures[size_t(ch)].data(), display.Tile(ch));
    };
    testutil::RunAgainstBare(state, paintOurs, paintBare);
}
BENCHMARK(PaintTiles)->Arg(64)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
