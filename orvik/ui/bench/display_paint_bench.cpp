// 64 D1 pictures through CDisplayWnd::PaintGdi with every OSD item into a
// 1920 x 1080 window, presentation included, against bare xvidcore I420 to
// BGR24 plus one QPainter::drawImage per picture into its tile, in the same
// run; also one changed tile. "vs_bare" is the ratio of the two.
#include <benchmark/benchmark.h>
#include <xvid.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "orvik/ui/tests/display_rig.h"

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

// The bare work for one picture: xvidcore's conversion and one stretch into
// the tile. xvidcore converts only from YV12, so the picture's chroma planes
// are first put in that order, as any caller of it with I420 pictures must.
class BarePainter {
public:
    BarePainter() : m_yv12(size_t(kW) * kH * 3 / 2), m_rgb(size_t(kW) * kH * 3), m_view(kViewW, kViewH, QImage::Format_RGB32) {
        xvid_gbl_init_t init{};
        init.version = XVID_VERSION;
        xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    }
    bool Paint(const uint8_t* i420, const QRect& tile) {
        const size_t luma = size_t(kW) * kH, chroma = luma / 4;
        std::memcpy(m_yv12.data(), i420, luma);
        std::memcpy(m_yv12.data() + luma, i420 + luma + chroma, chroma);
        std::memcpy(m_yv12.data() + luma + chroma, i420 + luma, chroma);
        xvid_gbl_convert_t conv{};
        conv.version = XVID_VERSION;
        conv.input.csp = XVID_CSP_YV12;
        conv.input.plane[0] = m_yv12.data();
        conv.input.stride[0] = kW;
        conv.output.csp = XVID_CSP_BGR;
        conv.output.plane[0] = m_rgb.data();
        conv.output.stride[0] = kW * 3;
        conv.width = kW;
        conv.height = kH;
        if (xvid_global(nullptr, XVID_GBL_CONVERT, &conv, nullptr) < 0) return false;
        const QImage picture(m_rgb.data(), kW, kH, kW * 3, QImage::Format_BGR888);
        QPainter painter(&m_view);
        painter.drawImage(tile, picture);
        return true;
    }

private:
    std::vector<uint8_t> m_yv12, m_rgb;
    QImage m_view;
};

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
    BarePainter bare;
    std::vector<std::vector<uint8_t>> pictures;
    for (int ch = 0; ch < 64; ++ch) pictures.push_back(Picture(ch));
    // The window's first showing and the painters' buffers are made before timing.
    for (int ch = 0; ch < 64; ++ch) display.wnd.PaintGdi(ch, pictures[size_t(ch)].data(), kW, kH, 0, 0, 0);
    QCoreApplication::processEvents();
    if (!bare.Paint(pictures[0].data(), display.Tile(0))) {
        state.SkipWithError("xvidcore refused the conversion");
        return;
    }
    double oursSeconds = 0, bareSeconds = 0;
    auto paintOurs = [&] {
        const auto t0 = Clock::now();
        for (int ch = 0; ch < channels; ++ch)
            display.wnd.PaintGdi(ch, pictures[size_t(ch)].data(), kW, kH, 0, 0, 0);
        QCoreApplication::processEvents();  // the presentation
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    auto paintBare = [&] {
        const auto t0 = Clock::now();
        for (int ch = 0; ch < channels; ++ch) bare.Paint(pictures[size_t(ch)].data(), display.Tile(ch));
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    // The order alternates, so that neither side always finds the caches the other left.
    bool oursFirst = true;
    for (auto _ : state) {
        double ours, bareTime;
        if (oursFirst) {
            ours = paintOurs();
            bareTime = paintBare();
        } else {
            bareTime = paintBare();
            ours = paintOurs();
        }
        oursFirst = !oursFirst;
        oursSeconds += ours;
        bareSeconds += bareTime;
        state.SetIterationTime(ours);
    }
    state.counters["vs_bare"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
}
BENCHMARK(PaintTiles)->Arg(64)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
