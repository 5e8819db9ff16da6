// The ATM/POS page against the simulated recorder through the TK client:
// the condition that "851" carries, the channels of the request, pages,
// the Detail box, playing a record and the backup worker in backup playback.
#include <cstring>
#include <mutex>

#include <QCoreApplication>
#include <QScrollBar>
#include <QTableWidget>
#include <QWidget>

#include "orvik/core/bsw_requests.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/tests/search_test_env.h"
#include "platform/win/byte_order.h"
#include "testing/support/scoped_env.h"

using namespace orvik;

namespace {

constexpr uint32_t kNoon = 1710072000;  // 2024-03-10 12:00 UTC

using paneltest::At;

// Texts a minute apart from noon on channels 0..3 in turn; pages of two.
tk_recorder::TkScenario Texts(int count) {
    // Text i lies i minutes after noon on channel i % 4 and reads SALE i+1. Texts(8) thus gives
    // channels 0 to 3 twice over four pages, and Texts(0) an empty list that a test fills itself.
    auto s = nettest::Scenario();
    s.searchPageSize = 2;
    for (int i = 0; i < count; ++i)
        s.atmPos.push_back({kNoon + 60u * uint32_t(i), 0, uint32_t(i % 4), "SALE " + std::to_string(i + 1)});
    return s;
}

// A search bench that opens on the ATM/POS page with a range around the test texts, plus short
// names for what the tests do there. Level 3 is the default, and one test also runs at level 1.
struct AtmBench : paneltest::SearchBench {
    explicit AtmBench(tk_recorder::TkScenario s, int level = 3) : SearchBench(std::move(s), level, 5) {}
    bool Open() {
        if (!SearchBench::Open()) return false;
        Enter(4);
        // The range starts an hour before the first text, which is why the condition test expects
        // kNoon - 3600 as the start of the request.
        AtmPos().GetDateRange().SetRange(At(11, 0), At(23, 59));
        return true;
    }
    CTabAtmposDlgEx& Page() { return AtmPos(); }
    void Search() { Click(Page(), IDC_ATMPOS_SEARCH); }
    // Waits for the row count and for the end of the search together. The count alone would not do
    // where one search follows another with as many rows, as in the condition cases, which all
    // show two.
    bool Shows(int rows) {
        return Until([&] { return Page().GetShownRows() == rows && Page().GetUiState() != ATMPOS_STATE_SEARCHING; });
    }
    QString Cell(int column, int row) { return Page().GetList().GetCellText(column, row); }
    // Selecting a row from code is followed by the list's click message, sent straight to the
    // page. SendMessage returns after the page has handled it, so the tests can check the effects
    // on the next line.
    void ClickRow(int row) {
        Page().GetList().SelectionSet(row);
        Page().SendMessage(WM_GRID_LIST_CLICK, 0, 0);
    }
};

// Runs one search per row and compares what the recorder received with the last four columns. The
// recorder does not filter: both SALE texts come back even when TOTAL is asked for, so the request
// is what is tested, not the matches.
TEST(AtmPosPage, TheConditionFollowsTheItemValueComparisonAndConjunction) {
    testutil::ScopedTz utc("UTC");
    // The inputs compare and conjunction are list positions. They reach the request only when a
    // value is given: the row with the item alone picks 3 and 1 but expects 0 and 0. Text without
    // digits still counts as a value and goes out as 0.0, and " 7,5" is read up to the comma,
    // giving 7.0.
    const struct {
        const char* item;
        const char* value;
        int compare, conjunction;
        uint16_t kind, comparison, combination;
        double number;
    } cases[] = {
        {"TOTAL", "12.5", 3, 1, ATMPOS_KIND_ITEM_AND_VALUE, 3, 1, 12.5},
        {"", "12.5", 3, 1, ATMPOS_KIND_VALUE, 3, 1, 12.5},
        {" TOTAL ", "", 3, 1, ATMPOS_KIND_ITEM, 0, 0, 0.0},
        {"", "", 0, 0, ATMPOS_KIND_ALL, 0, 0, 0.0},
        {"", "no digits", 4, 0, ATMPOS_KIND_VALUE, 4, 0, 0.0},
        {"", " 7,5", 2, 0, ATMPOS_KIND_VALUE, 2, 0, 7.0},  // a comma is no decimal point
    };
    AtmBench b(Texts(2));
    ASSERT_TRUE(b.Open());
    // Counts the requests checked so far. Each case waits for one more than that and then reads
    // the newest, so a repeated request from an earlier case cannot be taken for its own.
    size_t asked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + "|" + c.value);
        b.Page().GetItemEdit().SetWindowText(c.item);
        b.Page().GetValueEdit().SetWindowText(c.value);
        b.Page().GetCompareList().SetCurSel(c.compare);
        b.Page().GetConjunctionList().SetCurSel(c.conjunction);
        b.Search();
        ASSERT_TRUE(b.Until([&] { return b.recorder.ReceivedAtmPosQueries().size() == asked + 1; }));
        const tk_recorder::TkAtmPosQuery q = b.recorder.ReceivedAtmPosQueries()[asked++];
        EXPECT_EQ(q.kind, c.kind);
        tagAtmPosCondition got{};
        // The condition is copied out of the received bytes into a structure of its own, which
        // leaves no question of alignment.
        std::memcpy(&got, q.condition, sizeof got);
        EXPECT_EQ(got.wComparison, c.comparison);
        EXPECT_EQ(got.wCombination, c.combination);
        // Exact comparison is sound here, since 12.5, 7 and 0 all have exact binary forms.
        EXPECT_EQ(got.dValue, c.number);
        EXPECT_EQ(got.dwItemText, 0u);  // no address of ours reaches the recorder
        // The item goes out trimmed: " TOTAL " in the box arrives as "TOTAL".
        EXPECT_EQ(q.itemText, std::string(c.item).find("TOTAL") != std::string::npos ? "TOTAL" : "");
        EXPECT_EQ(q.from, int64_t(kNoon - 3600));
        EXPECT_EQ(b.Page().GetSearchKind(), c.kind);
        // The reply has to be in before the next case changes the boxes and searches again.
        ASSERT_TRUE(b.Shows(2));
    }
    // A value without a comparison is refused.
    b.Page().GetValueEdit().SetWindowText("3");
    // Position -1 leaves nothing selected in the list. The value 3 is still there, so the page has
    // something to compare but no way to compare it: it shows a box and sends nothing.
    b.Page().GetCompareList().SetCurSel(-1);
    b.Search();
    ASSERT_EQ(b.boxes.boxes.size(), 1u);
    EXPECT_EQ(b.boxes.boxes[0].text, "Select a compare!!!");
    EXPECT_EQ(b.recorder.ReceivedAtmPosQueries().size(), asked);
}

