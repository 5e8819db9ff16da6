// The status page while the demo plays live: the program logs on by "Auto
// Connection", the user clicks a tile that shows live video, and the page
// shows that tile's recorder logged on (its user and its disks), not the
// texts of a recorder that is logged out.
#include <gtest/gtest.h>

#include <QTest>

#include <string>
#include <vector>

#include "libs/varrow/varrow.h"
#include "libs/varrow/varrow_dlg.h"
#include "orvik/core/site_info.h"
#include "orvik/program/tests/live_tiles.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/ui/display_wnd.h"
#include "platform/win/pump_wait.h"
#include "testing/support/screenshot.h"

namespace {

constexpr win::DWORD kLiveWaitMs = 60000;
constexpr int kSite = 0;

TEST(LiveStatus, ClickingALiveTileShowsItsRecorderLoggedOnInTheStatusPage) {
    programtest::CProgramSession session;
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    orvik::CMainFrame& frame = session.Frame();
    orvik::CSiteInfo& store = frame.GetSiteStore();
    const std::vector<int> tiles = programtest::PictureTiles(store, session.Scenario());
    ASSERT_FALSE(tiles.empty());
    int still = -1;
    ASSERT_FALSE(programtest::GrabLiveVideo(frame, tiles, kLiveWaitMs, &still).isNull()) << "tile " << still;
    auto* page = static_cast<varrow::CVarrowDlg*>(ui::CWnd::FromHandle(DLL_GetStatusHwnd()));
    ASSERT_NE(page, nullptr) << "no status page in the main window";

    // A click on a live tile.
    const int tile = tiles.front();
    const win::RECT r = store.GetTileMap().GetTileRect(tile);
    QTest::mouseClick(frame.GetDisplayWnd()->GetWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(store.GetTileMap().GetSelectedTile(), tile);
    EXPECT_TRUE(win::PumpWaitFor([&] { return page->IsConnected() && page->BarLength(1) > 0; }, kLiveWaitMs))
        << "the page shows the recorder " << (page->IsConnected() ? "without its disks" : "logged out");
    EXPECT_EQ(store.GetCurrentSite(), kSite);
    // The user the program logged on with names the recorder; the disk rows
    // show their use.
    EXPECT_EQ(page->RecorderName(), std::string("admin"));
    for (int disk : {1, 2}) {
        EXPECT_NE(page->RowText(disk), page->DisconnectText()) << "disk " << disk;
        EXPECT_FALSE(page->RowText(disk).empty()) << "disk " << disk;
    }
    // The clicked tile stays the selected one, and still shows live video.
    EXPECT_EQ(store.GetTileMap().GetSelectedTile(), tile);
    EXPECT_EQ(store.GetConnectState(kSite), 3);
    win::PumpWaitFor([] { return false; }, 300);  // the page repainted
    testutil::SaveScreenshot(frame.GetSafeHwnd(), "orvik-status-live");
    testutil::SaveScreenshot(page->GetSafeHwnd(), "orvik-status-live-page");
    EXPECT_TRUE(session.Close());
}

}  // namespace
