// The bookmark and protect page against the simulated recorder through the
// TK client: the two lists, the kinds right 9 offers, protect pages, the
// one-second delete guard and playing a bookmark.
#include "orvik/core/site_info.h"
#include "orvik/panels/tests/search_test_env.h"
#include "platform/win/byte_order.h"
#include "platform/win/clock.h"
#include "testing/support/scoped_env.h"

using namespace orvik;

namespace {

constexpr uint32_t kNoon = 1710072000;  // 2024-03-10 12:00 UTC

// Three bookmarks and five protected ranges of 30 seconds, a minute apart and with the values 1 to
// 5. Only the ranges are paged: in twos they make pages of 2, 2 and 1, while the bookmarks come as
// one list of three.
tk_recorder::TkScenario Lists() {
    auto s = nettest::Scenario();
    s.searchPageSize = 2;
    // The second number is a camera mask, and the page shows its lowest set bit counted from 1:
    // 0x4 gives camera 3, and 0x3 gives camera 1.
    s.bookmarks = {{kNoon, 0x4}, {kNoon + 60, 0}, {kNoon + 120, 0x3}};
    for (uint32_t v = 1; v <= 5; ++v) s.protectedRanges.push_back({kNoon + 60 * v, 0, kNoon + 60 * v + 30, 0, v});
    return s;
}

// Level 4 with the rights byte that right 9 reads, on a model that has it.
struct BookmarkBench : paneltest::SearchBench {
    explicit BookmarkBench(bool right9 = true) : SearchBench(Lists(), 4, 5), m_right9(right9) {}
    bool Open() {
        if (!SearchBench::Open()) return false;
        // Set after the base has opened and before the page is entered, so that the page is
        // entered with the right already decided.
        store.GetSiteInfo(0)->byRights[1] = m_right9 ? 1 : 0;
        Enter(2);
        return true;
    }
    CTabBookMarkDlg& Page() { return Bookmark(); }
    void ChooseKind(int kind) { Page().GetKindList().ChooseItem(kind); }
    bool ShowsRows(int rows) {
        // Rows arrive with the recorder's reply, after the click has been made, so the tests wait
        // for the count rather than read it once.
        return Until([&] { return Page().GetList().RowCountGet() == rows; });
    }
    QString Cell(int column, int row) { return Page().GetList().GetCellText(column, row); }
    void ClickRow(int row) {
        Page().GetList().SelectionSet(row);
        Page().SendMessage(WM_GRID_LIST_CLICK, 0, 0);
    }
    bool m_right9;
};

// Without the right the list holds the bookmarks alone, and searching them stays possible.
TEST(BookmarkPage, ProtectIsOfferedOnlyWithRightNine) {
    for (bool right9 : {true, false}) {
        SCOPED_TRACE(right9);
        BookmarkBench b(right9);
        ASSERT_TRUE(b.Open());
        CExtFComboBox& kinds = b.Page().GetKindList();
        ASSERT_EQ(kinds.GetCount(), right9 ? 2 : 1);
        EXPECT_EQ(kinds.GetLBText(0), "Bookmark");
        if (right9) {
            EXPECT_EQ(kinds.GetLBText(1), "Protect");
        }
        EXPECT_EQ(kinds.GetCurSel(), 0);
        EXPECT_TRUE(b.Page().GetSearchButton().IsWindowEnabled());
    }
}

TEST(BookmarkPage, BookmarksListAndPlayTheirCamera) {
    testutil::ScopedTz utc("UTC");
    BookmarkBench b;
    ASSERT_TRUE(b.Open());
    b.Click(b.Page(), IDC_BOOKMARK_SEARCH);
    ASSERT_TRUE(b.ShowsRows(3));
    EXPECT_EQ(b.Got("771").size(), 1u);
    EXPECT_EQ(b.Cell(0, 0), "   3");
    EXPECT_EQ(b.Cell(0, 1), "   1");  // no camera bit: camera 1
    EXPECT_EQ(b.Cell(0, 2), "   1");
    EXPECT_EQ(b.Cell(1, 1), "2024.03.10  12:01:00");
    // The second row is the bookmark without a camera bit, so the calls below must name tile and
    // channel 0.
    b.ClickRow(1);
    b.ClickRow(1);  // the same row again: nothing
    for (const char* call : {"ClearPlayTable", "SendCameraInfoToPane 0 0", "ApplySplitLayout", "SelectTile 0 0 0",
                             "SetPlayPosition 2024-03-10 12:01:00 1", "SelectPlayChannel 0", "DoPlayCommand 7 0 0"})
        EXPECT_TRUE(b.host.Called(call)) << call;
    int plays = 0;
    // Called answers only yes or no. Counting the equal entries is what shows that the second
    // click did not play again.
    for (const std::string& c : b.host.Calls()) plays += c == "DoPlayCommand 7 0 0";
    EXPECT_EQ(plays, 1);
    // The pane's messages may come in after the click has returned, so the test waits for the date
    // before it counts them.
    ASSERT_TRUE(b.Until([&] { return !b.host.pane.Of(WM_PANE_SET_DATE).empty(); }));
    EXPECT_EQ(b.host.pane.Of(WM_PANE_RESET_PLAY_STATE).size(), 1u);
    EXPECT_EQ(b.host.pane.Of(WM_PANE_SET_DATE).size(), 1u);
}

// Walks forward to the last page and back, checking that number, page field and rows agree, then
// clicks a range while the engine is running.
TEST(BookmarkPage, ProtectPagesMoveWithTheirRequestsAndARangePlaysNothing) {
    testutil::ScopedTz utc("UTC");
    BookmarkBench b;
    ASSERT_TRUE(b.Open());
    b.ChooseKind(BOOKMARK_KIND_PROTECT);
    EXPECT_EQ(b.Page().GetList().HeaderCellGet(0)->TextGet(), "No.");
    b.Click(b.Page(), IDC_BOOKMARK_SEARCH);
    ASSERT_TRUE(b.ShowsRows(2));
    EXPECT_EQ(b.Got("781").size(), 1u);
    EXPECT_EQ(b.Cell(0, 1), "2");
    EXPECT_EQ(b.Cell(1, 0), "2024.03.10  12:01:00 ~ 2024.03.10  12:01:30");
    const struct {
        ui::UINT button;
        const char* code;
        int page;
        const char* first;
    } steps[] = {{IDC_BOOKMARK_NEXT, "783", 2, "2024.03.10  12:03:00 ~ 2024.03.10  12:03:30"},
                 {IDC_BOOKMARK_NEXT, "783", 3, "2024.03.10  12:05:00 ~ 2024.03.10  12:05:30"},
                 {IDC_BOOKMARK_PREV, "784", 2, "2024.03.10  12:03:00 ~ 2024.03.10  12:03:30"},
                 {IDC_BOOKMARK_PREV, "784", 1, "2024.03.10  12:01:00 ~ 2024.03.10  12:01:30"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.code);
        b.Click(b.Page(), step.button);
        // Once the number has changed, the first row is read without a further wait, so the page
        // must change its number and its rows together.
        ASSERT_TRUE(b.Until([&] { return b.Page().GetPageNumber() == step.page; }));
        EXPECT_EQ(b.Page().GetPageField().GetWindowText(), QString::number(step.page));
        EXPECT_EQ(b.Cell(1, 0), step.first);
    }
    b.Click(b.Page(), IDC_BOOKMARK_PREV);  // page 1: nothing
    // The two requests are those of the loop above; the click on page 1 adds none.
    EXPECT_EQ(b.Got("784").size(), 2u);
    // With the engine in this state the click on a range stops playback, yet no new position is
    // set.
    b.host.engineState = 4;
    b.ClickRow(1);
    EXPECT_TRUE(b.host.Called("StopEngine 0"));
    EXPECT_FALSE(b.host.Called("SetPlayPosition"));
}

// Checks the guard at its edges on a clock moved by hand. The delete at 50000 is ignored, the one
// at 51000 is sent, the one at 51999 is ignored and the one at 52000 is sent.
TEST(BookmarkPage, TwoDeletesWithinASecondSendOneRequest) {
    testutil::ScopedTz utc("UTC");
    for (int kind : {BOOKMARK_KIND_BOOKMARKS, BOOKMARK_KIND_PROTECT}) {
        SCOPED_TRACE(kind);
        BookmarkBench b;  // the client stops its network on the real clock
        win::CManualClock clock(50000);
        win::CScopedClock installed(&clock);
        ASSERT_TRUE(b.Open());
        b.ChooseKind(kind);
        b.Click(b.Page(), IDC_BOOKMARK_SEARCH);
        ASSERT_TRUE(b.ShowsRows(kind == BOOKMARK_KIND_PROTECT ? 2 : 3));
        const bool protect = kind == BOOKMARK_KIND_PROTECT;
        const char* code = protect ? "785" : "773";
        // Selects the row anew for each delete, because the recorder's new list may have replaced
        // the rows in between.
        auto deleteRow = [&](int row) {
            b.Page().GetList().SelectionSet(row);
            b.Click(b.Page(), IDC_BOOKMARK_DELETE);
        };
        deleteRow(1);  // within a second of the page's making: ignored
        clock.Advance(1000);
        deleteRow(1);
        // The first request has to arrive before the clock moves on, so that the count of two
        // further down can only come from a later delete.
        ASSERT_TRUE(b.Until([&] { return b.Got(code).size() == 1; }));
        clock.Advance(999);
        deleteRow(0);  // within the second: ignored
        clock.Advance(1);
        deleteRow(0);
        ASSERT_TRUE(b.Until([&] { return b.Got(code).size() == 2; }));
        const auto sent = b.Got(code);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(win::LoadLE32(sent[0].body.data()), 1u);                   // a delete
        if (protect) EXPECT_EQ(win::LoadLE32(sent[0].body.data() + 4), 2u);  // the second range's value
        else EXPECT_EQ(win::LoadLE32(sent[0].body.data() + 8), 1u);          // the second bookmark's index
        // The recorder's new list replaces the shown one, from its first page.
        ASSERT_TRUE(b.Until(
            [&] { return b.Cell(1, 0).startsWith(protect ? "2024.03.10  12:03:00" : "2024.03.10  12:02:00"); }));
        // Ranges 2 and then 1 are gone, which leaves 3, 4 and 5, with two of them on the first
        // page. Of the bookmarks the second and then the first are gone, which leaves the one at
        // 12:02.
        EXPECT_EQ(b.Page().GetList().RowCountGet(), protect ? 2 : 1);
        EXPECT_EQ(b.Page().GetPageNumber(), 1);
    }
}

}  // namespace
