// Search mode with all sixteen tiles playing: with the pane's "All" box
// ticked (as search mode opens), Play plays every camera of the demo recorder at once; every tile
// with a picture shows the recording changing and the pane's time runs on.
// (How fast it runs is the probe's test and the benchmark's, on a clock of
// their own; this one does not time anything.)
#include <gtest/gtest.h>

#include <QImage>

#include "libs/playback/control_pane_wnd.h"
#include "orvik/program/tests/live_tiles.h"
#include "orvik/program/tests/search_mode.h"
#include "orvik/program/tests/user_input.h"
#include "platform/ui/grab.h"
#include "platform/win/byte_order.h"

using namespace orvik;

namespace {

using programtest::kWaitMs;
using programtest::LocalToday;
using programtest::SearchMode;

TEST_F(SearchMode, AllSixteenTilesPlayTogetherAndThePaneTimeRunsOn) {
    using P = playback::CControlPaneWnd;
    ASSERT_TRUE(win::PumpWaitFor([&] { return Tile(0).hasData != 0; }, kWaitMs)) << "no day table";
    // Search mode opens on the site's sixteen tiles.
    ASSERT_EQ(frame->GetSiteStore().GetTileMap().GetSplitCount(), 16);
    ASSERT_EQ(frame->GetSiteStore().GetTileMap().GetPage(), 1);
    // "All" is ticked as search mode opens.
    ASSERT_EQ(pane->IsDlgButtonChecked(P::IDC_SELECT_ALL), 1u);
    PickOnTimeTable(9, 0);
    session->Recorder().ClearReceived();
    const QImage before = ui::GrabImage(frame->GetDisplayWnd()->GetSafeHwnd());
    const std::string timeOfDay = PaneTime();
    ASSERT_TRUE(programtest::ClickControl(*pane, P::IDC_PLAY));
    ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() == 4; }, kWaitMs));

    // Every camera of the site is asked for with each step.
    ASSERT_TRUE(win::PumpWaitFor([&] { return !session->Recorder().ReceivedWithCode("343").empty(); }, kWaitMs));
    const auto steps = session->Recorder().ReceivedWithCode("343");
    ASSERT_GE(steps.front().body.size(), 20u);
    EXPECT_EQ(win::LoadLE32(steps.front().body.data() + 16) & 0xFFFF, 0xFFFFu);

    // Each tile with a picture shows the recording, and goes on changing.
    const std::vector<int> tiles = programtest::PictureTiles(frame->GetSiteStore(), session->Scenario());
    ASSERT_EQ(tiles.size(), 14u);  // sixteen cameras less the switched-off and the covert one
    int unchanged = -1;
    const QImage playing = programtest::GrabOnceTilesChanged(*frame, before, tiles, kWaitMs, &unchanged);
    ASSERT_FALSE(playing.isNull()) << "tile " << unchanged << " showed no recording";
    EXPECT_FALSE(programtest::GrabOnceTilesChanged(*frame, playing, tiles, kWaitMs, &unchanged).isNull())
        << "tile " << unchanged << " stopped changing";

    // The pane's time follows what plays (before, it showed the time of day).
    auto played = [&](const char* from) {
        return PaneTime() != timeOfDay && PaneTime() >= from && PaneTime() < "09:10:00";
    };
    EXPECT_TRUE(win::PumpWaitFor([&] { return played("09:00:02"); }, kWaitMs)) << PaneTime();
    const std::string first = PaneTime();
    Shot("orvik-search-play-all");
    EXPECT_TRUE(win::PumpWaitFor([&] { return played("09:00:08") && PaneTime() > first; }, kWaitMs))
        << first << " then " << PaneTime();
    Shot("orvik-search-play-all-later");
    ASSERT_TRUE(programtest::ClickControl(*pane, P::IDC_STOP));
    EXPECT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() == 0; }, kWaitMs));
}

}  // namespace
