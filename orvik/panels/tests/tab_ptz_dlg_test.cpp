// The PTZ page on its own: preset entry, modes, layouts per panel kind,
// refusals without a PTZ camera, and its keys. The codes it sends are
// checked against the simulated recorder in tab_ptz_recorder_test.cpp.
#include "orvik/core/view_messages.h"
#include "orvik/panels/tests/panel_test_env.h"
#include "platform/win/message_queue.h"

using namespace orvik;

namespace {

class PtzPage : public testing::Test {
protected:
    PtzPage() : host(*core.store, core.control) {
        // Non-fatal checks are used because a fatal assertion returns from its function, which a
        // constructor does not allow.
        EXPECT_TRUE(parent.Create(101, nullptr));
        EXPECT_TRUE(ptz.CreateChild(&parent, ui::RECT{30, 0, 293, 715}, 156));
    }
    void Click(ui::UINT id) {
        // Sent rather than posted, so the page has handled the click by the time this returns.
        ptz.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(static_cast<ui::WORD>(id), ui::BN_CLICKED), 0);
    }
    void Digits(const char* digits) {
        for (const char* d = digits; *d; ++d) {
            // The key for 0 has an identifier of its own, and 1 to 9 follow one another: '3' gives
            // IDC_PTZ_PRESET_1 + 2.
            const int n = *d - '0';
            Click(static_cast<ui::UINT>(n == 0 ? IDC_PTZ_PRESET_0 : IDC_PTZ_PRESET_1 + n - 1));
        }
    }
    // Also false while a parent is hidden, so a test has to show the parent before it expects a
    // visible key.
    bool Shown(ui::UINT id) { return ptz.GetButton(id).IsWindowVisible() != FALSE; }

    paneltest::ArtFolder work;
    ui::CTestModalService boxes;
    paneltest::Core core;
    clienthost::CRecordingPanelHost host;
    paneltest::ViewStandIn parent;
    CTabPTZDlg ptz{host};
};

TEST_F(PtzPage, PresetDigitsShiftInAndNumbersAbove255LoseTheirFirstDigit) {
    EXPECT_EQ(ptz.GetPresetNumber(), "000");
    Digits("123");
    EXPECT_EQ(ptz.GetPresetNumber(), "123");
    Digits("9");
    // The digit 9 makes 1239, of which the last three digits stay: 239, which is within 255.
    EXPECT_EQ(ptz.GetPresetNumber(), "239");
    Digits("8");
    // The digit 8 makes 398, which is above 255, so the 3 is replaced by 0.
    EXPECT_EQ(ptz.GetPresetNumber(), "098");
    ptz.ResetPresetNumber();
    // Goes through 000, 002 and 025 to 256, the first number over the limit, which becomes 056.
    Digits("0256");
    EXPECT_EQ(ptz.GetPresetNumber(), "056");
    Digits("0");
    EXPECT_EQ(ptz.GetPresetNumber(), "060");  // 560
}

TEST_F(PtzPage, ModesAreExclusiveAndLockTourAndSetup) {
    core.ShowCamera(0, 1, 0, true, 5);
    ASSERT_TRUE(ptz.UpdateForTile(0));
    Click(IDC_PTZ_SET);
    EXPECT_EQ(ptz.GetButton(IDC_PTZ_SET).GetCheck(), 1);
    EXPECT_FALSE(ptz.GetButton(IDC_PTZ_TOUR).IsWindowEnabled());
    EXPECT_FALSE(ptz.GetButton(IDC_PTZ_SETUP).IsWindowEnabled());
    // Choosing another mode releases the first one, so no click on Set is needed to leave it.
    Click(IDC_PTZ_MOVE);
    EXPECT_EQ(ptz.GetButton(IDC_PTZ_SET).GetCheck(), 0);
    EXPECT_EQ(ptz.GetButton(IDC_PTZ_MOVE).GetCheck(), 1);
    Digits("7");
    Click(IDC_PTZ_CLEAR);  // Clear also empties the number
    EXPECT_EQ(ptz.GetPresetNumber(), "000");
    EXPECT_EQ(ptz.GetButton(IDC_PTZ_MOVE).GetCheck(), 0);
    EXPECT_EQ(ptz.GetButton(IDC_PTZ_CLEAR).GetCheck(), 1);
    // A second click on the active mode leaves no mode selected, and that is what gives Tour and
    // Setup back.
    Click(IDC_PTZ_CLEAR);  // off again
    EXPECT_EQ(ptz.GetButton(IDC_PTZ_CLEAR).GetCheck(), 0);
    EXPECT_TRUE(ptz.GetButton(IDC_PTZ_TOUR).IsWindowEnabled());
    EXPECT_TRUE(ptz.GetButton(IDC_PTZ_SETUP).IsWindowEnabled());
}

