// The main frame's creation and shutdown: every part exists after creation,
// a missing tool-bar strip fails cleanly, the refusals of closing (within
// 3 s of a log-on on the replaceable clock, while a user's log-in is
// queued), backup mode going back to search first, the layout saved before
// a one-tile playback, and a real log-on to the simulated recorder that the
// shutdown ends with every worker joined.
#include <gtest/gtest.h>

#include <QWidget>

#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/core/time_utils.h"
#include "orvik/core/view_messages.h"
#include "common/media/audio_player.h"
#include "common/media/frame_pool.h"
#include "orvik/media/pipeline/play_engine.h"
#include "orvik/panels/hosted_tree.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/panels/tab_favorite.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/frame_playback.h"
#include "orvik/ui/tests/main_frame_rig.h"
#include "orvik/ui/update_dlg.h"
#include "orvik/ui/view_frame.h"
#include "platform/win/clock.h"
#include "testing/support/screenshot.h"

namespace {

using namespace orvik;
using frametest::FrameRig;

TEST(MainFrame, CreationMakesEveryPartAndTheBars) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    CMainFrame& f = *rig.frame;
    EXPECT_NE(f.GetView(), nullptr);
    EXPECT_NE(f.GetDisplayWnd(), nullptr);
    EXPECT_NE(f.GetView()->GetTabDlg(), nullptr);
    EXPECT_NE(f.GetVideoManager(), nullptr);
    EXPECT_NE(f.GetAudioPlayer(), nullptr);
    EXPECT_NE(f.GetConnectionQueue(), nullptr);
    EXPECT_TRUE(f.GetConnectionQueue()->IsWorkerRunning());
    EXPECT_NE(f.GetVideoManager()->GetDisplayThreadId(), 0u);
    EXPECT_NE(f.GetFramePool().GetWorkBuffer(0), nullptr);
    EXPECT_EQ(f.GetWindowText(), QStringLiteral("Orvik"));
    EXPECT_EQ(f.GetSequenceModeCommand(), ID_SEQUENCE_CHANNEL);
    EXPECT_EQ(f.GetSplitCommand(), 2123);
    EXPECT_TRUE(f.IsMenuRebuildBlocked());
    EXPECT_EQ(f.GetMenuBar().GetMenu().GetMenuItemCount(), 4);
    EXPECT_EQ(f.GetToolBar().GetCount(), static_cast<int>(kToolBarButtonCount));
    EXPECT_EQ(f.GetFrameFlags().m_hMainFrame.load(), f.GetSafeHwnd());
    EXPECT_EQ(f.GetOsCode(), 4);
    EXPECT_EQ(f.WriteClientLog(u"line"), -1);
    // The frame has no maximise box.
    EXPECT_FALSE(f.GetWidget()->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST(MainFrame, ScreenshotOfTheMainWindow) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    rig.frame->ShowWindow(ui::SW_SHOW);
    ui::GuiWaitFor([] { return false; }, 300);
    testutil::SaveScreenshot(rig.frame->GetSafeHwnd(), "main-frame");
    EXPECT_TRUE(rig.frame->IsWindowVisible());
}

TEST(MainFrame, MissingToolBarStripFailsWithNothingRunning) {
    FrameRig rig;
    rig.options.loadToolBarStrip = [] { return QImage(); };
    EXPECT_FALSE(rig.Load());
    EXPECT_EQ(rig.frame->GetSafeHwnd(), 0u);
    EXPECT_EQ(rig.frame->GetVideoManager(), nullptr);
    EXPECT_EQ(rig.frame->GetConnectionQueue(), nullptr);
    EXPECT_EQ(rig.frame->GetAudioPlayer(), nullptr);
}

TEST(MainFrame, OperatingSystemCodes) {
    struct Case {
        int platform, major, minor, code;
    };
    const Case cases[] = {{1, 4, 0, 6}, {1, 4, 10, 0}, {2, 5, 0, 1},  {2, 5, 1, 2},  {2, 5, 2, 3},
                          {2, 6, 1, 5}, {2, 6, 0, 4},  {2, 10, 0, 4}, {1, 4, 90, 4}, {0, 0, 0, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(CMainFrame::GetOsCodeFor(c.platform, c.major, c.minor), c.code)
            << c.platform << " " << c.major << "." << c.minor;
}

// The close box within 3 s of a log-on from the site tree does nothing;
// the same click 3 s later closes the program.
TEST(MainFrame, CloseRefusedWithinThreeSecondsOfALogOn) {
    win::CManualClock clock(50000);
    win::SetClock(&clock);
    {
        FrameRig rig;
        ASSERT_TRUE(rig.Load());
        rig.frame->GetSiteStore().SetLastLogonTick(win::ClockGetTickCount());
        clock.Advance(2999);
        rig.frame->SendMessage(win::WM_CLOSE);
        EXPECT_FALSE(rig.WindowGone());
        EXPECT_NE(rig.frame->GetVideoManager(), nullptr);
        clock.Advance(1);
        rig.frame->SendMessage(win::WM_CLOSE);
        EXPECT_TRUE(rig.WindowGone());
        EXPECT_EQ(rig.frame->GetVideoManager(), nullptr);
        EXPECT_EQ(rig.frame->GetConnectionQueue(), nullptr);
    }
    win::SetClock(nullptr);
}

TEST(MainFrame, CloseRefusedWhileAUserLogInIsQueued) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    rig.AddSites({{"1", false}});
    // The worker pauses while the site list is open, so the job stays.
    rig.frame->GetFrameFlags().m_bSiteListDlgOpen.store(1);
    rig.frame->AddConnectJob(0, 0);
    ASSERT_TRUE(rig.frame->GetConnectionQueue()->HasManualJob());
    rig.frame->SendMessage(win::WM_CLOSE);
    EXPECT_FALSE(rig.WindowGone());
    EXPECT_NE(rig.frame->GetVideoManager(), nullptr);
}

TEST(MainFrame, ClosingInBackupModeReturnsToSearchFirst) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    ASSERT_EQ(rig.frame->SwitchMode(SCREEN_BACKUP), 1);
    frametest::CRecordingTree live, search;
    rig.frame->SetSiteTrees(&live, &search);
    rig.frame->SendMessage(win::WM_CLOSE);
    EXPECT_TRUE(rig.WindowGone());
    EXPECT_EQ(rig.frame->GetScreenMode(), SCREEN_PLAYBACK);
    EXPECT_EQ(search.rebuilds, 1);
}

// The layout written to config.ini is the one in force before a one-tile
// playback, not the single tile.
TEST(MainFrame, ClosingWithAOneTileLayoutKeepsTheSplitBeforeIt) {
    FrameRig rig;
    rig.WriteConfig([](CSiteInfo& s) { s.SetSplit(9); });
    ASSERT_TRUE(rig.Load());
    ASSERT_EQ(rig.frame->GetSplitCommand(), 2122);
    rig.frame->SaveLayoutForPlayback();
    rig.frame->SetSplitCommand(2120, FALSE, TRUE);
    ASSERT_EQ(rig.frame->GetSiteStore().GetSplit(), 1);
    rig.frame->SendMessage(win::WM_CLOSE);
    ASSERT_TRUE(rig.WindowGone());
    rig.frame.reset();
    CSiteInfo again;
    again.Load();
    EXPECT_EQ(again.GetSplit(), 9);
}

TEST(MainFrame, TheFirstOpeningOfTheViewMakesThePanelAndTheDisplay) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    CChildView* view = rig.frame->GetView();
    CTabDlg* panel = view->GetTabDlg();
    ASSERT_NE(panel, nullptr);
    // The favourites tab is the frame's page around the favourites tree.
    EXPECT_NE(panel->GetFavoriteTab(), nullptr);
    EXPECT_EQ(rig.frame->GetDisplayWnd()->GetParent(), view);
    EXPECT_EQ(rig.frame->GetPaneWindow(), view->GetPaneWnd());
}

