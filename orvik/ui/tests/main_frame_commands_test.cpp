// The main frame's commands: paging with the shown split button, the split
// taken from config.ini, both sequences on their timers, the on-screen
// display switches, the resolution rules by screen size, the keyboard, the
// rule that a disabled command does nothing, the order of a mode switch, and
// the still export and protect dialogs run over the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <QWidget>

#include "orvik/core/net/server_control.h"
#include "orvik/core/view_messages.h"
#include "common/media/frame_pool.h"
#include "orvik/panels/jpeg_export.h"
#include "orvik/panels/protect_dlg.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/tests/main_frame_rig.h"
#include "orvik/ui/view_frame.h"
#include "platform/ui/system_metrics.h"
#include "platform/win/install_settings.h"
#include "testing/client_host/jaskin_double.h"
#include "testing/support/file_bytes.h"
#include "testing/support/scoped_env.h"
#include "testing/support/scoped_export_root.h"

namespace {

using namespace orvik;
using frametest::FrameRig;

// Shown in its parent (the frame itself is not on the screen in these tests).
bool Shown(ui::CWnd* wnd) { return wnd && wnd->GetWidget() && !wnd->GetWidget()->isHidden(); }

struct ScreenOverride {
    ScreenOverride(int w, int h) {
        ui::SetSystemMetricsOverride(ui::SM_CXSCREEN, w);
        ui::SetSystemMetricsOverride(ui::SM_CYSCREEN, h);
    }
    ~ScreenOverride() {
        ui::SetSystemMetricsOverride(ui::SM_CXSCREEN, -1);
        ui::SetSystemMetricsOverride(ui::SM_CYSCREEN, -1);
    }
};

TEST(MainFrameCommands, TheShownSplitButtonPagesOneToFour) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    CTileMap& tiles = rig.frame->GetSiteStore().GetTileMap();
    ASSERT_EQ(tiles.GetSplitCount(), 16);
    ASSERT_EQ(tiles.GetPage(), 1);
    for (int expected : {2, 3, 4, 1, 2}) {
        rig.Command(2123);
        EXPECT_EQ(tiles.GetPage(), expected);
        EXPECT_EQ(tiles.GetFirstTile(), (expected - 1) * 16);
    }
    EXPECT_EQ(rig.frame->GetSplitCommand(), 2123);
}

TEST(MainFrameCommands, TheSplitOfConfigIniIsTheCurrentCommand) {
    struct Case {
        int split, command;
    };
    for (const Case c : {Case{8, 2128}, Case{10, 2129}, Case{1, 2120}, Case{64, 2126}, Case{7, 2123}}) {
        FrameRig rig;
        rig.WriteConfig([&](CSiteInfo& s) { s.SetSplit(c.split); });
        ASSERT_TRUE(rig.Load());
        EXPECT_EQ(rig.frame->GetSplitCommand(), c.command) << c.split;
    }
}

TEST(MainFrameCommands, EightTilesPageWithTheirButtonAndTenSwitch) {
    FrameRig rig;
    rig.WriteConfig([](CSiteInfo& s) { s.SetSplit(8); });
    ASSERT_TRUE(rig.Load());
    CTileMap& tiles = rig.frame->GetSiteStore().GetTileMap();
    rig.Command(2128);
    EXPECT_EQ(tiles.GetSplitCount(), 8);
    EXPECT_EQ(tiles.GetPage(), 2);
    rig.Command(2129);
    EXPECT_EQ(tiles.GetSplitCount(), 10);
    EXPECT_EQ(rig.frame->GetSplitCommand(), 2129);
    EXPECT_EQ(tiles.GetPage(), 1);
}

TEST(MainFrameCommands, SplitTableBothWays) {
    const int counts[] = {1, 4, 9, 16, 25, 36, 64, 6, 8, 10};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(CMainFrame::SplitCommandToCount(2120 + i), counts[i]);
        EXPECT_EQ(CMainFrame::SplitCountToCommand(counts[i]), 2120 + i);
    }
    EXPECT_EQ(CMainFrame::SplitCommandToCount(2130), 16);
    EXPECT_EQ(CMainFrame::SplitCountToCommand(12), 2123);
}

