// Live view of the real program against the simulated recorder: what the
// tiles draw over a camera with PTZ, and the multi-window opened from the
// Tools menu as the mode changes.
#include <gtest/gtest.h>

#include <QImage>

#include "libs/jaskin/jaskin.h"
#include "orvik/core/site_info.h"
#include "orvik/program/tests/user_input.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/main_menu_bar.h"
#include "orvik/ui/display_geometry.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/main_frame.h"
#include "platform/ui/grab.h"
#include "platform/win/pump_wait.h"
#include "testing/support/screenshot.h"

namespace {

constexpr win::DWORD kWaitMs = 30000;

// Two cameras that are off, so that both tiles show the same no-video
// picture under their on-screen display; only the first has PTZ.
constexpr int kPtzCamera = 2, kPlainCamera = 3;

QImage Part(const QImage& image, const QRect& r) { return image.copy(r); }

// The PTZ icon's place in a tile (the audio icon's switch is on).
QRect PtzIconRect(const win::RECT& tile) {
    const int g = orvik::OsdIconSize(tile.bottom - tile.top);
    const int right = tile.right - (2 * g + 6);
    return QRect(right - g, tile.top + 2, g, g);
}

TEST(LiveView, ATileOfAPtzCameraDrawsThePtzIcon) {
    programtest::SessionOptions options;
    options.adjustScenario = [](tk_recorder::TkScenario& s) {
        for (int c : {kPtzCamera, kPlainCamera}) {
            s.camera[c].off = true;
            s.camera[c].audioCodec = 0;
        }
        s.camera[kPtzCamera].ptz = true;
    };
    programtest::CProgramSession session(options);
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    ASSERT_TRUE(session.WaitLoggedOn(0, kWaitMs));
    orvik::CMainFrame& frame = session.Frame();
    orvik::CTileMap& tiles = frame.GetSiteStore().GetTileMap();
    ASSERT_TRUE(win::PumpWaitFor([&] { return tiles.GetKeyFrameSeen(0) != 0; }, kWaitMs));
    orvik::CDisplayWnd* display = frame.GetDisplayWnd();
    ASSERT_NE(display, nullptr);
    const int ptzTile = tiles.FindTile(0, kPtzCamera), plainTile = tiles.FindTile(0, kPlainCamera);
    ASSERT_GE(ptzTile, 0);
    ASSERT_GE(plainTile, 0);
    ASSERT_TRUE(win::PumpWaitFor([&] { return tiles.GetTileState(ptzTile) == 1 && tiles.GetTileState(plainTile) == 1; },
                                 kWaitMs));
    display->Redraw();
    win::PumpWaitFor([] { return false; }, 300);
    const QImage shown = ui::GrabImage(display->GetSafeHwnd());
    ASSERT_FALSE(shown.isNull());

    const win::RECT a = tiles.GetTileRect(tiles.TileToScreenIndex(ptzTile));
    const win::RECT b = tiles.GetTileRect(tiles.TileToScreenIndex(plainTile));
    ASSERT_EQ(a.bottom - a.top, b.bottom - b.top);
    // The same picture under both tiles' display: the middle of the tiles
    // is alike, the PTZ icon's place is not.
    const QRect middleA(a.left + (a.right - a.left) / 4, (a.top + a.bottom) / 2, (a.right - a.left) / 2, 8);
    const QRect middleB = middleA.translated(b.left - a.left, b.top - a.top);
    EXPECT_EQ(Part(shown, middleA), Part(shown, middleB)) << "the two tiles do not show the same picture";
    EXPECT_NE(Part(shown, PtzIconRect(a)), Part(shown, PtzIconRect(b))) << "no PTZ icon on the PTZ camera's tile";
    testutil::SaveScreenshot(frame.GetSafeHwnd(), "orvik-live-ptz-icon");
}

// The multi-window shows live video only: the Search button hides it.
TEST(LiveView, TheMultiWindowHidesWhenLiveViewIsLeft) {
    programtest::CProgramSession session;
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    ASSERT_TRUE(session.WaitLoggedOn(0, kWaitMs));
    orvik::CMainFrame& frame = session.Frame();
    ASSERT_TRUE(programtest::ChooseMenuCommand(frame, orvik::ID_TOOLS_MULTI_WINDOW)) << "Tools offers no Multiple Window";
    orvik::CChildView* view = frame.GetView();
    ASSERT_TRUE(win::PumpWaitFor([&] { return view->GetJaskin() != nullptr; }, kWaitMs));
    ui::CWnd* window = ui::CWnd::FromHandle(view->GetJaskin()->GetSafeHwnd());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(win::PumpWaitFor([&] { return window->IsWindowVisible() != 0; }, kWaitMs));
    // Its panes show the tiles after the main window's page (the window has
    // told the program its layout).
    orvik::CTileMap& tiles = frame.GetSiteStore().GetTileMap();
    tagMWindowInfo map{};
    tiles.GetOutputMap(&map);
    ASSERT_TRUE(win::PumpWaitFor([&] { return tiles.TileToOutputIndex(map.firstTile) == 0; }, kWaitMs));

    ASSERT_TRUE(win::PumpWaitFor([&] { return !frame.IsModeSwitchLocked(); }, kWaitMs));
    ASSERT_TRUE(programtest::ClickToolBarButton(frame, orvik::ID_MODE_SEARCH));
    ASSERT_TRUE(win::PumpWaitFor([&] { return frame.GetScreenMode() == orvik::SCREEN_PLAYBACK; }, kWaitMs));
    EXPECT_FALSE(window->IsWindowVisible()) << "the multi-window stays open in search mode";
    testutil::SaveScreenshot(frame.GetSafeHwnd(), "orvik-search-without-multi-window");
}

}  // namespace