// The live and search tabs hold the site trees; a mode switch fills the
// tree of the new mode from the store.
TEST(MainFrame, TheFramesTreesLiveInTheTreeTabs) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    CDVRTree* live = rig.frame->GetLiveTree();
    CDVRTree* search = rig.frame->GetSearchTree();
    ASSERT_NE(live, nullptr);
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(live->IsWindow());
    EXPECT_EQ(rig.frame->GetView()->GetTabDlg()->GetLiveTreeTab(), live->GetParent());
    // The favourites tab hosts the frame's favourites tree.
    auto* favorites = dynamic_cast<CTabFavorite*>(rig.frame->GetView()->GetTabDlg()->GetPage(TAB_FAVORITE));
    ASSERT_NE(favorites, nullptr);
    ui::CTreeCtrl& favoriteTree = rig.frame->GetHostedFavoriteTree()->GetTreeCtrl();
    EXPECT_TRUE(favoriteTree.IsWindow());
    EXPECT_EQ(favoriteTree.GetParent(), favorites);
    rig.AddSites({{"1", false}, {"2", false}});
    ASSERT_EQ(rig.frame->SwitchMode(SCREEN_PLAYBACK), 1);
    EXPECT_NE(search->FindSiteItem(1), nullptr);
    ASSERT_EQ(rig.frame->SwitchMode(SCREEN_LIVE), 1);
    EXPECT_NE(live->FindSiteItem(0), nullptr);
    EXPECT_NE(live->FindSiteItem(1), nullptr);
    // The view's selection of a tile selects its camera in the search tree.
    CSiteInfo& store = rig.frame->GetSiteStore();
    store.SetConnectState(1, 3);
    store.GetSiteInfo(1)->Device.wChannelCount = 4;
    store.GetTileMap().AssignCameraToTile(5, 2, 1);
    search->UpdateSiteCameras(1);
    ui::CWnd* tab = rig.frame->GetView()->GetTabDlg()->GetSearchTreeTab();
    EXPECT_EQ(tab->SendMessage(WM_TREETAB_SELECT, 1, 5), 0);
    EXPECT_EQ(search->GetSelectedSite(), 1);
    EXPECT_EQ(search->GetSelectedCamera(), 2);
    tab->SendMessage(WM_TREETAB_SELECT, 3, 0);  // no backup tree: nothing changes
    EXPECT_EQ(search->GetSelectedCamera(), 2);
}

