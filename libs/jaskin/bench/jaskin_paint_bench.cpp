// 16 panes of the multi-window fed 704 x 480 pictures (each pane's OSD
// record, then its picture, as the display worker feeds them), presentation
// included, against bare libswscale I420 to BGR24 plus one QPainter stretch of
// the same picture into the band of its slot that the pane draws it into
// (704 x 480 keeps its aspect), in the same run. "vs_bare" is the ratio.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QRect>

#include <vector>

#include "common/tile_draw/picture_size.h"
#include "libs/jaskin/jaskin.h"
#include "libs/jaskin/jaskin_dlg.h"
#include "testing/lib_host/host_frame.h"
#include "testing/lib_host/jaskin_host.h"
#include "testing/media/bare_picture_painter.h"
#include "testing/support/against_bare.h"

namespace {

constexpr int kW = 704, kH = 480, kPanes = 16;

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
    std::vector<QRect> bandRects;
    int areaWidth, areaHeight;
    {
        std::lock_guard lock(dialog->Shared().lock);
        const jaskin::CDivisionLayout& l = dialog->Shared().layout;
        for (int i = 0; i < kPanes; ++i) {
            const win::RECT& s = l.m_rcSlots[i];
            const win::RECT b =
                tile_draw::LetterboxRect(s.left, s.top, s.right - s.left, s.bottom - s.top, kW, kH, nullptr);
            bandRects.emplace_back(b.left, b.top, b.right - b.left, b.bottom - b.top);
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
    test_media::CBarePicturePainter bare(kW, kH, areaWidth, areaHeight);
    if (!bare.Paint(pictures[0].data(), bandRects[0])) {
        state.SkipWithError("libswscale refused the conversion");
        return;
    }
    const tagMWindowInfo map = libhost::MakeOutputMap();
    // The panes' buffers are made before timing.
    for (int pane = 0; pane < kPanes; ++pane)
        host.Jaskin()->SetVideoData(pane, pictures[size_t(pane)].data(), kW, kH, 0, 0);
    QCoreApplication::processEvents();
    const auto feedOurs = [&] {
        for (int pane = 0; pane < kPanes; ++pane) {
            host.Jaskin()->SetOsdInfo(pane, &map.osd[pane]);
            host.Jaskin()->SetVideoData(pane, pictures[size_t(pane)].data(), kW, kH, 0, 0);
        }
        QCoreApplication::processEvents();  // the presentation
    };
    const auto paintBare = [&] {
        for (int pane = 0; pane < kPanes; ++pane) bare.Paint(pictures[size_t(pane)].data(), bandRects[size_t(pane)]);
    };
    testutil::RunAgainstBare(state, feedOurs, paintBare);
}
BENCHMARK(FeedSixteenPanes)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
