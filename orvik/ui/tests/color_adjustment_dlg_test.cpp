// The video adjustment dialog over a display window, driven through the
// modal service.
#include "orvik/ui/color_adjustment_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <QSlider>
#include <mutex>

#include "common/media/picture_adjust.h"
#include "orvik/ui/tests/display_rig.h"
#include "orvik/ui/tests/english_folder.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/range_ctrls.h"
#include "testing/support/screenshot.h"

namespace {

using namespace ui;
using orvik::CColorAdjustmentDlg;

// The rig supplies the window, flags and main window; display is only a reference to the rig's
// wnd. The dialog is aimed at that same window, so Values() shows at once what a slider has
// written, even while the dialog is still open.
struct AdjustFixture : testutil::DisplayRig {
    orvik::CDisplayWnd& display = wnd;
    CTestModalService service;

    CPictureAdjustment& Values() { return display.GetAdjustment(); }
    // Runs the dialog on `channel` with `drive` as the user.
    int Run(int channel, std::function<void(CColorAdjustmentDlg&)> drive, orvik::CLanguageText* text = nullptr) {
        CColorAdjustmentDlg dlg(nullptr, flags, main);
        dlg.SetTarget(&display, channel);
        dlg.SetLanguage(text);
        // The callback holds references to dlg and drive, so it is valid only while DoModal runs;
        // each Run installs a new one.
        service.onDialog = [&](CDialog&) {
            drive(dlg);
            // A drive that returns without closing the dialog counts as OK, so a test that wants a
            // cancel has to click IDC_CANCEL itself.
            return dlg.HasEnded() ? dlg.GetEndCode() : IDOK;
        };
        return dlg.DoModal();
    }
};

// The id must belong to a slider: for another control the cast gives null, which is then
// dereferenced.
CSliderCtrl& Slider(CDialog& d, UINT id) { return *dynamic_cast<CSliderCtrl*>(d.GetDlgItem(int(id))); }
// Sends only the click notification and leaves a check box's mark alone. Tests therefore call
// CheckDlgButton first, then Click, so that the handler finds the new state.
void Click(CDialog& d, UINT id) { d.SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), 0); }

TEST(ColorAdjustmentDlg, OpensOnTheChannelsValuesWithSlidersFollowingUse) {
    AdjustFixture f;
    // Only brightness and saturation of channel 5 are set; hue is left alone and has to show its
    // default of 50.
    f.Values().m_nBrightness[5] = 70;
    f.Values().m_nSaturation[5] = 20;
    f.Run(5, [](CColorAdjustmentDlg& d) {
        EXPECT_EQ(Slider(d, CColorAdjustmentDlg::IDC_BRIGHTNESS).GetPos(), 70);
        EXPECT_EQ(d.GetDlgItemText(CColorAdjustmentDlg::IDC_BRIGHTNESS_VALUE), "70");
        EXPECT_EQ(d.GetDlgItemText(CColorAdjustmentDlg::IDC_SATURATION_VALUE), "20");
        EXPECT_EQ(d.GetDlgItemText(CColorAdjustmentDlg::IDC_HUE_VALUE), "50");
        EXPECT_FALSE(Slider(d, CColorAdjustmentDlg::IDC_HUE).IsWindowEnabled());  // "Use" is off
        EXPECT_EQ(d.GetWindowText(), "Video Adjustment");
        d.CheckDlgButton(CColorAdjustmentDlg::IDC_USE, BST_CHECKED);
        Click(d, CColorAdjustmentDlg::IDC_USE);
        EXPECT_TRUE(Slider(d, CColorAdjustmentDlg::IDC_HUE).IsWindowEnabled());
        Click(d, IDOK);
    });
    EXPECT_EQ(f.flags.m_bAdjustPicture, 1);
    EXPECT_TRUE(f.main.overlayResets.empty());  // the GDI path was in use already
}

TEST(ColorAdjustmentDlg, DraggingToZeroAppliesZeroOnlyOnRelease) {
    AdjustFixture f;
    f.flags.m_bAdjustPicture = 1;
    f.Run(2, [&](CColorAdjustmentDlg& d) {
        CSliderCtrl& brightness = Slider(d, CColorAdjustmentDlg::IDC_BRIGHTNESS);
        auto* s = qobject_cast<QSlider*>(brightness.GetWidget());
        // Holding the slider down makes the setValue calls that follow count as drag steps, not as
        // keyboard steps.
        s->setSliderDown(true);
        s->setValue(30);
        EXPECT_EQ(f.Values().m_nBrightness[2], 30);  // applied while dragging
        // While the slider is held, 0 reaches the label but not the picture: the channel stays at
        // 30, the last value above zero.
        s->setValue(0);
        EXPECT_EQ(d.GetDlgItemText(CColorAdjustmentDlg::IDC_BRIGHTNESS_VALUE), "0");
        EXPECT_EQ(f.Values().m_nBrightness[2], 30);
        // Letting go is what writes the 0; the slider's value does not change again here.
        s->setSliderDown(false);
        EXPECT_EQ(f.Values().m_nBrightness[2], 0);
        // A keyboard step is applied at once, 0 included.
        qobject_cast<QSlider*>(Slider(d, CColorAdjustmentDlg::IDC_HUE).GetWidget())->setValue(0);
        EXPECT_EQ(f.Values().m_nHue[2], 0);
        EXPECT_EQ(f.Values().m_nHue[3], 50);  // only the target channel
        Click(d, IDOK);
    });
    EXPECT_EQ(f.Values().m_nBrightness[2], 0);  // OK keeps what was written
}