// A log-on to the simulated recorder through the frame's queue, live video
// asked for, then the window closed: the facade ends the receive threads
// and the connection worker before the parts they feed go.
TEST(MainFrame, LogOnToTheRecorderAndShutDown) {
    nettest::Recorder recorder;
    ASSERT_TRUE(recorder.started);
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    rig.AddSites({{recorder.Port(), false}});
    rig.frame->StartNetwork();
    rig.frame->GetSiteStore().SetCurrentSite(0);
    rig.frame->AddConnectJob(0, 0);
    ASSERT_TRUE(FrameRig::WaitFor([&] {
        return rig.frame->GetSiteStore().GetConnectState(0) == 3 && !rig.frame->GetConnectionQueue()->HasManualJob();
    }));
    rig.frame->RequestLiveVideoAll();
    EXPECT_TRUE(rig.State(ID_FULL_SCREEN).m_bEnabled);
    rig.frame->SendMessage(win::WM_CLOSE);
    EXPECT_TRUE(rig.WindowGone());
    EXPECT_EQ(rig.frame->GetConnectionQueue(), nullptr);
}

// Backup playback asks the backup search worker the network start made; with
// no network there is none to ask.
TEST(MainFrame, TheEnginesBackupRequestsReachTheBackupWorker) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    IBackupRequests& backup = rig.frame->GetPlayback()->GetBackupRequests();
    EXPECT_EQ(backup.PostRequest(0, 1, 0, 0, 0, 1), 0);
    rig.frame->StartNetwork();
    ASSERT_NE(rig.frame->GetBackupWorker(), nullptr);
    EXPECT_EQ(backup.PostRequest(0, 1, 0, 0, 0, 1), 1);
    rig.frame->SendMessage(win::WM_CLOSE);
    EXPECT_TRUE(rig.WindowGone());
}

// The frame plays a recording through its own engine: the pictures reach
// the display, closing is refused while it plays, and taking the frame down
// while it plays ends with every thread joined.
TEST(MainFrame, ARecordingPlaysThroughTheFramesEngineAndTheFrameGoesWhilePlaying) {
    tk_recorder::TkScenario scenario = nettest::Scenario();
    std::string error;
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"record-date", "2026-03-10"}, {"camera.0.recorded-hours", "9-11"}})
        ASSERT_TRUE(tk_recorder::ApplySetting(scenario, key, value, &error)) << error;
    nettest::Recorder recorder(scenario);
    ASSERT_TRUE(recorder.started);
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    ASSERT_NE(rig.frame->GetPlayback(), nullptr);
    ASSERT_NE(rig.frame->GetPlayback()->GetEngine(), nullptr);
    EXPECT_NE(rig.frame->GetAudioLink(), nullptr);
    EXPECT_NE(rig.frame->GetUpdateDialog(), nullptr);
    IViewFrame& view = rig.frame->ViewFrame();
    EXPECT_EQ(view.GetPlayCommand(), PLAY_CMD_STOP);

    rig.AddSites({{recorder.Port(), false}});
    rig.frame->StartNetwork();
    CSiteInfo& store = rig.frame->GetSiteStore();
    store.SetCurrentSite(0);
    rig.frame->AddConnectJob(0, 0);
    ASSERT_TRUE(FrameRig::WaitFor([&] { return store.GetReadyFlag(0) != 0; }));
    // Search mode as the mode switch leaves it: live video stopped.
    rig.frame->GetServerControl().RequestLiveVideoMask(0, 0);
    rig.frame->GetFrameFlags().m_nScreenMode = SCREEN_PLAYBACK;
    rig.frame->GetFrameFlags().m_bPlaybackRunning = 1;
    CTileMap& tiles = store.GetTileMap();
    const int tile = 0;
    tiles.AssignCameraToTile(tile, 0, 0);
    tiles.UpdateVisibleTiles();
    tiles.SelectTile(tile);
    win::SYSTEMTIME from{};
    ASSERT_TRUE(TimeTToSystemTime(&from, 1773100800 + 9 * 3600 + 30 * 60));  // 09:30 UTC
    view.SelectPlayChannel(0);
    view.SetPlayPosition(from, FALSE);
    view.DoPlayCommand(PLAY_CMD_PLAY, 0, FALSE);
    CVideoManager& video = *rig.frame->GetVideoManager();
    const uint32_t before = video.GetDecodedCount(tile);
    ASSERT_TRUE(FrameRig::WaitFor([&] { return video.GetDecodedCount(tile) >= before + 5; }));
    EXPECT_EQ(rig.frame->GetEngineState(), PLAY_PLAYING);
    EXPECT_EQ(view.GetPlayCommand(), PLAY_CMD_PLAY);

    // The close item is greyed while it plays.
    rig.frame->SendMessage(win::WM_CLOSE);
    EXPECT_FALSE(rig.WindowGone());
    // Taking the frame down while it plays still ends, every thread joined.
    rig.frame.reset();
}

}  // namespace
