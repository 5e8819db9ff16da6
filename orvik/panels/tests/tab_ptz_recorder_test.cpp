// The PTZ page against the simulated recorder through the TK client: the
// codes of held keys, speed keys, presets, tours and the recorder's speed
// notice.
#include "orvik/core/net/tk_reply_table.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/tests/panel_test_env.h"
#include "platform/win/pump_wait.h"
#include "tools/tk-recorder/tk_ptz.h"

using namespace orvik;
using tk_recorder::TkPtzCommand;

namespace {

// Each camera gets the ptz flag, so kCamera, which the fixture puts on tile 0, is a steerable one.
tk_recorder::TkScenario PtzScenario() {
    auto s = nettest::Scenario();
    s.ignore = {"221"};
    for (int i = 0; i < s.cameras; ++i) s.camera[size_t(i)].ptz = true;
    return s;
}

class PtzOnRecorder : public testing::Test {
protected:
    // Members are built in declaration order: rec comes first because core asks it for its port,
    // host then takes core's store and control, and ptz takes host. Moving a declaration would
    // hand out something not yet built.
    PtzOnRecorder() : core({{"127.0.0.1", rec.Port()}}), host(*core.store, core.control) {}

    void SetUp() override {
        ASSERT_TRUE(rec.started);
        core.flags.m_hView = host.view.GetSafeHwnd();
        // The view hands the recorder's PTZ notice to the page.
        host.view.onMessage = [this](const testutil::RecordingTarget::Message& m) -> win::LRESULT {
            if (m.msg == WM_PTZ_NOTICE) ptz.DrawSpeedBar(static_cast<int>(m.lParam));
            return 0;
        };
        // The receive side's part as the reply handlers play it: the log-in
        // ends at "110", and a notice of status 0 reaches the view.
        CTkReplyTable& replies = core.control.GetTkClient().GetReplyTable();
        // Both handlers go in before StartNetwork, so the answer to the log-in finds its handler.
        // Login would otherwise have nothing that moves the stage to LOGIN_DONE.
        replies.Set(TK_LOGIN_ACCEPTED,
                    [](const TK_REPLY& r) { r.owner->GetSiteStore().SetLoginStage(r.site, LOGIN_DONE); });
        // Byte 0 is the status and byte 4 the speed, hence the minimum of 5 bytes. The value is
        // posted to the view, not drawn here, and reaches the page through onMessage above.
        replies.Set(TK_PTZ_NOTICE, [this](const TK_REPLY& r) {
            if (r.bodyLength >= 5 && static_cast<int8_t>(r.body[0]) == 0)
                core.control.PostViewMessage(WM_PTZ_NOTICE, 0, static_cast<int8_t>(r.body[4]));
        });
        core.control.StartNetwork();
        ASSERT_EQ(core.control.Login("admin", "", 0, 3), 1);
        core.store->SetConnectState(0, 3);
        core.ShowCamera(0, kCamera, 0, true, 5);  // model 5: pad kind 2
        ASSERT_TRUE(parent.Create(101, nullptr));
        ASSERT_TRUE(ptz.CreateChild(&parent, ui::RECT{30, 0, 293, 715}, 156));
        ASSERT_TRUE(ptz.UpdateForTile(0));
        // The log-in's own traffic is dropped last, so got[0] in each test is the first code that
        // test caused.
        rec.recorder.ClearReceived();
    }
    // The client stops before the members go, since the notice handler captures this.
    void TearDown() override { core.control.GetTkClient().StopNetwork(); }