TEST_F(PtzPage, PanelKindChoosesTheKeysAndKind3HidesPresetSetupAndSpeed) {
    struct Case {
        int model, kind;
        bool speed, presets;
    };
    // Kinds 0 and 3 hide both groups, kind 1 shows presets without speed, and kind 2 shows both;
    // Move and Tour stay in every case.
    const Case cases[] = {{11, 3, false, false}, {1, 1, false, true}, {5, 2, true, true}, {8, 0, false, false}};
    // Without a visible parent every Shown check below would be false, whatever the panel kind.
    parent.ShowWindow(ui::SW_SHOW);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        core.ShowCamera(0, 0, 0, true, c.model);
        ptz.UpdateForTile(0);
        EXPECT_EQ(ptz.GetPanelKind(), c.kind);
        for (ui::UINT id : {IDC_PTZ_SPEED_UP, IDC_PTZ_SPEED_DOWN}) EXPECT_EQ(Shown(id), c.speed) << id;
        for (ui::UINT id : {IDC_PTZ_SET, IDC_PTZ_CLEAR, IDC_PTZ_SETUP}) EXPECT_EQ(Shown(id), c.presets) << id;
        EXPECT_TRUE(Shown(IDC_PTZ_MOVE));
        EXPECT_TRUE(Shown(IDC_PTZ_TOUR));
        // Kind 2 lifts the direction keys by 10 pixels and lowers the pairs by 15.
        ui::RECT up, zoom;
        ptz.GetButton(IDC_PTZ_UP).GetWindowRect(&up);
        ptz.GetButton(IDC_PTZ_ZOOM_IN).GetWindowRect(&zoom);
        ptz.ScreenToClient(&up);
        ptz.ScreenToClient(&zoom);
        // For kind 2 the top is 31 - 10 = 21 below the pad's origin, and the zoom key's is 147 +
        // 15 = 162; other kinds keep 31 and 147.
        EXPECT_EQ(up.top, CTabPTZDlg::kPadY + 31 + (c.kind == 2 ? -10 : 0));
        EXPECT_EQ(zoom.top, CTabPTZDlg::kPadY + 147 + (c.kind == 2 ? 15 : 0));
        EXPECT_EQ(zoom.left, CTabPTZDlg::kPadX + 120);
    }
}

TEST_F(PtzPage, ATileWithoutAPtzCameraDisablesThePageAndTellsTheView) {
    // Site 0, camera 3 in tile 2, without PTZ; the flag set further down is on this same camera.
    core.ShowCamera(0, 3, 2, false);
    EXPECT_FALSE(ptz.UpdateForTile(2));
    EXPECT_FALSE(ptz.UpdateForTile(-1));
    EXPECT_FALSE(ptz.UpdateForTile(7));  // an empty tile
    // Each of the three refused calls posts its own message, and all three carry the same pair.
    ASSERT_TRUE(host.view.WaitFor(WM_SHOW_RESULT, 3));
    for (const auto& m : host.view.Of(WM_SHOW_RESULT)) {
        EXPECT_EQ(m.wParam, 2u);
        EXPECT_EQ(m.lParam, 4);
    }
    EXPECT_FALSE(ptz.GetButton(IDC_PTZ_UP).IsWindowEnabled());
    EXPECT_FALSE(ptz.GetButton(IDC_PTZ_TOUR).IsWindowEnabled());
    EXPECT_FALSE(ptz.GetButton(IDC_PTZ_PRESET_1).IsWindowEnabled());
    EXPECT_TRUE(ptz.GetButton(IDC_PTZ_SPEED_UP).IsWindowEnabled());  // the speed pair is not the pad's
    // The flag is changed in the store alone; the next UpdateForTile reads it afresh and enables
    // the keys again.
    core.store->GetSiteInfo(0)->Camera[3].bySecondDisplay = 1;
    EXPECT_TRUE(ptz.UpdateForTile(2));
    EXPECT_TRUE(ptz.GetButton(IDC_PTZ_UP).IsWindowEnabled());
    EXPECT_TRUE(ptz.GetButton(IDC_PTZ_TOUR).IsWindowEnabled());
}