// The channel sequence's step (timer 1) goes to the next page that shows a
// camera, skipping empty pages and tiles whose camera is off or covert.
TEST(MainFrameCommands, ChannelSequenceSkipsPagesWithoutACamera) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> states;  // tile, state
        int page, selected;
    };
    const Case cases[] = {
        {"page three", {{40, 3}}, 3, 40},
        {"off and covert do not count", {{20, 1}, {21, 2}, {60, 3}}, 4, 60},
        {"round to the first page", {{5, 3}}, 1, 5},
        {"no camera anywhere", {}, 1, -1},
    };
    for (const Case& c : cases) {
        FrameRig rig;
        ASSERT_TRUE(rig.Load());
        CTileMap& tiles = rig.frame->GetSiteStore().GetTileMap();
        for (int t = 0; t < 64; ++t) tiles.SetTileState(t, 0);
        for (const auto& [tile, state] : c.states) tiles.SetTileState(tile, state);
        rig.Timer(CMainFrame::TIMER_CHANNEL_SEQUENCE);
        EXPECT_EQ(tiles.GetPage(), c.page) << c.name;
        EXPECT_EQ(tiles.GetSelectedTile(), c.selected) << c.name;
    }
}

TEST(MainFrameCommands, SiteSequenceStopsAfterOnePassWithEverySiteDisconnected) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    rig.AddSites({{"1", false}, {"2", false}, {"3", false}});
    rig.Command(ID_SEQUENCE_SITE);
    ASSERT_EQ(rig.frame->GetSequenceKind(), 1);
    rig.frame->StartSiteSequence();
    ASSERT_NE(rig.frame->GetSiteSequenceTimer(), 0u);
    rig.Timer(CMainFrame::TIMER_SITE_SEQUENCE);
    EXPECT_EQ(rig.frame->GetSiteSequenceTimer(), 0u);
    EXPECT_EQ(rig.frame->GetSequenceKind(), 0);
    EXPECT_EQ(rig.frame->GetSequenceModeCommand(), ID_SEQUENCE_SITE);
}

TEST(MainFrameCommands, SiteSequenceShowsTheNextConnectedSite) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    rig.AddSites({{"1", false}, {"2", false}, {"3", true}});
    // The sequence runs from a connected site (its button needs one).
    rig.frame->GetSiteStore().SetCurrentSite(2);
    rig.Command(ID_SEQUENCE_SITE);
    rig.frame->StartSiteSequence();
    rig.Timer(CMainFrame::TIMER_SITE_SEQUENCE);
    EXPECT_NE(rig.frame->GetSiteSequenceTimer(), 0u);
    EXPECT_EQ(rig.frame->GetLastShownSite(), 2);
    // The same site again changes nothing; it stays the one shown.
    rig.Timer(CMainFrame::TIMER_SITE_SEQUENCE);
    EXPECT_EQ(rig.frame->GetLastShownSite(), 2);
}

TEST(MainFrameCommands, OsdSwitchesAndSelectAll) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    EXPECT_EQ(rig.State(ID_OSD_SELECT_ALL).m_nCheck, 1);
    rig.Command(ID_OSD_PTZ);
    EXPECT_EQ(rig.frame->GetOsdFlag(ID_OSD_PTZ), 0);
    EXPECT_EQ(rig.State(ID_OSD_PTZ).m_nCheck, 0);
    EXPECT_EQ(rig.State(ID_OSD_SELECT_ALL).m_nCheck, 0);
    rig.frame->GetOsdSwitches().textLines.store(0);
    rig.Command(ID_OSD_SELECT_ALL);
    for (win::UINT id = ID_OSD_CHANNEL; id <= ID_OSD_SELECT_ALL; ++id)
        EXPECT_EQ(rig.frame->GetOsdFlag(static_cast<int>(id)), 1) << id;
    // ATM/POS shows no mark and changes nothing by itself.
    EXPECT_EQ(rig.State(ID_OSD_ATMPOS).m_nCheck, 0);
    rig.Command(ID_OSD_ATMPOS);
    EXPECT_EQ(rig.frame->GetOsdFlag(ID_OSD_ATMPOS), 1);
    rig.Command(ID_OSD_SELECT_ALL);
    EXPECT_EQ(rig.frame->GetOsdSwitches().channelNumber.load(), 0);
    EXPECT_EQ(rig.frame->GetOsdFlag(ID_OSD_ATMPOS), 0);
}

