// The viewer's controls together, as the main window lays them out: the
// eight playback buttons from PlayButton.bmp, both sliders and a picture
// with its labels and time in the video area. Under xvfb-run with
// ZR_SCREENSHOT_DIR set it leaves a picture of the panel.
#include "viewer_fixture.h"

#include "common/controls/busy_window.h"
#include "common/controls/skin_button.h"
#include "platform/ui/grab.h"
#include "tavelo/ui/resize_dlg.h"
#include "tavelo/ui/skin_slider.h"
#include "testing/support/scoped_env.h"
#include "testing/support/screenshot.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace tavelo;
using viewertest::Pump;

// Buttons by row of PlayButton.bmp and their place (x) and behaviour.
struct ButtonPlace {
    int id;
    // Counted from 0 in steps of 32 pixels: row 4 starts at y = 128 of the bitmap.
    int row;
    int x;
    int style;
};
// Listed in screen order, 33 pixels apart, which leaves one pixel between buttons 32 wide. The
// rows don't follow that order: the row 6 button stands before the row 4 one. The test uses index
// 3 as Play.
constexpr ButtonPlace kButtons[] = {
    {IDC_FIRST, 0, 24, SKIN_STYLE_PUSH},         {IDC_PREV, 1, 57, SKIN_STYLE_CHECK},
    {IDC_REVERSE_PLAY, 2, 90, SKIN_STYLE_CHECK}, {IDC_PLAY, 3, 123, SKIN_STYLE_CHECK},
    {IDC_NEXT, 6, 156, SKIN_STYLE_CHECK},        {IDC_PAUSE, 4, 189, SKIN_STYLE_CHECK},
    {IDC_STOP, 5, 222, SKIN_STYLE_PUSH},         {IDC_END, 7, 255, SKIN_STYLE_PUSH},
};

class PanelDlg : public CResizeDlg, public IBusyWindow {
public:
    PanelDlg() : CResizeDlg(IDD_VIEWER_DIALOG) { SetInitialSize(740, 600); }
    bool IsBusy() const override { return false; }
    win::BOOL OnInitDialog() override {
        area.Create(win::RECT{10, 10, 730, 510}, this, IDC_VIDEO_AREA);
        position.Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{10, 518, 730, 534}, this,
                        IDC_POSITION_SLIDER);
        position.SetBitmapChannel(IDB_POSITION_TRACK, IDB_POSITION_ACTIVE, FALSE, 0);
        position.SetBitmapThumb(IDB_POSITION_THUMB, IDB_POSITION_THUMB_ACTIVE, FALSE, 0);
        position.MoveWindow(10, 518, 720, 16);
        position.SetMargins(0, 0, 6, 0);
        position.SetStretchChannel(TRUE);
        position.SetRange(0, 100);
        position.SetPos(35);
        strip.LoadFile(ZR_SOURCE_DIR "/data/res/PlayButton.bmp");
        for (size_t i = 0; i < std::size(kButtons); ++i) {
            const ButtonPlace& b = kButtons[i];
            buttons[i].Create("", ui::BS_PUSHBUTTON | ui::WS_VISIBLE, win::RECT{b.x, 550, b.x + 32, 582}, this,
                              static_cast<win::UINT>(b.id));
            // Picks the button's row: for row 5, 32 * 5 puts the source at y = 160.
            buttons[i].SetBitmaps(SKIN_STRIP{{0, 1, 2, 3, 1}, &strip, 0, 32 * b.row, 32, 32});
            buttons[i].SetCheckStyle(b.style);
            buttons[i].SetIgnoreWhileParentBusy(TRUE);
        }
        speedLabel.Create("Playback Speed", ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{310, 546, 420, 562}, this,
                          IDC_SPEED_LABEL);
        speed.Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{310, 564, 430, 580}, this, IDC_SPEED_SLIDER);
        speed.SetBitmapChannel(IDB_SPEED_TRACK, IDB_SPEED_TRACK, FALSE, 0);
        speed.SetBitmapThumb(IDB_SPEED_THUMB, IDB_SPEED_THUMB_ACTIVE, FALSE, 0);
        speed.SetMargins(4, 0, 4, 0);
        speed.SetRange(0, 6);
        // The middle of the range 0 to 6.
        speed.SetPos(3);
        CResizeDlg::OnInitDialog();
        AddAnchor(IDC_VIDEO_AREA, 1, 1, 1, 1, 1);
        AddAnchor(IDC_POSITION_SLIDER, 1, 1, 2, 2, 1);
        for (const ButtonPlace& b : kButtons) AddAnchor(b.id, 0, 0, 2, 2, 1);
        AddAnchor(IDC_SPEED_LABEL, 0, 0, 2, 2, 1);
        AddAnchor(IDC_SPEED_SLIDER, 0, 0, 2, 2, 1);
        return TRUE;
    }
    CStaticView area;
    CSkinSlider position, speed;
    // Declared before the buttons, so it is destroyed after them; each button is given its address
    // in SetBitmaps.
    CDibImage strip;
    std::array<CSkinButton, 8> buttons;
    ui::CStatic speedLabel;
};