// Channel 1 is made covert and the same eight texts are paged at both levels. Level 3 sees all of
// them, while level 1 sees those of channels 0, 2 and 3, so its pages break at other times.
TEST(AtmPosPage, PagesAskForTheChosenChannelsWithoutCovertOnesBelowLevelThree) {
    testutil::ScopedTz utc("UTC");
    for (int level : {1, 3}) {
        SCOPED_TRACE(level);
        AtmBench b(Texts(8), level);
        ASSERT_TRUE(b.Open());
        b.store.GetTileMap().SetTileState(1, TILE_STATE_COVERT);
        b.Click(b.Page(), IDC_ATMPOS_NEXT);  // before any page: nothing
        b.Search();
        // 0xF has bits 0 to 3 for the four channels; 0xD is the same without bit 1, the covert
        // channel.
        const uint32_t all = level == 3 ? 0xFu : 0xDu;
        ASSERT_EQ(b.recorder.ReceivedAtmPosQueries().size(), 1u);
        EXPECT_EQ(b.recorder.ReceivedAtmPosQueries()[0].channelMask, all);
        ASSERT_TRUE(b.Shows(2));
        EXPECT_EQ(b.Cell(2, 0), "2024-03-10 12:00:00");
        // Channels are shown counted from 1. The second text seen is on channel 1 at level 3,
        // shown as 2, but on channel 2 at level 1, shown as 3.
        EXPECT_EQ(b.Cell(1, 1), level == 3 ? "2" : "3");
        const struct {
            ui::UINT button;
            const char* code;
            int page;
            const char* first;
        } steps[] = {{IDC_ATMPOS_NEXT, "852", 2, "2024-03-10 12:02:00"},
                     {IDC_ATMPOS_PREV, "853", 1, "2024-03-10 12:00:00"}};
        for (const auto& step : steps) {
            b.Click(b.Page(), step.button);
            ASSERT_TRUE(b.Until([&] { return b.Page().GetPageNumber() == step.page && b.Page().GetShownRows() == 2; }));
            ASSERT_EQ(b.Got(step.code).size(), 1u);
            // The page requests carry the mask in their first four bytes, low byte first, and it
            // must be the mask of the search itself.
            EXPECT_EQ(win::LoadLE32(b.Got(step.code)[0].body.data()), all);
            // Level 1 is left with the texts of minutes 0, 2, 3, 4, 6 and 7. In pages of two the
            // second page then starts at 12:03, where level 3 starts it at 12:02.
            EXPECT_EQ(b.Cell(2, 0),
                      level == 3 ? step.first : (step.page == 2 ? "2024-03-10 12:03:00" : "2024-03-10 12:00:00"));
        }
        b.Click(b.Page(), IDC_ATMPOS_PREV);  // page 1: nothing
        EXPECT_EQ(b.Got("853").size(), 1u);
        // One channel: its bit alone.
        b.Page().GetChannelList().ChooseItem(3);
        // List entry 3 stands for channel 2, so the mask is 1 << 2 = 0x4. It is the same at both
        // levels, so the covert channel does not shift the entries.
        EXPECT_EQ(b.Page().GetChannelMask(), 0x4u);
        // Choosing another channel also empties the list, as the rows shown belonged to the
        // earlier choice.
        EXPECT_EQ(b.Page().GetShownRows(), 0);
    }
}