TEST(MainFrameCommands, ResolutionRulesByScreenSize) {
    struct Case {
        int w, h, mode;
        bool e1024, e1152, eFull;
    };
    const Case cases[] = {
        {1024, 768, SCREEN_LIVE, true, false, false},
        {1280, 1024, SCREEN_LIVE, true, true, true},
        {1155, 900, SCREEN_LIVE, true, false, true},
        {1280, 1024, SCREEN_PLAYBACK, false, false, false},
    };
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    for (const Case& c : cases) {
        ScreenOverride screen(c.w, c.h);
        rig.frame->GetFrameFlags().m_nScreenMode.store(c.mode);
        EXPECT_EQ(rig.State(ID_RESOLUTION_1024).m_bEnabled, c.e1024) << c.w << "x" << c.h;
        EXPECT_EQ(rig.State(ID_RESOLUTION_1152).m_bEnabled, c.e1152) << c.w << "x" << c.h;
        EXPECT_EQ(rig.State(ID_RESOLUTION_FULL).m_bEnabled, c.eFull) << c.w << "x" << c.h;
    }
    rig.frame->GetFrameFlags().m_nScreenMode.store(SCREEN_LIVE);
}

TEST(MainFrameCommands, ResolutionCommandsSizeTheWindowAndKeepTheSetting) {
    ScreenOverride screen(1600, 1200);
    FrameRig rig;
    rig.WriteConfig([](CSiteInfo& s) { s.SetResolution(0); });
    ASSERT_TRUE(rig.Load());
    EXPECT_EQ(rig.frame->GetResolutionCommand(), ID_RESOLUTION_1024);
    rig.Command(ID_RESOLUTION_1152);
    EXPECT_EQ(rig.frame->GetResolutionCommand(), ID_RESOLUTION_1152);
    EXPECT_EQ(rig.frame->GetSiteStore().GetResolution(), 1);
    EXPECT_EQ(rig.frame->IsLayoutChanged(), 1);
    win::RECT rc{};
    rig.frame->GetWindowRect(&rc);
    EXPECT_EQ(rc.right - rc.left, 1156);
    EXPECT_EQ(rc.bottom - rc.top, 864);
    EXPECT_EQ(rig.frame->GetView()->GetClientWidth(), 1156);
    // The same command again only clears the changed flag.
    rig.Command(ID_RESOLUTION_1152);
    EXPECT_EQ(rig.frame->IsLayoutChanged(), 0);
}

TEST(MainFrameCommands, ASmallScreenTurnsTheMediumSettingIntoTheSmallOne) {
    ScreenOverride screen(1024, 768);
    FrameRig rig;
    rig.WriteConfig([](CSiteInfo& s) { s.SetResolution(1); });
    ASSERT_TRUE(rig.Load());
    EXPECT_EQ(rig.frame->GetResolutionCommand(), ID_RESOLUTION_1024);
    EXPECT_EQ(rig.frame->GetSiteStore().GetResolution(), 0);
}

