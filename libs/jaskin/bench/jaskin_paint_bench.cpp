// 16 panes of the multi-window fed 704 x 480 pictures (each pane's OSD
// record, then its picture, as the display worker feeds them), presentation
// included, against bare xvidcore I420 to BGR24 plus one QPainter stretch of
// the same picture into its slot, in the same run. "vs_bare" is the ratio.
#include <benchmark/benchmark.h>
#include <xvid.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <vector>

#include "libs/jaskin/jaskin.h"
#include "libs/jaskin/jaskin_dlg.h"
#include "platform/ui/gui_thread.h"
#include "testing/lib_host/host_frame.h"
#include "testing/lib_host/jaskin_host.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 704, kH = 480, kPanes = 16;

// The bare work for one picture: xvidcore's conversion and one stretch into the slot.
class BarePainter {
public:
    BarePainter(int width, int height) : m_rgb(size_t(kW) * kH * 3), m_view(width, height, QImage::Format_RGB32) {
        xvid_gbl_init_t init{};
        init.version = XVID_VERSION;
        xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    }
    void Paint(const uint8_t* i420, const QRect& slot) {
        xvid_gbl_convert_t conv{};
        conv.version = XVID_VERSION;
        conv.input.csp = XVID_CSP_I420;
        conv.input.plane[0] = const_cast<uint8_t*>(i420);
        conv.input.stride[0] = kW;
        conv.output.csp = XVID_CSP_BGR;
        conv.output.plane[0] = m_rgb.data();
        conv.output.stride[0] = kW * 3;
        conv.width = kW;
        conv.height = kH;
        xvid_global(nullptr, XVID_GBL_CONVERT, &conv, nullptr);
        const QImage picture(m_rgb.data(), kW, kH, kW * 3, QImage::Format_BGR888);
        QPainter painter(&m_view);
        painter.drawImage(slot, picture);
    }

private:
    std::vector<uint8_t> m_rgb;
    QImage m_view;
};

void FeedSixteenPanes(benchmark::State& state) {
    libhost::CHostFrame frame;
    frame.Create("bench host", 200, 100);
    libhost::CJaskinHost host(frame);
    if (!host.Open(u"", libhost::MakeOutputMap())) {
        state.SkipWithError("the multi-window was not created");
        return;
    }
    auto* dialog = dynamic_cast<jaskin::CJaskinDlg*>(ui::CWnd::FromHandle(host.Jaskin()->GetSafeHwnd()));
    QCoreApplication::processEvents();  // the layout notice: all 16 panes visible
    std::vector<QRect> slotRects;
    int areaWidth, areaHeight;
    {
        std::lock_guard lock(dialog->Shared().lock);
        const jaskin::CDivisionLayout& l = dialog->Shared().layout;
        for (int i = 0; i < kPanes; ++i) {
            const win::RECT& r = l.m_rcSlots[i];
            slotRects.emplace_back(r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
        areaWidth = l.m_nAreaRight;
        areaHeight = l.m_nAreaBottom;
    }
    libhost::CPictureSource source(kW, kH);
    std::vector<std::vector<uint8_t>> pictures;
    for (int pane = 0; pane < kPanes; ++pane) {
        const uint8_t* p = source.Picture(pane, 0);
        pictures.emplace_back(p, p + size_t(kW) * kH * 3 / 2);
    }
    BarePainter bare(areaWidth, areaHeight);
    const tagMWindowInfo map = libhost::MakeOutputMap();
    // The panes' buffers are made before timing.
    for (int pane = 0; pane < kPanes; ++pane) host.Jaskin()->SetVideoData(pane, pictures[size_t(pane)].data(), kW, kH, 0, 0);
    QCoreApplication::processEvents();
    double oursSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int pane = 0; pane < kPanes; ++pane) {
            host.Jaskin()->SetOsdInfo(pane, &map.osd[pane]);
            host.Jaskin()->SetVideoData(pane, pictures[size_t(pane)].data(), kW, kH, 0, 0);
        }
        QCoreApplication::processEvents();  // the presentation
        const auto t1 = Clock::now();
        for (int pane = 0; pane < kPanes; ++pane) bare.Paint(pictures[size_t(pane)].data(), slotRects[size_t(pane)]);
        const auto t2 = Clock::now();
        const double ours = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += ours;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(ours);
    }
    state.counters["vs_bare"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
}
BENCHMARK(FeedSixteenPanes)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    ui::InitGuiThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ui::ShutdownGuiThread();
    return 0;
}
