// The range slider: dragging its markers, the position kept in the band,
// and the painted band and markers.
#include "common/controls/ex_slider_ctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grab.h"
#include "testing/support/screenshot.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

using namespace ui;

// The tests drive a range slider with mouse and key messages and read back its position, its
// selection and its painted pixels. HostDlg is the slider's parent and counts the WM_HSCROLL
// messages that reach it before passing them on, which shows whether an action was reported.
// Fixture puts the slider on that dialog with the range 0 to 100 and the position 50. After a
// change the tests call Layout() before they read a marker's rectangle again.
class HostDlg : public CDialog {
public:
    HostDlg() : CDialog(311) { SetInitialSize(320, 80); }
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_HSCROLL) ++scrolls;
        return CDialog::WindowProc(msg, w, l);
    }
    int scrolls = 0;
};

struct Fixture {
    HostDlg host;
    CExSliderCtrl slider;
    Fixture() {
        host.Create(311);
        slider.Create(WS_VISIBLE, RECT{10, 10, 10 + 215, 10 + 40}, &host, 3303);
        slider.SetRange(0, 100, TRUE);
        slider.SetPos(50);
        slider.Layout();
        QApplication::processEvents();
    }
    // The dialog's window goes while both C++ objects still exist, since members are destroyed
    // only after this body has run.
    ~Fixture() { host.DestroyWindow(); }
    // Presses in the middle of the marker, moves once to the pixel of the wanted value and
    // releases there. The marker may be a reference into the slider, so its sides are read only up
    // to the press and not after the slider has begun to move it.
    void Drag(const RECT& marker, int toValue) {
        const int y = (marker.top + marker.bottom) / 2;
        slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                           MAKELPARAM(static_cast<WORD>((marker.left + marker.right) / 2), static_cast<WORD>(y)));
        slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON,
                           MAKELPARAM(static_cast<WORD>(slider.ValueToPixel(toValue)), static_cast<WORD>(y)));
        slider.SendMessage(WM_LBUTTONUP, 0,
                           MAKELPARAM(static_cast<WORD>(slider.ValueToPixel(toValue)), static_cast<WORD>(y)));
    }
};

TEST(ExSlider, LayoutFollowsTheClientArea) {
    Fixture f;
    // Client 215 x 40: channel 7..207, from 40 - 15 to 40 - 3.
    EXPECT_EQ(f.slider.GetChannelRect().left, 7);
    EXPECT_EQ(f.slider.GetChannelRect().right, 207);
    EXPECT_EQ(f.slider.GetChannelRect().top, 25);
    EXPECT_EQ(f.slider.GetChannelRect().bottom, 37);
    // The channel spreads 100 values over 200 pixels, so 50 lies at 7 + 50 * 2 = 107.
    EXPECT_EQ(f.slider.ValueToPixel(50), 107);
    const RECT& start = f.slider.GetStartMarkerRect();
    EXPECT_EQ(start.left, 7 - 5);
    EXPECT_EQ(start.right - start.left, 10);
    EXPECT_EQ(start.top, 25 - 9);
    EXPECT_EQ(start.bottom, 25 - 2);
    // Pixels outside the channel give the nearest end of the range: 0 is left of 7, and 500 is
    // right of 207.
    EXPECT_EQ(f.slider.PixelToValue(0), 0);
    EXPECT_EQ(f.slider.PixelToValue(500), 100);
    EXPECT_EQ(f.slider.PixelToValue(107), 50);
}

TEST(ExSlider, DraggingTheMarkersMovesThePositionIntoTheBand) {
    Fixture f;
    f.Drag(f.slider.GetStartMarkerRect(), 70);
    EXPECT_EQ(f.slider.GetSelStart(), 70);
    // The position was 50, below the new start, and is pulled up to it.
    EXPECT_EQ(f.slider.GetPos(), 70);
    EXPECT_GT(f.host.scrolls, 0);
    f.slider.Layout();
    f.Drag(f.slider.GetEndMarkerRect(), 30);
    // A drag lets the end meet the start, while SetSelEnd keeps it one above, as the next test
    // shows.
    EXPECT_EQ(f.slider.GetSelEnd(), 70);  // stopped at the selection start
    EXPECT_EQ(f.slider.GetPos(), 70);
    // A press away from the markers drags nothing.
    const int scrolls = f.host.scrolls;
    // The point is on the channel, but the start marker now stands above it around pixel 7 + 70 *
    // 2 = 147.
    f.slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30));
    f.slider.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(150, 30));
    f.slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(150, 30));
    EXPECT_EQ(f.host.scrolls, scrolls);
    EXPECT_EQ(f.slider.GetPos(), 70);
}

TEST(ExSlider, SelectionLimitsAndArrowKeys) {
    Fixture f;
    f.slider.SetSelStart(100);
    // The end is at 100, and the start has to stay at least one below it.
    EXPECT_EQ(f.slider.GetSelStart(), 99);
    f.slider.SetSelStart(-5);
    EXPECT_EQ(f.slider.GetSelStart(), 0);
    f.slider.SetSelEnd(500);
    EXPECT_EQ(f.slider.GetSelEnd(), 100);
    f.slider.SetSelStart(48);
    f.slider.SetSelEnd(51);
    f.slider.SetSelEnd(48);
    EXPECT_EQ(f.slider.GetSelEnd(), 49);
    f.slider.SetSelEnd(51);
    f.slider.SetPos(50);
    for (int i = 0; i < 4; ++i) {
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(f.slider.GetWidget(), &right);
    }
    // Four presses from 50 would pass the end of the selection, and the position stops there.
    EXPECT_EQ(f.slider.GetPos(), 51);
    for (int i = 0; i < 6; ++i) f.slider.SendMessage(WM_KEYDOWN, VK_UP, 1);
    // The up key lowers the position, which stops at the selection start, 48.
    EXPECT_EQ(f.slider.GetPos(), 48);
    const int scrolls = f.host.scrolls;
    f.slider.SendMessage(WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(f.host.scrolls, scrolls);
}

TEST(ExSlider, PaintsTheBandAndTheMarkers) {
    Fixture f;
    f.slider.SetSelStart(20);
    f.slider.SetSelEnd(80);
    const QImage shot = GrabImage(f.slider.m_hWnd);
    ASSERT_FALSE(shot.isNull());
    const RECT& ch = f.slider.GetChannelRect();
    const int mid = (ch.top + ch.bottom) / 2;
    // The selection from 20 to 80 covers pixels 47 to 167; value 50 at 107 is inside, value 10 at
    // 27 is outside.
    EXPECT_EQ(shot.pixelColor(f.slider.ValueToPixel(50), mid), QColor(255, 255, 0));    // band
    EXPECT_EQ(shot.pixelColor(f.slider.ValueToPixel(10), mid), QColor(230, 230, 230));  // track
    f.slider.Layout();
    const RECT& m = f.slider.GetStartMarkerRect();
    EXPECT_EQ(shot.pixelColor((m.left + m.right) / 2, m.top + 2), QColor(255, 50, 50));  // triangle
    testutil::SaveScreenshot(f.host.m_hWnd, "range_slider");
}

}  // namespace