TEST(MainFrameCommands, AltF4InRemoteSetupModeDoesNothing) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    win::MSG key{};
    key.hwnd = rig.frame->GetSafeHwnd();
    key.message = win::WM_SYSKEYDOWN;
    key.wParam = ui::VK_F4;
    rig.frame->GetFrameFlags().m_nScreenMode.store(SCREEN_REMOTE_SETUP);
    EXPECT_TRUE(rig.frame->PreTranslateMessage(&key));
    EXPECT_FALSE(ui::GuiWaitFor([&] { return rig.WindowGone(); }, 100));
    rig.frame->GetFrameFlags().m_nScreenMode.store(SCREEN_LIVE);
    EXPECT_TRUE(rig.frame->PreTranslateMessage(&key));
    EXPECT_TRUE(FrameRig::WaitFor([&] { return rig.WindowGone(); }));
}

TEST(MainFrameCommands, TypedKeysKeepEightAndTheDiagnosticCodes) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    auto press = [&](win::UINT vk) {
        win::MSG key{};
        key.hwnd = rig.frame->GetSafeHwnd();
        key.message = win::WM_KEYDOWN;
        key.wParam = vk;
        return rig.frame->PreTranslateMessage(&key);
    };
    for (char c : std::string("ABCDEFGHI")) EXPECT_FALSE(press(static_cast<win::UINT>(c)));
    EXPECT_EQ(rig.frame->GetTypedKeyCount(), 8);
    EXPECT_EQ(std::string(rig.frame->GetTypedKeys().begin(), rig.frame->GetTypedKeys().end()), "ABCDEFGH");
    EXPECT_TRUE(press(ui::VK_ESCAPE));
    EXPECT_EQ(rig.frame->GetTypedKeyCount(), 0);
    EXPECT_TRUE(press(ui::VK_SPACE));

    const win::InstallSettings settings = win::CurrentInstallSettings();
    struct Case {
        std::string code;
        int diagnostic, hidden;
    };
    for (const Case& c : {Case{settings.diagnosticShowCode, 1, 0}, Case{settings.diagnosticCountCode, 1, 1},
                          Case{settings.diagnosticEndCode, 0, 0}, Case{"XYZW", 0, 0}}) {
        for (char k : c.code) press(static_cast<win::UINT>(k));
        EXPECT_FALSE(press(ui::VK_RETURN));
        EXPECT_EQ(rig.frame->GetTypedKeyCount(), 0);
        EXPECT_EQ(rig.frame->GetFrameFlags().m_bDiagnostic.load(), c.diagnostic) << c.code;
        EXPECT_EQ(rig.frame->GetFrameFlags().m_bHideVideo.load(), c.hidden) << c.code;
    }
}

// The tool bar's hosting commands open the central view's windows.
TEST(MainFrameCommands, TheMultiWindowCommandOpensTheViewsMultiWindow) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    ASSERT_TRUE(rig.State(ID_TOOLS_MULTI_WINDOW).m_bEnabled);
    EXPECT_FALSE(rig.frame->ViewFrame().GetMultiWindowFlag());
    rig.Command(ID_TOOLS_MULTI_WINDOW);
    EXPECT_TRUE(rig.frame->ViewFrame().GetMultiWindowFlag());
}

// The display worker draws on the view's multi-window, and a tile state
// change on a shown pane reaches it.
TEST(MainFrameCommands, TheMultiWindowGetsTheDisplayFeedAndTileStates) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    CChildView* view = rig.frame->GetView();
    ASSERT_NE(rig.frame->GetVideoManager()->GetMultiWindowOutput(), nullptr);
    EXPECT_EQ(rig.frame->GetVideoManager()->GetMultiWindowOutput(), view->GetMultiWindowOutput());
    hosted_doubles::ResetJaskin();
    rig.Command(ID_TOOLS_MULTI_WINDOW);
    const uint32_t words[9] = {0x00000100};  // pane 1 shown
    view->SendMessage(WM_JASKIN_LAYOUT, reinterpret_cast<win::WPARAM>(words), 0);
    CTileMap& tiles = rig.frame->GetSiteStore().GetTileMap();
    tagMWindowInfo map{};
    tiles.GetOutputMap(&map);
    const int shown = (map.firstTile + 1) % 64, hidden = map.firstTile;
    tiles.SetTileState(hidden, TILE_STATE_CAMERA_OFF);
    tiles.SetTileState(shown, TILE_STATE_CAMERA_OFF);
    ASSERT_TRUE(FrameRig::WaitFor([] { return !hosted_doubles::Jaskin().displayMaps.empty(); }));
    EXPECT_EQ(hosted_doubles::Jaskin().displayMaps, (std::vector<std::pair<int, int>>{{1, TILE_STATE_CAMERA_OFF}}));
}