    // Press and release as the mouse does.
    void Down(ui::UINT id) {
        // SendMessage returns after the button has handled the press, so a test can read the
        // page's state on its next line.
        ptz.GetPadButton(id)->SendMessage(ui::WM_LBUTTONDOWN, ui::MK_LBUTTON, ui::MAKELPARAM(3, 3));
    }
    void Up(ui::UINT id) { ptz.GetPadButton(id)->SendMessage(ui::WM_LBUTTONUP, 0, ui::MAKELPARAM(3, 3)); }
    void Click(ui::UINT id) {
        // The page gets the click notification directly; the button itself sees no mouse message.
        ptz.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(static_cast<ui::WORD>(id), ui::BN_CLICKED), 0);
    }
    // Digit 0 has an id of its own, while 1 to 9 count up from IDC_PTZ_PRESET_1: 4 gives PRESET_1
    // + 3.
    void Digit(int n) { Click(static_cast<ui::UINT>(n == 0 ? IDC_PTZ_PRESET_0 : IDC_PTZ_PRESET_1 + n - 1)); }
    // The PTZ codes the recorder got, once `count` of them are there.
    std::vector<TkPtzCommand> Got(size_t count) {
        // This waits for at least `count` codes and returns the whole list, so callers check the
        // exact size themselves to catch extra ones.
        const bool arrived = win::PumpWaitFor([&] { return rec.recorder.ReceivedPtz().size() >= count; }, 5000);
        EXPECT_TRUE(arrived) << rec.recorder.ReceivedPtz().size() << " of " << count;
        return rec.recorder.ReceivedPtz();
    }
    static void Expect(const TkPtzCommand& c, int code, uint32_t value, int32_t value2) {
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.value, value) << code;
        EXPECT_EQ(c.value2, value2) << code;
    }

    static constexpr uint32_t kCamera = 2;
    paneltest::ArtFolder work;
    nettest::Recorder rec{PtzScenario()};
    paneltest::Core core;
    ui::CTestModalService boxes;
    clienthost::CRecordingPanelHost host;
    paneltest::ViewStandIn parent;
    CTabPTZDlg ptz{host};
};

TEST_F(PtzOnRecorder, HeldLeftRepeatsOnTimer4AndReleaseStops) {
    Down(IDC_PTZ_LEFT);
    EXPECT_EQ(ptz.GetHeldDirection(), PTZ_HELD_LEFT);
    ptz.SendMessage(ui::WM_TIMER, PTZ_REPEAT_TIMER, 0);
    ptz.SendMessage(ui::WM_TIMER, PTZ_REPEAT_TIMER, 0);
    ptz.SendMessage(ui::WM_TIMER, 9, 0);  // another timer sends nothing
    Up(IDC_PTZ_LEFT);
    const auto got = Got(4);
    ASSERT_EQ(got.size(), 4u);
    // The press sends the first 517 and the two repeat ticks the others; the release adds the 537.
    for (int i = 0; i < 3; ++i) Expect(got[size_t(i)], 517, kCamera, -1);
    Expect(got[3], 537, kCamera, -1);
    ptz.SendMessage(ui::WM_TIMER, PTZ_REPEAT_TIMER, 0);  // after release: nothing
    // The wait is meant to run out: a fifth code within 200 ms would fail the test.
    EXPECT_FALSE(win::PumpWaitFor([&] { return rec.recorder.ReceivedPtz().size() > 4; }, 200));
}

TEST_F(PtzOnRecorder, SpeedPlusFromThreeSendsFourFiveThenNothing) {
    ASSERT_EQ(ptz.GetSpeed(), 3);
    for (int i = 0; i < 5; ++i) {
        Down(IDC_PTZ_SPEED_UP);
        Up(IDC_PTZ_SPEED_UP);
    }
    // Presses one and two send a 541 and a 537 each, presses three to five only the 537: 2 + 2 + 3
    // = 7.
    const auto got = Got(7);
    ASSERT_EQ(got.size(), 7u);
    Expect(got[0], 541, 1, 4);
    Expect(got[1], 537, kCamera, -1);
    Expect(got[2], 541, 1, 5);
    for (size_t i = 3; i < 7; ++i) Expect(got[i], 537, kCamera, -1);  // at the limit only the release
    EXPECT_EQ(ptz.GetSpeed(), 5);
    EXPECT_EQ(ptz.GetSpeedBarBitmap(), 234u);
}