TEST(ColorAdjustmentDlg, DefaultSetResetsEveryChannelAndCancelRestoresTheOpening) {
    AdjustFixture f;
    f.flags.m_bAdjustPicture = 1;
    // Channels 9 and 40 are not the target, so they show that both the reset and the later cancel
    // reach beyond channel 3.
    f.Values().m_nContrast[9] = 10;
    f.Values().m_nHue[40] = 90;
    f.Run(3, [&](CColorAdjustmentDlg& d) {
        Slider(d, CColorAdjustmentDlg::IDC_SATURATION).DragTo(80);
        EXPECT_EQ(f.Values().m_nSaturation[3], 80);
        Click(d, CColorAdjustmentDlg::IDC_DEFAULT_SET);  // also what Esc sends
        EXPECT_FALSE(d.HasEnded());
        EXPECT_EQ(f.Values().m_nContrast[9], 50);
        EXPECT_EQ(f.Values().m_nHue[40], 50);
        EXPECT_EQ(f.Values().m_nSaturation[3], 50);
        EXPECT_EQ(d.GetDlgItemText(CColorAdjustmentDlg::IDC_SATURATION_VALUE), "50");
        // The flag also changes at once, before the dialog is closed, so Cancel has a flag to
        // restore as well as the values.
        d.CheckDlgButton(CColorAdjustmentDlg::IDC_USE, BST_UNCHECKED);
        Click(d, CColorAdjustmentDlg::IDC_USE);
        EXPECT_EQ(f.flags.m_bAdjustPicture, 0);
        Click(d, CColorAdjustmentDlg::IDC_CANCEL);
    });
    EXPECT_EQ(f.Values().m_nContrast[9], 10);
    EXPECT_EQ(f.Values().m_nHue[40], 90);
    // Saturation was 50 at opening, went to 80 by the drag and back to 50 by the reset, so the 80
    // must not return here.
    EXPECT_EQ(f.Values().m_nSaturation[3], 50);
    EXPECT_EQ(f.flags.m_bAdjustPicture, 1);
}

TEST(ColorAdjustmentDlg, UseSwitchesAnOverlayDisplayToGdiOnlyWhenTurnedOn) {
    AdjustFixture f;
    // With the overlay in use, turning "Use" on must request one reset with argument 1; the first
    // test, without it, expects none.
    f.main.overlayInitialised = true;
    f.Run(0, [&](CColorAdjustmentDlg& d) {
        d.CheckDlgButton(CColorAdjustmentDlg::IDC_USE, BST_CHECKED);
        Click(d, CColorAdjustmentDlg::IDC_USE);
        EXPECT_EQ(f.main.overlayResets, std::vector<int>{1});
        d.CheckDlgButton(CColorAdjustmentDlg::IDC_USE, BST_UNCHECKED);
        Click(d, CColorAdjustmentDlg::IDC_USE);
        Click(d, IDOK);
    });
    EXPECT_EQ(f.main.overlayResets, std::vector<int>{1});  // turning off does not switch back
}

TEST(ColorAdjustmentDlg, WithoutTargetNothingIsWrittenAndTheDialogShowsItself) {
    // The parts are built by hand because this case has no display window: the target is null
    // although a channel number is given.
    testutil::EnglishFolder english("adjust");
    orvik::CFrameFlags flags;
    flags.m_bAdjustPicture = 1;
    testutil::CFakeMainWindow main;
    CTestModalService service;
    CColorAdjustmentDlg dlg(nullptr, flags, main);
    dlg.SetTarget(nullptr, 7);
    dlg.SetLanguage(&english.text);
    service.onDialog = [&](CDialog& d) {
        // The slider and its label must keep working together without a window to write to.
        Slider(d, CColorAdjustmentDlg::IDC_CONTRAST).DragTo(65);
        EXPECT_EQ(d.GetDlgItemText(CColorAdjustmentDlg::IDC_CONTRAST_VALUE), "65");
        EXPECT_EQ(d.GetDlgItemText(IDOK), "OK");
        EXPECT_EQ(d.GetDlgItemText(CColorAdjustmentDlg::IDC_CONTRAST_NAME), "Contrast");
        testutil::SaveScreenshot(d.m_hWnd, "color_adjustment");
        Click(d, CColorAdjustmentDlg::IDC_CANCEL);
        return d.GetEndCode();
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