TEST(AtmPosPage, ALineBreakShowsAsSpacesAndTheTooltipKeepsTheLines) {
    testutil::ScopedTz utc("UTC");
    auto s = Texts(0);
    s.atmPos = {{kNoon, 0, 2, "TOTAL 12.50\r\nCARD VISA"}, {kNoon + 60, 0, 1, "CASH"}};
    AtmBench b(s);
    ASSERT_TRUE(b.Open());
    b.Search();
    ASSERT_TRUE(b.Shows(2));
    b.ClickRow(0);
    // The carriage return and the line feed become one space each, hence two spaces between the
    // parts.
    EXPECT_EQ(b.Page().GetDetailEdit().GetWindowText(), "TOTAL 12.50  CARD VISA");
    const QStringList lines = b.Page().GetDetailEdit().GetWidget()->toolTip().split("\r\n");
    EXPECT_EQ(lines, (QStringList{"TOTAL 12.50 ", "CARD VISA"}));
    // The text is on channel 2, so tile 2 is selected, the position is set to the text's own time
    // and that channel is played.
    for (const char* call :
         {"SelectTile 2 0 0", "SetPlayPosition 2024-03-10 12:00:00 1", "SelectPlayChannel 2", "DoPlayCommand 7 0 0"})
        EXPECT_TRUE(b.host.Called(call)) << call;
    // The number of calls so far is the base line: a second click on the same row must add none.
    const size_t calls = b.host.Calls().size();
    b.ClickRow(0);  // the row the Detail box shows: nothing
    EXPECT_EQ(b.host.Calls().size(), calls);
    b.ClickRow(1);
    EXPECT_EQ(b.Page().GetDetailEdit().GetWindowText(), "CASH");
}