TEST_F(PtzPage, PadActionsWithoutTileSiteOrPtzCameraSendNothing) {
    // No selected tile: the no-channel box.
    ptz.SendPtzControl(IDC_PTZ_LEFT);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, ptz.GetNoChannelText());
    // A tile without a camera: WM_SHOW_RESULT (1, 4).
    core.store->GetTileMap().SelectTile(5);
    ptz.SendPtzControl(IDC_PTZ_UP);
    ASSERT_TRUE(host.view.WaitFor(WM_SHOW_RESULT));
    EXPECT_EQ(host.view.Of(WM_SHOW_RESULT)[0].wParam, 1u);
    // A camera without PTZ: the box again; TOUR, SETUP and the centre key too.
    core.ShowCamera(0, 1, 0, false);
    boxes.boxes.clear();
    ptz.SendPtzControl(IDC_PTZ_ZOOM_IN);
    Click(IDC_PTZ_TOUR);
    Click(IDC_PTZ_SETUP);
    Click(IDC_PTZ_CENTER);
    // One box for each of the four actions above: zoom, tour, setup and centre.
    EXPECT_EQ(boxes.boxes.size(), 4u);
    EXPECT_FALSE(ptz.IsTourRunning(1));
    EXPECT_EQ(ptz.GetButton(IDC_PTZ_TOUR).GetCheck(), 0);
    EXPECT_FALSE(ptz.IsPresetSetupRunning());
}

TEST_F(PtzPage, SpeedBarShowsOnlyOnKind2PadsAndOutOfRangeSpeedsShowOneSquare) {
    core.ShowCamera(0, 0, 0, true, 1);
    ptz.DrawSpeedBar(4);
    // The speed is stored even on a panel that draws no bar.
    EXPECT_EQ(ptz.GetSpeed(), 4);
    EXPECT_EQ(ptz.GetSpeedBarBitmap(), 0u);  // kind 1: nothing drawn
    core.ShowCamera(0, 0, 0, true, 5);
    // Speeds 1 to 5 map to 229 + speed, so 4 gives 233 and 5 gives 234. Anything outside, here 0,
    // 9 and -3, shows the picture for 1.
    for (auto [speed, bitmap] : {std::pair{4, 233u}, std::pair{5, 234u}, std::pair{1, 230u}, std::pair{0, 230u},
                                 std::pair{9, 230u}, std::pair{-3, 230u}}) {
        ptz.DrawSpeedBar(speed);
        EXPECT_EQ(ptz.GetSpeedBarBitmap(), bitmap) << speed;
    }
    ptz.DrawSpeedBar(3);
    ptz.DrawSpeedBar(-1);  // only repaints
    // -1 keeps the stored speed, so the bar still shows 229 + 3 = 232, unlike the other negative
    // value above.
    EXPECT_EQ(ptz.GetSpeed(), 3);
    EXPECT_EQ(ptz.GetSpeedBarBitmap(), 232u);
}

TEST_F(PtzPage, F4ClosesTheMainWindowAndEveryKeyDownIsConsumed) {
    // Both kinds of key-down are tried, since F4 pressed with Alt arrives as the system one.
    for (ui::UINT message : {ui::WM_KEYDOWN, ui::WM_SYSKEYDOWN}) {
        ui::MSG msg{ptz.GetSafeHwnd(), message, ui::VK_F4, 0, 0, {0, 0}};
        EXPECT_TRUE(ptz.PreTranslateMessage(&msg));
        msg.wParam = 'A';
        EXPECT_TRUE(ptz.PreTranslateMessage(&msg));
    }
    ASSERT_TRUE(host.frame.WaitFor(ui::WM_CLOSE, 2));
    // One close per F4, two in all; the 'A' keys were consumed without asking the window to close.
    EXPECT_EQ(host.frame.Count(ui::WM_CLOSE), 2u);
    ui::MSG up{ptz.GetSafeHwnd(), ui::WM_KEYUP, ui::VK_F4, 0, 0, {0, 0}};
    // Key-up messages are passed on, even for F4.
    EXPECT_FALSE(ptz.PreTranslateMessage(&up));
}

}  // namespace