// JPEG Saving runs the still export over the frame's store and picture pool:
// the selected tile's picture is written to the export folder.
TEST(MainFrameCommands, JpegSavingWritesTheSelectedTilesPicture) {
    frametest::CScriptedEngine engine;  // outlives the frame
    engine.state = 1;
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    rig.AddSites({{"1", true}});
    CSiteInfo& store = rig.frame->GetSiteStore();
    store.SetCurrentSite(0);
    store.GetTileMap().AssignCameraToTile(0, 0, 0);
    store.GetTileMap().SelectTile(0);
    // A recorded picture of the playing engine on the tile and in the pool.
    rig.frame->SetPlaybackEngine(&engine);
    rig.frame->GetFrameFlags().m_nScreenMode = SCREEN_PLAYBACK;
    media::CFramePool& pool = rig.frame->GetFramePool();
    std::memset(pool.GetWorkBuffer(1), 100, 352 * 240 * 3 / 2);
    rig.frame->GetDisplayWnd()->PaintGdi(0, pool.GetWorkBuffer(1), 352, 240, 1700000000, 1, 0);
    ASSERT_TRUE(pool.Store(1, 0, 352, 240, 1, 1700000000));
    rig.frame->SetPlaybackActive(1);
    ASSERT_TRUE(rig.State(ID_FILE_JPEG_SAVING).m_bEnabled);
    const std::filesystem::path exports = std::filesystem::path(rig.work.path()) / "exports";
    testutil::ScopedExportRoot root(exports.string());

    QString channel;
    rig.modal.onDialog = [&](ui::CDialog& dialog) {
        auto* still = dynamic_cast<CJpegExport*>(&dialog);
        if (!still) return ui::IDCANCEL;
        channel = still->GetChannelText();
        still->SendMessage(ui::WM_COMMAND, CJpegExport::IDC_SAVE, 0);
        return ui::IDCANCEL;
    };
    rig.Command(ID_FILE_JPEG_SAVING);
    ASSERT_EQ(rig.modal.dialogs, std::vector<win::UINT>{CJpegExport::IDD});
    EXPECT_EQ(channel, QStringLiteral("1"));
    std::vector<std::filesystem::path> written;
    for (const auto& entry : std::filesystem::directory_iterator(exports)) written.push_back(entry.path());
    ASSERT_EQ(written.size(), 1u);
    const std::string bytes = testutil::ReadBytes(written[0]);
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xD8"));
}

// The view's protect hook runs the protect dialog for its day: OK hands back
// the chosen range (by default the whole day), Cancel hands back nothing.
TEST(MainFrameCommands, TheProtectHookHandsBackTheChosenRange) {
    testutil::ScopedTz tz("UTC");
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    const win::SYSTEMTIME day{2024, 3, 2, 5, 0, 0, 0, 0};
    constexpr uint32_t kDay = 1709596800;  // 2024-03-05 00:00 UTC
    const struct {
        win::UINT button;
        bool confirmed;
    } cases[] = {{CProtectDlg::IDC_PROTECT_OK, true}, {CProtectDlg::IDC_PROTECT_CANCEL, false}};
    for (const auto& c : cases) {
        rig.modal.dialogs.clear();
        rig.modal.onDialog = [&](ui::CDialog& dialog) {
            dialog.SendMessage(ui::WM_COMMAND, c.button, 0);
            return ui::IDCANCEL;
        };
        uint32_t start = 7, end = 7;
        EXPECT_EQ(rig.frame->ViewFrame().RunProtectDialog(day, &start, &end), c.confirmed) << c.button;
        EXPECT_EQ(rig.modal.dialogs, std::vector<win::UINT>{CProtectDlg::IDD});
        EXPECT_EQ(start, c.confirmed ? kDay : 7u);
        EXPECT_EQ(end, c.confirmed ? kDay + 86399 : 7u);
    }
}

