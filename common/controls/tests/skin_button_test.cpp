// Skin buttons: the image shown per state, auto-repeat, radio groups and
// the PTZ pad keys.
#include "bmp_file.h"
#include "common/controls/ptz_button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grab.h"
#include "platform/win/message_queue.h"
#include "testing/support/file_bytes.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_folder.h"

#include <QApplication>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using namespace ui;

constexpr UINT IDC_SKIN = 3001;
// The state colours of the strip, cell k.
constexpr uint32_t kCell[5] = {0x808080, 0x2060C0, 0xC02020, 0x20C040, 0xE0C020};

class HostDlg : public CDialog {
public:
    HostDlg() : CDialog(310) { SetInitialSize(300, 120); }
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        // A click reaches the parent as WM_COMMAND with the notification code in the high word of
        // wParam and the control's id in the low word. The id is what gets noted.
        if (msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) clicks.push_back(LOWORD(w));
        return CDialog::WindowProc(msg, w, l);
    }
    std::vector<int> clicks;
};

// A strip of five 8 x 6 cells side by side, cell k in kCell[k].
struct Strip {
    testutil::TempFolder dir{"skin"};
    CDibImage image;
    // The file has to be written before the image can load it. Integer division picks the cell: x
    // = 17 gives 17 / 8 = 2, so columns 16 to 23 get kCell[2].
    Strip() {
        bmptest::BmpSpec s;
        s.width = 40;
        s.height = 6;
        s.pixel = [](int x, int) { return kCell[x / 8]; };
        testutil::WriteBytes(dir.path() + "/strip.bmp", bmptest::MakeBmp(s));
        image.LoadFile(QString::fromStdString(dir.path() + "/strip.bmp"));
    }
    // State k uses cell k, which lets the tests compare a button's colour with kCell[state]. The
    // result points at this object's image, so the Strip must outlive its use.
    SKIN_STRIP Desc() const { return SKIN_STRIP{{0, 1, 2, 3, 4}, &image, 0, 0, 8, 6}; }
};

// Takes the colour at the centre of the window, without the alpha byte. A failed grab gives 0, and
// since no entry of kCell is black it can't pass for a state's colour.
QRgb Middle(HWND hwnd) {
    const QImage shot = GrabImage(hwnd);
    return shot.isNull() ? 0 : shot.pixel(shot.width() / 2, shot.height() / 2) & 0xFFFFFF;
}

struct Fixture {
    Strip strip;
    HostDlg host;
    Fixture() {
        host.Create(310);
        QApplication::processEvents();
    }
    ~Fixture() { host.DestroyWindow(); }
};

TEST(SkinButton, EachStateShowsItsImage) {
    Fixture f;
    CSkinButton button;
    ASSERT_TRUE(button.Create("Plain", BS_PUSHBUTTON | WS_VISIBLE, RECT{10, 10, 74, 58}, &f.host, IDC_SKIN));
    EXPECT_EQ(button.GetButtonStyle(), BS_PUSHBUTTON);
    ASSERT_EQ(button.SetBitmaps(f.strip.Desc()), 1);
    EXPECT_TRUE(button.IsSkinned());
    // A successful SetBitmaps switches the button to owner drawing; the failure test below checks
    // that the style stays as it was.
    EXPECT_EQ(button.GetButtonStyle(), BS_OWNERDRAW);
    EXPECT_EQ(Middle(button.m_hWnd), kCell[SKIN_NORMAL]);

    // Hover follows the mouse messages alone, so sending them is enough and the real pointer
    // doesn't matter.
    button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(Middle(button.m_hWnd), kCell[SKIN_HOVER]);
    button.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(Middle(button.m_hWnd), kCell[SKIN_NORMAL]);

    qobject_cast<QPushButton*>(button.GetWidget())->setDown(true);
    EXPECT_EQ(Middle(button.m_hWnd), kCell[SKIN_PRESSED]);
    qobject_cast<QPushButton*>(button.GetWidget())->setDown(false);
    // The focused image is asked for directly by its draw state, without giving the button the
    // real focus.
    EXPECT_EQ(button.ChooseImage(ODS_FOCUS), SKIN_FOCUSED);

    button.SetCheckStyle(SKIN_STYLE_CHECK);
    // A checked button shows the same image as a pressed one.
    button.SetCheck(1);
    EXPECT_EQ(button.GetCheck(), 1);
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), 1);
    EXPECT_EQ(Middle(button.m_hWnd), kCell[SKIN_PRESSED]);
    testutil::SaveScreenshot(f.host.m_hWnd, "skin_button_checked");

    // Disabled: image 0, and the checked state is gone.
    button.EnableWindow(FALSE);
    EXPECT_EQ(Middle(button.m_hWnd), kCell[SKIN_DISABLED]);
    EXPECT_EQ(button.GetCheck(), 0);
    // Without the disabled image a disabled checked button shows its check.
    button.SetDisabledImage(FALSE);
    // Checked anew, because disabling the button cleared the check.
    button.SetCheck(1);
    EXPECT_EQ(Middle(button.m_hWnd), kCell[SKIN_PRESSED]);
}