TEST(AtmPosPage, RepliesThatMakeNoSense) {
    testutil::ScopedTz utc("UTC");
    auto s = Texts(0);
    // The recorder stays silent on 851, so the replies that reach the page are the ones this test
    // makes.
    s.ignore.insert("851");
    AtmBench b(s);
    ASSERT_TRUE(b.Open());
    CTabAtmposDlgEx& page = b.Page();
    // A negative count: no data.
    paneltest::WhenReady([&] { return b.Got("851").size() == 1; },
                         [&] { b.recorder.RunCommand("send 854 0xFFFFFFFF", nullptr); });
    // The reply was arranged beforehand because the click waits for it. The state is checked right
    // after the click, without an Until.
    b.Search();
    EXPECT_EQ(page.GetUiState(), ATMPOS_STATE_FINISHED);
    EXPECT_EQ(b.ShownResults(), std::vector<std::string>{"6 1"});
    // A text without its NUL and a channel above 23.
    tagAtmPosRecord record{kNoon, 0, 40, 0, {}};
    // Filling the whole array leaves no terminator in it. The page has to stop by itself, and
    // shows 127 characters.
    std::memset(record.szText, 'A', sizeof record.szText);
    paneltest::WhenReady([&] { return b.Got("851").size() == 2; },
                         [&] { b.router.OnAtmPosSearchReply({record}, 1, 0); });
    b.Search();
    ASSERT_TRUE(b.Shows(1));
    // The channel is not checked against a limit for display: 40 is simply shown as 41.
    EXPECT_EQ(b.Cell(1, 0), "41");
    EXPECT_EQ(b.Cell(3, 0), QString(127, 'A'));
    b.ClickRow(0);
    EXPECT_EQ(page.GetDetailEdit().GetWindowText(), QString(127, 'A'));
    // The click still fills the Detail box, but a channel this high starts no playback.
    EXPECT_FALSE(b.host.Called("DoPlayCommand"));
    // After a cancel a reply changes nothing.
    page.CancelSearch();
    b.router.OnAtmPosSearchReply({record, record}, 2, 0);
    // The count is still that of the one-record reply before, not the two records of the late one.
    EXPECT_EQ(page.GetRecordCount(), 1u);
}

// The host's search kind names the current page, and that page keeps its range when a date is set.
// The other one moves to the 20th and takes the whole day, so its end hour goes from 2 to 23.
TEST(EventAndAtmPosPages, SetSearchDateLeavesTheCurrentSearchPageAlone) {
    for (int kind : {SEARCH_KIND_EVENT, SEARCH_KIND_ATMPOS}) {
        SCOPED_TRACE(kind);
        paneltest::SearchBench b;
        ASSERT_TRUE(b.Open());
        b.Event().GetDateRange().SetRange(At(1, 0), At(2, 0));
        b.AtmPos().GetDateRange().SetRange(At(1, 0), At(2, 0));
        b.host.searchKind = kind;
        win::SYSTEMTIME day = At(0, 0);
        day.wDay = 20;
        b.Event().SetSearchDate(day);
        b.AtmPos().SetSearchDate(day);
        EXPECT_EQ(b.Event().GetDateRange().Start().wDay, kind == SEARCH_KIND_EVENT ? 10 : 20);
        EXPECT_EQ(b.AtmPos().GetDateRange().Start().wDay, kind == SEARCH_KIND_ATMPOS ? 10 : 20);
        EXPECT_EQ(b.AtmPos().GetDateRange().End().wHour, kind == SEARCH_KIND_ATMPOS ? 2 : 23);
    }
}