TEST(MainFrameCommands, ADisabledCommandDoesNothing) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    rig.AddSites({{"1", false}});
    rig.frame->GetSiteStore().SetCurrentSite(0);
    // Full screen needs a connected site.
    ASSERT_FALSE(rig.State(ID_FULL_SCREEN).m_bEnabled);
    rig.Command(ID_FULL_SCREEN);
    EXPECT_FALSE(rig.frame->IsFullScreen());
    rig.frame->GetSiteStore().SetConnectState(0, 3);
    ASSERT_TRUE(rig.State(ID_FULL_SCREEN).m_bEnabled);
    rig.Command(ID_FULL_SCREEN);
    EXPECT_TRUE(rig.frame->IsFullScreen());
    EXPECT_TRUE(rig.frame->GetToolBar().GetWidget()->isHidden());
    EXPECT_EQ(rig.frame->GetView()->GetLayout(), CChildView::LAYOUT_FULL_SCREEN);
    rig.Command(ID_FULL_SCREEN);
    EXPECT_FALSE(rig.frame->IsFullScreen());
    EXPECT_FALSE(rig.frame->GetToolBar().GetWidget()->isHidden());
    // The dwell time cannot change while a sequence runs.
    rig.Command(ID_SEQUENCE);
    ASSERT_EQ(rig.frame->IsSequenceRunning(), 1);
    rig.Command(ID_DWELL_15);
    EXPECT_EQ(rig.frame->GetDwellCommand(), ID_DWELL_5);
    rig.Command(ID_SEQUENCE);
    rig.Command(ID_DWELL_15);
    EXPECT_EQ(rig.frame->GetDwellCommand(), ID_DWELL_15);
    EXPECT_EQ(rig.frame->GetSiteStore().GetAutoSwitchTime(), 15);
}

TEST(MainFrameCommands, ChannelSequenceButtonRunsTimerOne) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    rig.AddSites({{"1", true}});
    rig.frame->GetSiteStore().SetCurrentSite(0);
    rig.Command(ID_SEQUENCE);
    EXPECT_EQ(rig.frame->IsSequenceRunning(), 1);
    EXPECT_EQ(rig.frame->GetChannelSequenceTimer(), CMainFrame::TIMER_CHANNEL_SEQUENCE);
    EXPECT_EQ(rig.State(ID_SEQUENCE).m_nCheck, 1);
    // Sixty-four tiles end it.
    rig.Command(2126);
    EXPECT_EQ(rig.frame->IsSequenceRunning(), 0);
    EXPECT_EQ(rig.frame->GetChannelSequenceTimer(), 0u);
    EXPECT_FALSE(rig.State(ID_SEQUENCE).m_bEnabled);
}