TEST(ViewerPanel, ButtonsSlidersAndAPictureWithItsLabels) {
    // Nine hours east of UTC with no daylight saving time, so midnight UTC shows as 09:00:00
    // (GMT+9:00).
    testutil::ScopedTz tz("Asia/Tokyo");
    CViewerTexts texts;
    PanelDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_VIEWER_DIALOG));
    dlg.SetWindowText("Tavelo");
    Pump();
    for (const CSkinButton& b : dlg.buttons) EXPECT_TRUE(b.IsSkinned());
    dlg.buttons[3].SetCheck(1);  // Play pressed

    CViewerDisplay display(texts);
    // Attach copies the window handle, so it comes after Create.
    display.Attach(&dlg, &dlg.area);
    ASSERT_TRUE(display.LoadBackground(ZR_SOURCE_DIR "/data/res/displayback.bmp"));
    display.DrawBackground();
    display.SetFileKind(VIEWER_FILE_EXP);
    display.SetLabels(1, "FRONT GATE", "BANK 7");
    display.SetRecorderTime(false);
    // PaintPicture draws the time text stored here, so the information has to come before the
    // picture.
    display.ShowExpInfo(1388534400, 0, 0, 1);

    // 704 x 240: bands of colour over a gradient, top row first.
    std::vector<uint8_t> picture(size_t(704) * 240 * 3);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 704; ++x) {
            // Bytes in the order blue, green, red. Blue runs from 60 to 179, green from 40 to 139,
            // and red switches between 60 and 140 every 88 pixels.
            uint8_t* p = &picture[(size_t(y) * 704 + x) * 3];
            p[0] = static_cast<uint8_t>(60 + (x * 120) / 704);
            p[1] = static_cast<uint8_t>(40 + (y * 100) / 240);
            p[2] = static_cast<uint8_t>((x / 88) % 2 ? 140 : 60);
        }
    // The negative height marks the top row as first. 240 rows count as half height and are drawn
    // 480 high, so (720 - 704) / 2 = 8 and (500 - 480) / 2 = 10 give the place.
    display.PaintPicture(picture.data(), 704, -240);
    Pump();
    dlg.area.UpdateWindow();

    const QImage area = ui::GrabImage(dlg.area.m_hWnd);
    ASSERT_EQ(area.size(), QSize(720, 500));
    // Placed 704 x 480 at (8, 10); the labels in white on it.
    EXPECT_NE(area.pixel(360, 250) & 0xFFFFFF, area.pixel(2, 2) & 0xFFFFFF) << "picture over the background";
    int white = 0;
    // This strip ends just above the picture's lower edge at 490. The picture's own colours reach
    // a grey of at most 145, so pixels above 220 come from the drawn text.
    for (int y = 470; y < 486; ++y)
        for (int x = 400; x < 710; ++x) white += qGray(area.pixel(x, y)) > 220;
    EXPECT_GT(white, 40) << "time drawn bottom right";
    EXPECT_EQ(display.ShownTime().withZone, " 01/01/2014 09:00:00 (GMT+9:00)");

    testutil::SaveScreenshot(dlg.m_hWnd, "tavelo_viewer_panel");
    // Drops the dialog's handle and the area's pointer before the windows go.
    display.Detach();
    dlg.DestroyWindow();
}

}  // namespace
