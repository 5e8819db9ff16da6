// Two recorders in the real program: the demo recorder and a second one on
// a port of its own, both in the demo's group and connected at start. The
// playback of one site goes on while the user disconnects the other, or
// while the other's link is lost.
#include <gtest/gtest.h>

#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "libs/playback/control_pane_wnd.h"
#include "orvik/core/site_info.h"
#include "orvik/program/tests/user_input.h"
#include "orvik/program/tests/program_test_env.h"
#include "orvik/program/tests/search_mode.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/main_menu_bar.h"
#include "platform/ui/menu.h"
#include "platform/win/pump_wait.h"
#include "testing/support/screenshot.h"

namespace {

using namespace orvik;
using P = playback::CControlPaneWnd;
using programtest::kWaitMs;

// The store counts sites from 0 while the keys of connect.ini count from 1, so kSecond is the site
// written below as name2, ip2 and port2.
constexpr int kFirst = 0, kSecond = 1;
const char kSecondName[] = "Second recorder";

// The second site, appended to the demo's site list and group.
void AddSecondSite(int port) {
    std::string connect = programtest::ReadText("connect.ini");
    const std::string site = std::string("name2=") + kSecondName + "\nip2=127.0.0.1\nport2=" + std::to_string(port) +
                             "\nUserID2=admin\nUserPass2=demo1234\nUserPWLen2=8\nSystemType2=0\n";
    // Both texts are eight characters long. The demo's file must hold "number=1" and "[group]": a
    // find that fails yields npos, and replace or insert at npos throws std::out_of_range.
    connect.replace(connect.find("number=1"), 8, "number=2");
    // The keys go in just before the group section, so they stay in the part of the file that
    // precedes it.
    connect.insert(connect.find("[group]"), site);
    // The second half of the sixteen tiles shows the second site's first cameras.
    for (int slot = 9; slot <= 16; ++slot) {
        const std::string siteKey = "groupsite" + std::to_string(slot) + "=",
                          cameraKey = "groupcamno" + std::to_string(slot) + "=";
        const size_t at = connect.find(siteKey + "Demo recorder");
        // The search starts at the site's line, so the camera's line is expected after it. A slot
        // that does not name the demo recorder is left as it is.
        const size_t camera = connect.find(cameraKey, at);
        if (at == std::string::npos || camera == std::string::npos) continue;
        // The later line is replaced first. The new site name is two characters longer than the
        // old one, so the other order would shift the text and make `camera` point to the wrong
        // place. Slot 9 gets camera 0, slot 16 camera 7.
        connect.replace(camera, connect.find('\n', camera) - camera, cameraKey + std::to_string(slot - 9));
        // 13 is the length of "Demo recorder".
        connect.replace(at, siteKey.size() + 13, siteKey + kSecondName);
    }
    std::ofstream("connect.ini", std::ios::binary) << connect;
    std::string groups = programtest::ReadText("grouplist.ini");
    groups.replace(groups.find("nSiteNum=1"), 10, "nSiteNum=2");
    groups += std::string("\nszSiteName02=") + kSecondName + "\n";
    std::ofstream("grouplist.ini", std::ios::binary) << groups;
}

struct TwoSites : ::testing::Test {
    // Declared before the session, so that member destruction also ends the session first.
    std::unique_ptr<tk_recorder::CTkRecorder> second;
    std::unique_ptr<programtest::CProgramSession> session;
    // Both pointers are borrowed from the running session and are no longer valid once TearDown
    // has reset it.
    CMainFrame* frame = nullptr;
    ui::CWnd* pane = nullptr;