// Mode commands: the engine stops before anything else, the tree of the new
// mode is rebuilt, the panel shows the mode's container; the lock ignores a
// second command until timer 3.
TEST(MainFrameCommands, ModeSwitchesInOrder) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    rig.AddSites({{"1", true}});
    rig.frame->GetSiteStore().SetCurrentSite(0);
    std::vector<std::string> log;
    frametest::CRecordingTree live, search;
    live.name = "live";
    search.name = "search";
    live.log = search.log = &log;
    frametest::CScriptedEngine engine;
    engine.log = &log;
    rig.frame->SetSiteTrees(&live, &search);
    rig.frame->SetPlaybackEngine(&engine);
    CTabDlg* panel = rig.frame->GetView()->GetTabDlg();
    ASSERT_NE(panel, nullptr);

    engine.state = 4;
    rig.Command(ID_MODE_SEARCH);
    EXPECT_EQ(rig.frame->GetScreenMode(), SCREEN_PLAYBACK);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "engine stop");
    EXPECT_EQ(log.back(), "search rebuild");
    EXPECT_TRUE(Shown(panel->GetContainer(IDC_TAB_SEARCH)));
    EXPECT_FALSE(Shown(panel->GetContainer(IDC_TAB_LIVE)));
    EXPECT_EQ(rig.frame->GetSiteStore().GetTileMap().GetViewMode(), 1);

    rig.Command(ID_MODE_LIVE);  // within the lock: ignored
    EXPECT_EQ(rig.frame->GetScreenMode(), SCREEN_PLAYBACK);
    rig.Timer(CMainFrame::TIMER_MODE_LOCK);
    log.clear();
    rig.Command(ID_MODE_LIVE);
    EXPECT_EQ(rig.frame->GetScreenMode(), SCREEN_LIVE);
    EXPECT_EQ(log, (std::vector<std::string>{"live rebuild"}));
    EXPECT_TRUE(Shown(panel->GetContainer(IDC_TAB_LIVE)));
    EXPECT_TRUE(rig.frame->IsCloseItemEnabled());
    rig.Timer(CMainFrame::TIMER_MODE_LOCK);

    // Remote setup without a setup library for the recorder: refused, back
    // to live, live video asked for again.
    rig.Command(ID_MODE_SETUP);
    EXPECT_EQ(rig.frame->GetScreenMode(), SCREEN_LIVE);
    EXPECT_EQ(rig.frame->GetOpenSetupPanel(), CMainFrame::SETUP_PANEL_NONE);
    EXPECT_TRUE(Shown(panel->GetContainer(IDC_TAB_LIVE)));
    rig.frame->SetPlaybackEngine(nullptr);
    rig.frame->SetSiteTrees(nullptr, nullptr);
}

TEST(MainFrameCommands, SetupModeIsIgnoredForADisconnectedSite) {
    FrameRig rig;
    ASSERT_TRUE(rig.Load());
    rig.AddSites({{"1", false}});
    rig.frame->GetSiteStore().SetCurrentSite(0);
    rig.frame->SendMessage(win::WM_COMMAND, ID_MODE_SETUP, 0);
    EXPECT_EQ(rig.frame->GetScreenMode(), SCREEN_LIVE);
    EXPECT_EQ(rig.frame->IsModeSwitchLocked(), 0);
}

TEST(MainFrameCommands, AutoConnectTimerShowsTheBusyPopupOnlyWhenAsked) {
    for (int autoConnect : {0, 1}) {
        FrameRig rig;
        ASSERT_TRUE(rig.Load());
        frametest::CRecordingTree live, search;
        rig.frame->SetSiteTrees(&live, &search);
        rig.frame->SetAutoConnect(autoConnect);
        rig.Timer(CMainFrame::TIMER_AUTO_CONNECT);
        EXPECT_EQ(live.autoConnects, autoConnect);
        EXPECT_EQ(rig.app.busyTexts.size(), static_cast<size_t>(autoConnect));
        // The last automatic job hides it again.
        rig.frame->SendMessage(WM_AUTO_CONNECT_DONE, 0, 0);
        ASSERT_FALSE(rig.app.busyTexts.empty());
        EXPECT_TRUE(rig.app.busyTexts.back().empty());
        rig.frame->SetSiteTrees(nullptr, nullptr);
    }
}

}  // namespace

namespace {

// Which pages of a container take input.
std::vector<bool> EnabledPages(CTabPageContainer& container) {
    std::vector<bool> out;
    for (int i = 0; i < container.PageGetCount(); ++i) {
        CTabPage* page = container.PageGet(i);
        out.push_back(page && page->IsWindowEnabled());
    }
    return out;
}

}  // namespace

