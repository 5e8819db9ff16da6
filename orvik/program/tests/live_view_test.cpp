// Live view of the real program against the simulated recorder: what the
// tiles draw over a camera with PTZ, the switched-off camera's tile as the
// window changes its size, and the multi-window opened from the Tools menu
// as the mode changes.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>

#include "common/tile_draw/osd_geometry.h"
#include "libs/jaskin/jaskin.h"
#include "orvik/core/site_info.h"
#include "orvik/program/tests/live_tiles.h"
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
    const win::RECT r = tile_draw::PtzIconRect(tile, true);
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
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

// Whether the tile shows the switched-off camera's placeholder with its
// name: its middle is the grey picture (not black, not live colours) and its
// top row holds the camera title's cyan letters.
bool TileShowsPlaceholderAndName(const QImage& shown, const win::RECT& tile) {
    if (shown.isNull() || tile.right > shown.width() || tile.bottom > shown.height()) return false;
    const int w = tile.right - tile.left, h = tile.bottom - tile.top;
    int pixels = 0, grey = 0, lit = 0;
    for (int y = tile.top + h / 4; y < tile.bottom - h / 4; ++y)
        for (int x = tile.left + w / 4; x < tile.right - w / 4; ++x) {
            const QColor c(shown.pixel(x, y));
            ++pixels;
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) < 40) ++grey;
            if (qGray(c.rgb()) > 24) ++lit;
        }
    // The title's cyan, alone or blended into the grey picture at its edges.
    auto cyanish = [](QRgb p) { return qRed(p) < 120 && qGreen(p) > 150 && qBlue(p) > 150; };
    int title = 0;
    const int titleRows = tile_draw::OsdTextHeight(h) + 2;
    for (int y = tile.top + 2; y < tile.top + titleRows; ++y)
        for (int x = tile.left + 2; x < tile.right - 2; ++x) title += cyanish(shown.pixel(x, y));
    return pixels > 0 && grey * 10 > pixels * 8 && lit * 4 > pixels && title >= 2;
}

// The switched-off camera's tile shows its "NO VIDEO" picture and its name
// at every window size: View > Resolution > Full, and back to 1024 x 768.
TEST(LiveView, TheSwitchedOffTileKeepsItsPictureAndNameAtEveryResolution) {
    programtest::CProgramSession session;
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    ASSERT_TRUE(session.WaitLoggedOn(0, kWaitMs));
    orvik::CMainFrame& frame = session.Frame();
    orvik::CTileMap& tiles = frame.GetSiteStore().GetTileMap();
    int offCamera = -1;
    for (int c = 0; c < 16 && offCamera < 0; ++c)
        if (session.Scenario().camera[c].off) offCamera = c;
    ASSERT_GE(offCamera, 0) << "the demo has no switched-off camera";
    const int offTile = tiles.FindTile(0, offCamera);
    ASSERT_GE(offTile, 0);
    orvik::CDisplayWnd* display = frame.GetDisplayWnd();
    ASSERT_NE(display, nullptr);
    auto offTileShown = [&] {
        const QImage shown = ui::GrabImage(display->GetSafeHwnd());
        return TileShowsPlaceholderAndName(shown, tiles.GetTileRect(tiles.TileToScreenIndex(offTile)));
    };
    ASSERT_TRUE(win::PumpWaitFor([&] { return tiles.GetTileState(offTile) == 1 && offTileShown(); }, kWaitMs))
        << "the switched-off tile shows no picture or name at the start";

    struct Step {
        win::UINT command;
        const char* shot;
    };
    for (const Step& step : {Step{orvik::ID_RESOLUTION_FULL, "orvik-full-resolution-off-tile"},
                             Step{orvik::ID_RESOLUTION_1024, "orvik-1024-resolution-off-tile"}}) {
        SCOPED_TRACE(step.shot);
        ui::RECT before{};
        display->GetClientRect(&before);
        ASSERT_TRUE(programtest::ChooseMenuCommand(frame, step.command)) << "View > Resolution offers no such size";
        ASSERT_TRUE(win::PumpWaitFor(
            [&] {
                ui::RECT now{};
                display->GetClientRect(&now);
                return now.right != before.right || now.bottom != before.bottom;
            },
            kWaitMs))
            << "the display kept its size";
        // Live tiles go on changing; the switched-off one must show again
        // without any news from the recorder.
        EXPECT_TRUE(win::PumpWaitFor(offTileShown, 5000)) << "the switched-off tile shows no placeholder or name";
        // The cameras with pictures go on showing them at the new size.
        const QImage composed = ui::GrabImage(display->GetSafeHwnd());
        const std::vector<int> live = programtest::PictureTiles(frame.GetSiteStore(), session.Scenario());
        EXPECT_FALSE(programtest::GrabOnceTilesChanged(frame, composed, live, kWaitMs).isNull())
            << "live video stopped after the resize";
        EXPECT_TRUE(offTileShown());
        testutil::SaveScreenshot(frame.GetSafeHwnd(), step.shot);
    }
}

// The multi-window shows live video only: the Search button hides it.
TEST(LiveView, TheMultiWindowHidesWhenLiveViewIsLeft) {
    programtest::CProgramSession session;
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    ASSERT_TRUE(session.WaitLoggedOn(0, kWaitMs));
    orvik::CMainFrame& frame = session.Frame();
    ASSERT_TRUE(programtest::ChooseMenuCommand(frame, orvik::ID_TOOLS_MULTI_WINDOW))
        << "Tools offers no Multiple Window";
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