TEST_F(PtzOnRecorder, PresetsSetAndCentreKeySendsTheNumber) {
    for (int d : {1, 2, 3, 9, 8}) Digit(d);
    // Only 9 and 8 are left of the five digits. Keeping the last three would have given 398.
    EXPECT_EQ(ptz.GetPresetNumber(), "098");
    ptz.ResetPresetNumber();
    Click(IDC_PTZ_SET);
    Digit(4);
    Digit(2);
    Click(IDC_PTZ_CENTER);
    EXPECT_EQ(ptz.GetPresetNumber(), "000");
    Click(IDC_PTZ_SET);  // SET off
    Digit(7);
    Click(IDC_PTZ_CENTER);  // no mode: go to the preset
    const auto got = Got(2);
    ASSERT_EQ(got.size(), 2u);
    // With SET on, the centre key stores 42 under 533; with SET off, the same key sends 540 for
    // preset 7. The number falls back to 000 in between, so 7 does not become 427.
    Expect(got[0], 533, kCamera, 42);
    Expect(got[1], 540, kCamera, 7);
}

TEST_F(PtzOnRecorder, APadPressDuringATourStopsTheTourFirst) {
    Click(IDC_PTZ_TOUR);
    EXPECT_TRUE(ptz.IsTourRunning(kCamera));
    EXPECT_EQ(ptz.GetButton(IDC_PTZ_TOUR).GetCheck(), 1);
    EXPECT_FALSE(ptz.GetButton(IDC_PTZ_PRESET_1).IsWindowEnabled());
    Down(IDC_PTZ_ZOOM_IN);
    Up(IDC_PTZ_ZOOM_IN);
    const auto got = Got(4);
    ASSERT_EQ(got.size(), 4u);
    Expect(got[0], 536, kCamera, -1);
    // This 537 ends the tour and comes before the zoom code 513; the one at index 3 belongs to the
    // key's release.
    Expect(got[1], 537, kCamera, -1);
    Expect(got[2], 513, kCamera, -1);
    Expect(got[3], 537, kCamera, -1);
    EXPECT_FALSE(ptz.IsTourRunning(kCamera));
    EXPECT_TRUE(ptz.GetButton(IDC_PTZ_PRESET_1).IsWindowEnabled());
}

TEST_F(PtzOnRecorder, ModeOnAndOffSetupAndItsEnd) {
    EXPECT_EQ(ptz.StartPtzMode(), 1);
    EXPECT_TRUE(ptz.IsPtzActive());
    Click(IDC_PTZ_SETUP);
    EXPECT_TRUE(ptz.IsPresetSetupRunning());
    ptz.EndPresetSetup();
    EXPECT_FALSE(ptz.IsPresetSetupRunning());
    // A second 539 from this call would make five codes and push 502 out of index 3.
    ptz.EndPresetSetup();  // not running: nothing
    EXPECT_EQ(ptz.StopPtzMode(), 0);
    const auto got = Got(4);
    ASSERT_EQ(got.size(), 4u);
    Expect(got[0], 501, kCamera, -1);
    Expect(got[1], 538, kCamera, -1);
    Expect(got[2], 539, kCamera, -1);
    Expect(got[3], 502, kCamera, -1);
}

TEST_F(PtzOnRecorder, TheRecordersSpeedNoticeDrawsTheBarOnKind2) {
    std::string reply;
    ASSERT_TRUE(rec.recorder.RunCommand("ptz-notice 0 4", &reply)) << reply;
    ASSERT_TRUE(host.view.WaitFor(WM_PTZ_NOTICE));
    EXPECT_EQ(ptz.GetSpeed(), 4);
    EXPECT_EQ(ptz.GetSpeedBarBitmap(), 233u);                                 // four squares
    // This notice is sent before the 9, so if it were let through, the view would count three
    // messages by the end, not two.
    ASSERT_TRUE(rec.recorder.RunCommand("ptz-notice 1 2", &reply)) << reply;  // status not 0: ignored
    ASSERT_TRUE(rec.recorder.RunCommand("ptz-notice 0 9", &reply)) << reply;
    ASSERT_TRUE(host.view.WaitFor(WM_PTZ_NOTICE, 2));
    EXPECT_EQ(host.view.Count(WM_PTZ_NOTICE), 2u);
    EXPECT_EQ(ptz.GetSpeedBarBitmap(), 230u);  // out of range: one square
}

}  // namespace