    void SetUp() override {
        programtest::SessionOptions options;
        tk_recorder::TkScenario scenario;
        // Moves the recorded day and keeps a copy of the result, from which beforeStart makes the
        // second recorder. Both recorders thus offer the same recordings. The callbacks hold
        // SetUp's locals by reference and must not run after it returns.
        options.adjustScenario = [&](tk_recorder::TkScenario& s) {
            programtest::MoveRecordedDay(s, 0);
            scenario = s;
        };
        options.beforeStart = [&] {
            second = std::make_unique<tk_recorder::CTkRecorder>(scenario);
            std::string error;
            // A failed ASSERT leaves only this lambda; SetUp itself goes on.
            ASSERT_TRUE(second->Start(&error)) << error;
            AddSecondSite(second->Port());
        };
        session = std::make_unique<programtest::CProgramSession>(options);
        std::string error;
        ASSERT_TRUE(session->Start(&error)) << error;
        // Only beforeStart makes the second recorder, so a null pointer here means that the
        // callback never ran.
        ASSERT_NE(second, nullptr);
        frame = &session->Frame();
        ASSERT_TRUE(session->WaitLoggedOn(kFirst, kWaitMs));
        ASSERT_TRUE(session->WaitLoggedOn(kSecond, kWaitMs));
        // The search button is clicked only once both sites are logged on and the frame no longer
        // reports its mode switch as locked.
        ASSERT_TRUE(win::PumpWaitFor([&] { return !frame->IsModeSwitchLocked(); }, kWaitMs));
        ASSERT_TRUE(programtest::ClickToolBarButton(*frame, ID_MODE_SEARCH));
        ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetScreenMode() == SCREEN_PLAYBACK; }, kWaitMs));
        pane = programtest::PaneOf(*frame);
        ASSERT_NE(pane, nullptr);
        ASSERT_NO_FATAL_FAILURE(programtest::ShowTestDateOnPane(*session, *pane));
    }
    void TearDown() override {
        // The program ends first, while the second recorder is still there to answer it. TearDown
        // also runs after a failed SetUp, when `second` may still be null.
        session.reset();
        if (second) second->Stop();
    }

    CDVRTree& SearchTree() { return *frame->GetSearchTree(); }
    // `command` is the answer to the item's menu and goes with a right click; with 0 no menu is
    // expected.
    testing::AssertionResult ClickItem(ui::HTREEITEM item, Qt::MouseButton button, win::UINT command = 0) {
        return programtest::ClickTreeItem(SearchTree(), session->Modal(), item, button, command);
    }
    testing::AssertionResult OpenTo(ui::HTREEITEM item) { return programtest::OpenTreeTo(SearchTree(), item); }
    std::string PaneTime() { return programtest::PaneTime(*pane); }

    // The second site's first camera plays from 09:00.
    void PlaySecondSite() {
        ASSERT_TRUE(win::PumpWaitFor([&] { return SearchTree().FindCameraItem(kSecond, 0) != nullptr; }, kWaitMs));
        ASSERT_TRUE(OpenTo(SearchTree().FindCameraItem(kSecond, 0)));
        ASSERT_TRUE(ClickItem(SearchTree().FindCameraItem(kSecond, 0), Qt::LeftButton));
        // Selecting the camera changes the current site, which is waited for before the tile and
        // its day table are looked up.
        ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetSiteStore().GetCurrentSite() == kSecond; }, kWaitMs));
        const int tile = frame->GetSiteStore().GetTileMap().FindTile(kSecond, 0);
        // The tile number indexes the channel table below, so a camera without a tile has to end
        // the test here.
        ASSERT_GE(tile, 0) << "the second site's camera is in no tile";
        ASSERT_TRUE(
            win::PumpWaitFor([&] { return session->App().GetTileTable()->channel[tile].hasData != 0; }, kWaitMs))
            << "no day table";
        // Minute 540 falls on x = (540 * 480 + 1439) / 1440 = 180 of the table, which converts
        // back to 540, shown as 09:00.
        programtest::ClickTimeTable(*pane, 9 * 60);
        ASSERT_TRUE(programtest::ClickControl(*pane, P::IDC_PLAY)) << "Play is greyed";
        // The times compare as text because their fields have a fixed width. Waiting until the
        // time is past 09:00:02 shows that playback moves, not just that the clicked position is
        // displayed.
        ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() > 1 && PaneTime() > "09:00:02"; }, kWaitMs))
            << frame->GetEngineState() << " " << PaneTime();
    }
    // It goes on: the engine plays and the pane's time moves on.
    void ExpectStillPlaying() {
        // Read after the other site has gone down, so any later time proves progress made without
        // that site. The checks are EXPECTs, so one failure does not hide the others.
        const std::string before = PaneTime();
        EXPECT_TRUE(win::PumpWaitFor([&] { return PaneTime() > before; }, kWaitMs))
            << "the playback stopped at " << before;
        EXPECT_GT(frame->GetEngineState(), 1);
        EXPECT_EQ(frame->GetSiteStore().GetConnectState(kSecond), 3);
    }
};

TEST_F(TwoSites, DisconnectingOneSiteLeavesTheOthersPlaybackRunning) {
    ASSERT_NO_FATAL_FAILURE(PlaySecondSite());
    ASSERT_TRUE(ClickItem(SearchTree().FindSiteItem(kFirst), Qt::RightButton, CDVRTree::ID_DISCONNECT));
    // Without this wait the playback check could pass before the disconnection has taken effect.
    ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetSiteStore().GetConnectState(kFirst) == 0; }, kWaitMs));
    ExpectStillPlaying();
    testutil::SaveScreenshot(frame->GetSafeHwnd(), "orvik-two-sites-one-disconnected");
}

TEST_F(TwoSites, LosingOneSitesLinkLeavesTheOthersPlaybackRunning) {
    ASSERT_NO_FATAL_FAILURE(PlaySecondSite());
    // The session's own recorder is the first site. Stopping it ends the link from the far side,
    // with no command from the user.
    session->Recorder().Stop();
    ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetSiteStore().GetConnectState(kFirst) == 0; }, kWaitMs));
    ExpectStillPlaying();
}

}  // namespace