TEST(SkinButton, FailedCutLeavesTheButtonUnskinned) {
    Fixture f;
    CSkinButton button;
    ASSERT_TRUE(button.Create("Plain", BS_PUSHBUTTON | WS_VISIBLE, RECT{10, 10, 74, 58}, &f.host, IDC_SKIN));
    SKIN_STRIP desc = f.strip.Desc();
    // The strip is 40 wide, so cell 5 would start at x = 5 * 8 = 40, just past its edge. The other
    // four indexes are good, yet one bad cell fails the whole call.
    desc.index[4] = 5;  // past the strip
    EXPECT_EQ(button.SetBitmaps(desc), 0);
    EXPECT_FALSE(button.IsSkinned());
    EXPECT_EQ(button.GetButtonStyle(), BS_PUSHBUTTON);
    desc.strip = nullptr;
    EXPECT_EQ(button.SetBitmaps(desc), 0);
}

TEST(SkinButton, AutoRepeatClicksOnEachTick) {
    Fixture f;
    CSkinButton button;
    ASSERT_TRUE(button.Create("", BS_PUSHBUTTON | WS_VISIBLE, RECT{10, 10, 74, 58}, &f.host, IDC_SKIN));
    ASSERT_EQ(button.SetBitmaps(f.strip.Desc()), 1);
    button.SetCheckStyle(SKIN_STYLE_AUTOREPEAT);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // Armed for the first repeat (1000 ms).
    const DWORD first = win::GetQueueTimerDelay();
    // Time has passed since the timer was armed, so the delay is checked as a range: above 200
    // rules out the repeat interval, and 1000 is the upper limit.
    EXPECT_GT(first, CSkinButton::kRepeatMs);
    EXPECT_LE(first, CSkinButton::kFirstRepeatMs);
    // The press itself clicks nothing; clicks come with the ticks.
    EXPECT_TRUE(f.host.clicks.empty());
    // The first tick re-arms at 200 ms; each tick is one click.
    button.SendMessage(WM_TIMER, CSkinButton::kRepeatTimer, 0);
    EXPECT_LE(win::GetQueueTimerDelay(), CSkinButton::kRepeatMs);
    EXPECT_EQ(f.host.clicks, std::vector<int>{IDC_SKIN});
    button.SendMessage(WM_TIMER, CSkinButton::kRepeatTimer, 0);
    button.SendMessage(WM_TIMER, CSkinButton::kRepeatTimer, 0);
    EXPECT_EQ(f.host.clicks.size(), 3u);
    // Releasing stops it; a late tick clicks no more.
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // INFINITE means that no timer is pending any more.
    EXPECT_EQ(win::GetQueueTimerDelay(), win::INFINITE);
    button.SendMessage(WM_TIMER, CSkinButton::kRepeatTimer, 0);
    EXPECT_EQ(f.host.clicks.size(), 3u);
    // Leaving stops it too.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    button.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(win::GetQueueTimerDelay(), win::INFINITE);
}

TEST(SkinButton, RadioClickUnchecksItsGroupAndCheckToggles) {
    Fixture f;
    CSkinButton a, b, c;
    std::vector<CSkinButton*> group{&a, &b, &c};
    int x = 10;
    for (CSkinButton* button : group) {
        ASSERT_TRUE(
            button->Create("", BS_PUSHBUTTON | WS_VISIBLE, RECT{x, 10, x + 40, 40}, &f.host, IDC_SKIN + (x - 10) / 50));
        x += 50;
        ASSERT_EQ(button->SetBitmaps(f.strip.Desc()), 1);
        button->SetCheckStyle(SKIN_STYLE_RADIO);
        // Each button gets the whole group, itself included.
        button->SetRadioGroup(group);
    }
    a.SetCheck(1);
    // The check moves on the release; no press has to come first.
    b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(a.GetCheck(), 0);
    EXPECT_EQ(b.GetCheck(), 1);
    EXPECT_EQ(c.GetCheck(), 0);
    EXPECT_EQ(Middle(a.m_hWnd), kCell[SKIN_NORMAL]);
    EXPECT_EQ(Middle(b.m_hWnd), kCell[SKIN_PRESSED]);
    // A release outside the button changes nothing.
    c.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(100, 5));
    EXPECT_EQ(c.GetCheck(), 0);
    // Check style toggles on each release inside.
    c.SetCheckStyle(SKIN_STYLE_CHECK);
    c.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(c.GetCheck(), 1);
    c.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(c.GetCheck(), 0);
}

// Notes where each press was reported and counts the stops.
class Pad : public IPtzPad {
public:
    void OnPadButtonDown(int x, int y) override { downs.push_back({x, y}); }
    void StopPtzCommand() override { ++stops; }
    std::vector<std::pair<int, int>> downs;
    int stops = 0;
};

TEST(PtzButton, PressTellsThePadWhereAndReleaseStops) {
    Fixture f;
    Pad pad;
    CPtzButton button;
    ASSERT_TRUE(button.Create("", BS_PUSHBUTTON | WS_VISIBLE, RECT{20, 30, 60, 70}, &f.host, IDC_SKIN));
    ASSERT_EQ(button.SetBitmaps(f.strip.Desc()), 1);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));  // no pad yet: nothing
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
    button.SetPtzPad(&pad);
    // The pad is told the place in screen coordinates, so the client point (3, 4) is converted
    // before comparing. One entry in downs also shows that the press made before SetPtzPad was not
    // kept and reported late.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    POINT screen{3, 4};
    button.ClientToScreen(&screen);
    ASSERT_EQ(pad.downs.size(), 1u);
    EXPECT_EQ(pad.downs[0], std::make_pair(screen.x, screen.y));
    EXPECT_EQ(pad.stops, 0);
    button.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
    EXPECT_EQ(pad.stops, 1);
}

}  // namespace