// Runs the same steps on the event page and the ATM/POS page. An event on the 10th and a text on
// the 15th let either page show that its calendar marks days of both sorts.
TEST(EventAndAtmPosPages, ACalendarButtonShowsTheMonthsRecordedDaysAndAPickedDaySetsTheStart) {
    testutil::ScopedTz utc("UTC");
    for (int pageNumber : {1, 4}) {
        SCOPED_TRACE(pageNumber);
        auto s = nettest::Scenario();
        s.events = {{kNoon, 0, 0, 1}};                   // 10 March
        s.atmPos = {{kNoon + 5 * 86400, 0, 1, "SALE"}};  // 15 March
        paneltest::SearchBench b(s);
        ASSERT_TRUE(b.Open());
        b.Enter(pageNumber);
        // The cast gives both branches one type; two unrelated page classes could not meet in one
        // conditional expression.
        ui::CWnd& page = pageNumber == 1 ? static_cast<ui::CWnd&>(b.Event()) : b.AtmPos();
        CSearchDateRange& range = pageNumber == 1 ? b.Event().GetDateRange() : b.AtmPos().GetDateRange();
        const DateRangeIds& ids = pageNumber == 1 ? kEventDateRangeIds : kAtmPosDateRangeIds;
        win::SYSTEMTIME start = At(1, 0), end = At(2, 0);
        // The 20th has no recording, so it must stay unmarked although it is the day in the range,
        // and a change to the 15th cannot be missed.
        start.wDay = end.wDay = 20;
        range.SetRange(start, end);
        // The calendar runs modally and asks for its month as it opens; once
        // the days are in, 15 March is clicked. Cells are 24 x 17.9 pixels
        // from (5, 42); 1 March 2024 is a Friday.
        tagMonthInfo shown{};
        // Plays the user while the calendar is open. It returns IDCANCEL, so the new start day
        // comes from the click on the cell and not from the way the dialog closes.
        b.boxes.onDialog = [&](ui::CDialog& dialog) {
            b.Until([&] { return range.GetCalendar().GetMonthInfo().day[10] != 0; });
            shown = range.GetCalendar().GetMonthInfo();
            // Column 5 is Friday and row 2 holds the 10th to the 16th, so the point (137, 87)
            // falls near the middle of the cell of the 15th.
            dialog.SendMessage(ui::WM_LBUTTONDOWN, 0, ui::MAKELPARAM(5 + 24 * 5 + 12, 42 + 2 * 18 + 9));
            return ui::IDCANCEL;
        };
        b.Click(page, ids.startCalendar);
        EXPECT_EQ(b.boxes.dialogs, std::vector<ui::UINT>{CCalendar::IDD});
        const auto asked = b.Got("321");
        ASSERT_FALSE(asked.empty());
        int year = 0, month = 0, day = 0;
        int64_t first = 0;
        ASSERT_TRUE(tk_recorder::ReadSystemTime(asked[0].body.data(), &year, &month, &day, &first));
        EXPECT_EQ(year * 100 + month, 202403);
        EXPECT_TRUE(shown.day[10] && shown.day[15]) << shown.day[10] << shown.day[15];
        EXPECT_FALSE(shown.day[20]);
        ASSERT_TRUE(b.Until([&] { return range.Start().wDay == 15; }));
        EXPECT_EQ(range.Start().wHour, 1);  // the time of day stays
    }
}

TEST(EventAndAtmPosPages, ResultColumnsFillTheListWithoutAHorizontalScrollBar) {
    for (int pageNumber : {1, 2, 4}) {
        SCOPED_TRACE(pageNumber);
        paneltest::SearchBench b;
        ASSERT_TRUE(b.Open());
        b.Enter(pageNumber);
        CExtGridList& list = pageNumber == 1   ? b.Event().GetList()
                             : pageNumber == 2 ? b.Bookmark().GetList()
                                               : b.AtmPos().GetList();
        // Lets pending layout and resize events run first, as the widths are not settled before
        // that.
        QCoreApplication::processEvents();
        QTableWidget* table = list.GetTable();
        ASSERT_TRUE(table->isVisible());
        int columns = 0;
        for (int c = 0; c < table->columnCount(); ++c) columns += table->columnWidth(c);
        // Equality is wanted in both directions: a smaller sum would leave a gap at the right, a
        // larger one would bring up the scroll bar.
        EXPECT_EQ(columns, table->viewport()->width());
        EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    }
}