// The mode buttons' update rule sets the panel's pages: in live mode the
// PTZ page follows right 4 and the log page right 6 (which every user of a
// connected site holds) while the site tree and the favourites stay on; in search mode the event and bookmark pages
// need a connected site with the search right, the smart page a recorder
// with a smart search and the ATM/POS page a recorder with a text input; in
// backup mode only the event page of the four is on. The date/time page is
// never switched off.
TEST(MainFrameCommands, TheModeButtonsEnableThePanelPagesOfTheCurrentSite) {
    struct Case {
        const char* what;
        int mode;
        bool connected;
        int level;
        uint8_t searchRight;  // rights byte 1 of a level-4 user
        uint8_t ptzRight;     // rights byte 4 of a level-4 user
        uint32_t model;
        uint32_t deviceFlags;
        std::vector<bool> pages;  // tree, then the mode's other pages
    };
    const std::vector<Case> cases = {
        {"live, all rights", SCREEN_LIVE, true, 3, 0, 0, 5, 0, {true, true, true, true}},
        {"live, no PTZ right", SCREEN_LIVE, true, 4, 1, 0, 5, 0, {true, false, true, true}},
        {"live, no site connected", SCREEN_LIVE, false, 3, 0, 0, 5, 0, {true, false, false, true}},
        {"search, smart and text input",
         SCREEN_PLAYBACK,
         true,
         3,
         0,
         0,
         5,
         DI_FLAG_TEXT_INPUT,
         {true, true, true, true, true}},
        {"search, no smart search, no text input",
         SCREEN_PLAYBACK,
         true,
         3,
         0,
         0,
         3,
         0,
         {true, true, true, false, false}},
        {"search, the search right of a limited user",
         SCREEN_PLAYBACK,
         true,
         4,
         1,
         0,
         0,
         DI_FLAG_TEXT_INPUT,
         {true, true, true, true, true}},
        {"search, a limited user without it",
         SCREEN_PLAYBACK,
         true,
         4,
         0,
         1,
         5,
         DI_FLAG_TEXT_INPUT,
         {true, false, false, false, false}},
        {"search, a user of level 1",
         SCREEN_PLAYBACK,
         true,
         1,
         0,
         0,
         5,
         DI_FLAG_TEXT_INPUT,
         {true, false, false, false, false}},
        {"search, no site connected",
         SCREEN_PLAYBACK,
         false,
         3,
         0,
         0,
         5,
         DI_FLAG_TEXT_INPUT,
         {true, false, false, false, false}},
        // The smart page serves every copy; the ATM/POS page only an open copy with text records.
        {"backup", SCREEN_BACKUP, false, 3, 0, 0, 5, DI_FLAG_TEXT_INPUT, {true, true, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameRig rig;
        ASSERT_TRUE(rig.Load());
        rig.AddSites({{"1", c.connected}});
        rig.frame->StartNetwork();
        CSiteInfo& store = rig.frame->GetSiteStore();
        store.SetCurrentSite(0);
        {
            SITE_INFO* info = store.GetSiteInfo(0);
            info->nUserLevel = c.level;
            info->byRights[1] = c.searchRight;
            info->byRights[4] = c.ptzRight;
            info->Device.dwModelIndex = c.model;
            info->Device.dwFlags = c.deviceFlags;
        }
        rig.frame->GetFrameFlags().m_nScreenMode = c.mode;
        CTabDlg* panel = rig.frame->GetView()->GetTabDlg();
        ASSERT_NE(panel, nullptr);
        const bool live = c.mode == SCREEN_LIVE;
        rig.State(live ? ID_MODE_LIVE : ID_MODE_SEARCH);
        std::vector<bool> pages = EnabledPages(live ? panel->m_wndTabLive : panel->m_wndTabSearch);
        EXPECT_EQ(pages, c.pages);
        rig.frame->SendMessage(win::WM_CLOSE);
    }
}
