// One 704 x 240 picture with its two labels and time through
// CViewerDisplay::PaintPicture into a 720 x 560 video area, against bare
// QPainter doing the same stretch (lines doubled, smooth) and the same three
// texts into an image of the area's size, in the same run. "vs_bare" is the
// ratio of the two.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <vector>

#include "common/picture_draw/still_labels.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/gui_thread.h"
#include "tavelo/ui/static_view.h"
#include "tavelo/ui/viewer_display.h"
#include "tavelo/ui/viewer_ids.h"
#include "tavelo/ui/viewer_texts.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 704, kH = 240, kAreaW = 720, kAreaH = 560;

// The image and the font are made once and kept, so a timed Paint() covers only the drawing.
class BarePainter {
public:
    BarePainter() : m_area(kAreaW, kAreaH, QImage::Format_RGB32) {
        ui::CFont font;
        font.CreateFont(kPictureTextHeight, 0, 0, 0, kPictureTextWeight, 0, 0, 0, ui::DEFAULT_CHARSET, 0, 0, 0,
                        ui::FF_SWISS, kPictureTextFace);
        m_font = font.GetQFont();
    }
    void Paint(const uint8_t* bgr, const QString& first, const QString& second, const QString& time) {
        // The image wraps the caller's buffer without copying it, with an explicit line length of
        // 704 * 3 = 2112 bytes.
        const QImage picture(bgr, kW, kH, kW * 3, QImage::Format_BGR888);
        QPainter painter(&m_area);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Centres the doubled picture: (720 - 704) / 2 = 8 and (560 - 2 * 240) / 2 = 40.
        const QRect target(8, 40, kW, 2 * kH);
        painter.drawImage(target, picture);
        // Set before the translate, so the clip is in area coordinates. The text rectangles below
        // reach past the picture's right and bottom edges, and the clip cuts them there.
        painter.setClipRect(target);
        painter.translate(8, 40);
        painter.setFont(m_font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(10, 10, kW, 2 * kH), Qt::AlignLeft | Qt::AlignTop, first);
        // Right-hand texts are placed by allowing 7 pixels a character: the six of "BANK 7" start
        // at 704 - 42 - 20 = 642 within the picture.
        painter.drawText(QRect(kW - 7 * int(second.size()) - 20, 10, kW, 2 * kH), Qt::AlignLeft | Qt::AlignTop, second);
        painter.drawText(QRect(kW - 7 * int(time.size()) - 10, 2 * kH - 20, kW, 2 * kH), Qt::AlignLeft | Qt::AlignTop,
                         time);
    }

private:
    QImage m_area;
    QFont m_font;
};

class Host : public ui::CDialog {
public:
    Host() : ui::CDialog(tavelo::IDD_VIEWER_DIALOG) { SetInitialSize(kAreaW, kAreaH); }
    win::BOOL OnInitDialog() override {
        area.Create(win::RECT{0, 0, kAreaW, kAreaH}, this, tavelo::IDC_VIDEO_AREA);
        return TRUE;
    }
    tavelo::CStaticView area;
};

void PaintPicture(benchmark::State& state) {
    std::vector<uint8_t> picture(size_t(kW) * kH * 3);
    // The bytes wrap at 256, which gives the smooth stretch varied pixels instead of one flat
    // colour.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t(i * 7);
    tavelo::CViewerTexts texts;
    Host host;
    host.Create(tavelo::IDD_VIEWER_DIALOG);
    tavelo::CViewerDisplay display(texts);
    display.Attach(&host, &host.area);
    display.SetLabels(1, "FRONT GATE", "BANK 7");
    display.SetRecorderTime(false);
    display.ShowExpInfo(1388534400, 0, 0, 1);
    // Read after ShowExpInfo() has set the time, so that both sides draw the same string.
    const QString time = display.ShownTime().withZone;
    BarePainter bare;
    // The buffers are made before timing.
    display.PaintPicture(picture.data(), kW, -kH);
    bare.Paint(picture.data(), "FRONT GATE", "BANK 7", time);
    double oursSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        // One clock reading ends the first side and starts the second, and both paint in every
        // iteration.
        const auto t0 = Clock::now();
        display.PaintPicture(picture.data(), kW, -kH);
        const auto t1 = Clock::now();
        bare.Paint(picture.data(), "FRONT GATE", "BANK 7", time);
        const auto t2 = Clock::now();
        const double ours = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += ours;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only the viewer's painting counts as the benchmark's time; the bare time shows up in the
        // ratio alone.
        state.SetIterationTime(ours);
    }
    // Above 1 the viewer is slower: 6 ms against 4 ms gives 1.5.
    state.counters["vs_bare"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
    // The display was given pointers to the host and its area, so it is detached while both still
    // exist.
    display.Detach();
    host.DestroyWindow();
    QCoreApplication::processEvents();
}
BENCHMARK(PaintPicture)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