TEST(AtmPosPage, InBackupPlaybackTheBackupWorkerIsAskedWithTheConditionAndFillsThePage) {
    testutil::ScopedTz utc("UTC");
    AtmBench b(Texts(0));
    ASSERT_TRUE(b.Open());
    CTabAtmposDlgEx& page = b.Page();
    // Holds copies, because the request and what it points to belong to the message handler's call
    // and are read here after it has ended.
    struct Asked {
        std::string command;
        uint16_t kind;
        uint32_t mask;
        tagAtmPosCondition condition;
    };
    // The handler runs on the worker's thread and the checks on the test's, so both take this lock
    // around asked.
    std::mutex lock;
    std::vector<Asked> asked;
    const ui::HWND pageWindow = page.GetSafeHwnd();
    paneltest::BackupWorkerStandIn worker([&](const win::MSG& msg) {
        if (msg.message != WM_BSW_GET_ATMPOS) return;
        // The handler owns the request from here on. r refers into it, so posted has to stay alive
        // until the last field has been copied.
        const auto posted = TakeBswAtmPosRequest(msg.wParam);
        const tagBswAtmPosRequest& r = posted->request;
        Asked a{r.pszCommand, r.wSearchKind, r.dwChannelMask, {}};
        std::memcpy(&a.condition, r.pCondition, sizeof a.condition);
        {
            std::lock_guard<std::mutex> g(lock);
            asked.push_back(a);
        }
        // The old page goes before the new records are appended, otherwise the second request
        // would leave four rows instead of two.
        page.FreeRecords();
        for (uint32_t i = 0; i < 2; ++i) {
            tagAtmPosRecord record{kNoon + 60 * i, 0, i, 0, {}};
            std::strcpy(record.szText, "TOTAL 12.50");
            page.AppendRecord(record);
        }
        // Posted rather than sent, so the worker does not stand waiting for the GUI thread, which
        // is itself waiting for SetReplyDone. The records are complete before either signal is
        // given.
        win::PostMessage(pageWindow, WM_TAB_SEARCH_NEXT, 0, 0);
        page.SetReplyDone();
    });
    b.host.backupWorkerThread = worker.Id();
    b.host.mainMode = MAIN_MODE_BACKUP;
    page.GetItemEdit().SetWindowText("TOTAL");
    page.GetValueEdit().SetWindowText("12.5");
    page.GetCompareList().SetCurSel(3);
    page.GetConjunctionList().SetCurSel(1);
    b.Search();
    ASSERT_TRUE(b.Shows(2));
    b.Click(page, IDC_ATMPOS_NEXT);
    // Both answers hold the same two rows, so the page number is what tells that the second has
    // arrived.
    ASSERT_TRUE(b.Until([&] { return page.GetUiState() != ATMPOS_STATE_SEARCHING && page.GetPageNumber() == 2; }));
    std::lock_guard<std::mutex> g(lock);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].command, "851");
    EXPECT_EQ(asked[0].kind, ATMPOS_KIND_ITEM_AND_VALUE);
    EXPECT_EQ(asked[0].mask, 0xFu);
    EXPECT_EQ(asked[0].condition.wComparison, 3);
    EXPECT_EQ(asked[0].condition.dValue, 12.5);
    EXPECT_EQ(asked[0].condition.dwItemText, 0u);
    // The next page: its own command, the search's mask, kind and condition.
    EXPECT_EQ(asked[1].command, "852");
    EXPECT_EQ(asked[1].mask, 0xFu);
    EXPECT_EQ(asked[1].kind, asked[0].kind);
    // Compares the whole structure byte by byte, which also covers the fields not checked one by
    // one above.
    EXPECT_EQ(std::memcmp(&asked[1].condition, &asked[0].condition, sizeof(tagAtmPosCondition)), 0);
    EXPECT_TRUE(b.Got("851").empty());
    EXPECT_TRUE(b.Got("852").empty());
}

}  // namespace
