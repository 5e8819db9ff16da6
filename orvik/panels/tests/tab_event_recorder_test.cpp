// The event search page against the simulated recorder through the TK
// client: the request, the pages and their numbers, the end of the range,
// playing a row, the model kinds, covert cameras, green rows, replies
// that make no sense and the backup worker in backup playback.
#include <mutex>

#include "orvik/core/bsw_requests.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/dst_row_colour.h"
#include "orvik/panels/tests/search_test_env.h"
#include "platform/win/byte_order.h"
#include "testing/support/scoped_env.h"

using namespace orvik;

namespace {

constexpr uint32_t kNoon = 1710072000;  // 2024-03-10 12:00 UTC

using paneltest::At;

// Events a minute apart from noon on channels 0, 1, 2, 3, 0, ... , motion
// and sensor in turn; pages of two.
tk_recorder::TkScenario Events(int count, bool little = true) {
    auto s = nettest::Scenario();
    // Sets the byte order of the simulated recorder's records, so one test can run against both
    // kinds.
    s.byteOrder = little ? tk_recorder::ByteOrder::Little : tk_recorder::ByteOrder::Big;
    // With pages of two, five events make pages of 2, 2 and 1 rows.
    s.searchPageSize = 2;
    // Event 1 is 12:01 on channel 1 with type 1 (sensor), and event 4 is 12:04 on channel 0 again
    // with type 2 (motion).
    for (int i = 0; i < count; ++i)
        s.events.push_back({kNoon + 60u * uint32_t(i), 0, uint32_t(i % 4), uint32_t(2 - i % 2)});
    return s;
}

// Adds the event page's buttons and cells to the shared bench. The defaults, level 3 and model 5,
// are those under which covert cameras stay visible and the end date can be set freely.
struct EventBench : paneltest::SearchBench {
    explicit EventBench(tk_recorder::TkScenario s, int level = 3, int model = 5)
        : SearchBench(std::move(s), level, model) {}
    // Hides the base Open and calls it first, then goes to page 1 and sets a range from 11:00 to
    // 23:59:59, which contains all the noon events.
    bool Open() {
        if (!SearchBench::Open()) return false;
        Enter(1);
        Event().GetDateRange().SetRange(At(11, 0), At(23, 59, 59));
        return true;
    }
    void Search() { Click(Event(), IDC_EVENT_SEARCH); }
    void Next() { Click(Event(), IDC_EVENT_NEXT); }
    void Prev() { Click(Event(), IDC_EVENT_PREV); }
    // Waits until the page shows `rows` rows and is no longer searching.
    bool Shows(int rows) {
        // Both conditions are needed: the row count may already match from the page before, and
        // the state alone says nothing about what was filled in.
        return Until([&] { return Event().GetShownRows() == rows && Event().GetUiState() != EVENT_STATE_SEARCHING; });
    }
    QString Cell(int column, int row) { return Event().GetList().GetCellText(column, row); }
    // The click message carries no row, so the selection has to be set before it is sent; the page
    // takes the row from there.
    void ClickRow(int row) {
        Event().GetList().SelectionSet(row);
        Event().SendMessage(WM_GRID_LIST_CLICK, 0, 0);
    }
};

TEST(EventPage, SearchSendsTheStartChannelAndTypeAndPagesCarryTheirNumbers) {
    // In UTC the local range, the hour in the request and the times in the cells all agree with
    // the constants, whatever zone the machine uses.
    testutil::ScopedTz utc("UTC");
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "little-endian records" : "big-endian records");
        EventBench b(Events(5, little));
        ASSERT_TRUE(b.Open());
        b.Event().GetChannelList().SetCurSel(0);  // all channels
        b.Event().GetTypeList().SetCurSel(0);     // all events
        b.Search();
        ASSERT_TRUE(b.Shows(2));
        const auto asked = b.Got("721");
        ASSERT_EQ(asked.size(), 1u);
        ASSERT_EQ(asked[0].body.size(), 24u);                    // the start, the channel and the type: no end
        // The request is read as little-endian in both rounds: the recorder's byte order affects
        // the records it returns, not the words the page sends.
        EXPECT_EQ(win::LoadLE16(asked[0].body.data() + 6), 11);  // hour of the start, UTC
        // The channel follows the 16 bytes of the start, and all bits set asks for all channels;
        // the type takes the last four bytes.
        EXPECT_EQ(win::LoadLE32(asked[0].body.data() + 16), 0xFFFFFFFFu);
        EXPECT_EQ(win::LoadLE32(asked[0].body.data() + 20), EVENT_REQUEST_ALL);
        // Column 0 is the running number, counted from 1, so the second row shows "2".
        EXPECT_EQ(b.Cell(0, 1), "2");
        EXPECT_EQ(b.Cell(1, 1), "2");  // channel 1, shown from 1
        EXPECT_EQ(b.Cell(2, 0), "Motion");
        EXPECT_EQ(b.Cell(2, 1), "Sensor");
        EXPECT_EQ(b.Cell(3, 1), "2024-03-10 12:01:00");
        EXPECT_EQ(b.Event().GetPageField().GetWindowText(), "1");

        // Pages: two, one, then an empty reply past the last, and back.
        const struct {
            bool next;
            int rows;
            int page;
            const char* firstTime;
        } steps[] = {{true, 2, 2, "2024-03-10 12:02:00"},
                     {true, 1, 3, "2024-03-10 12:04:00"},
                     {true, 1, 3, "2024-03-10 12:04:00"},   // empty: the number and the rows stay
                     {false, 1, 3, "2024-03-10 12:04:00"},  // back from past the end: the number stays
                     {false, 2, 2, "2024-03-10 12:02:00"}};
        // The "723" counter begins at 1, so the wait below subtracts it again: after the first
        // Next it is 2 and one request is expected.
        size_t sent723 = 1, sent724 = 0;
        for (const auto& step : steps) {
            step.next ? b.Next() : b.Prev();
            step.next ? ++sent723 : ++sent724;
            // The request is awaited before the rows because steps three and four leave the rows
            // and the number as they were; Shows alone could pass before anything was sent.
            ASSERT_TRUE(b.Until(
                [&] { return b.Got(step.next ? "723" : "724").size() == (step.next ? sent723 - 1 : sent724); }));
            ASSERT_TRUE(b.Shows(step.rows));
            EXPECT_EQ(b.Event().GetPageNumber(), step.page);
            EXPECT_EQ(b.Event().GetPageField().GetWindowText(), QString::number(step.page));
            EXPECT_EQ(b.Cell(3, 0), step.firstTime);
        }
        // Five steps produce one result text, from the third step, which asked for a page past the
        // last.
        EXPECT_EQ(b.ShownResults(), std::vector<std::string>{"6 1"});  // the empty page
        b.Click(b.Event(), IDC_EVENT_PREV);                            // page 1 again
        ASSERT_TRUE(b.Until([&] { return b.Event().GetPageNumber() == 1; }));
        b.Prev();  // page 1: nothing
        // Two "724" requests came from the steps and one from the click above; the Prev on page 1
        // must not add a fourth.
        EXPECT_EQ(b.Got("724").size(), 3u);
    }
}

TEST(EventPage, RecordsPastTheEndEndTheSearch) {
    testutil::ScopedTz utc("UTC");
    const struct {
        const char* name;
        win::SYSTEMTIME end;
        int rows;
    } cases[] = {
        {"the second record lies past the end", At(12, 0, 30), 1},
        {"the first record lies past the end", At(11, 59), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventBench b(Events(3));
        ASSERT_TRUE(b.Open());
        // Replaces the wide range from Open. With events at 12:00, 12:01 and 12:02, an end of
        // 12:00:30 keeps one row and an end of 11:59 keeps none.
        b.Event().GetDateRange().SetRange(At(11, 0), c.end);
        b.Search();
        ASSERT_TRUE(b.Until([&] { return b.Event().GetUiState() != EVENT_STATE_SEARCHING; }));
        ASSERT_TRUE(b.Shows(c.rows));
        // Without a single row the text is due as soon as the search ends; with one row it only
        // comes after Next below.
        if (c.rows == 0) {
            EXPECT_EQ(b.ShownResults(), std::vector<std::string>{"6 1"});
        }
        EXPECT_EQ(b.Event().GetResultCount(), size_t(c.rows));
        b.Next();  // no further page is asked for
        EXPECT_TRUE(b.Got("723").empty());
        // The "no data" text: of the next page past the end, or of the empty reply.
        EXPECT_TRUE(b.Until([&] { return !b.ShownResults().empty(); }));
        // Exactly one text in both cases: where the search itself already showed it, Next must not
        // show it again.
        EXPECT_EQ(b.ShownResults(), std::vector<std::string>{"6 1"});
        EXPECT_EQ(b.Event().GetPageNumber(), 1);
    }
}

TEST(EventAndAtmPosPages, AStartNotBeforeTheEndShowsTheMessageAndSendsNothing) {
    for (int page : {1, 4}) {
        SCOPED_TRACE(page);
        // The plain bench is used because EventBench::Open goes to the event page, while this test
        // also needs page 4.
        paneltest::SearchBench b(Events(2));
        ASSERT_TRUE(b.Open());
        b.Enter(page);
        CSearchDateRange& range = page == 1 ? b.Event().GetDateRange() : b.AtmPos().GetDateRange();
        // Equal times are the boundary: a start must lie strictly before the end, so a range of no
        // length is refused as well.
        range.SetRange(At(12, 0), At(12, 0));
        // The two pages have different types, and the cast to the common base gives the
        // conditional one type to yield.
        b.Click(page == 1 ? static_cast<ui::CWnd&>(b.Event()) : b.AtmPos(),
                page == 1 ? ui::UINT{IDC_EVENT_SEARCH} : ui::UINT{IDC_ATMPOS_SEARCH});
        ASSERT_EQ(b.boxes.boxes.size(), 1u);
        EXPECT_EQ(b.boxes.boxes[0].text, "The start time must be earlier than the end time.");
        EXPECT_TRUE(b.Got("721").empty());
        EXPECT_TRUE(b.Got("851").empty());
    }
}

TEST(EventPage, AClickedRowPlaysOnceAndAnotherRowPlaysAgain) {
    testutil::ScopedTz utc("UTC");
    EventBench b(Events(2));
    ASSERT_TRUE(b.Open());
    b.Search();
    ASSERT_TRUE(b.Shows(2));
    auto plays = [&] {
        int n = 0;
        // Adds 1 for each entry that begins with the command, since the comparison converts to 0
        // or 1.
        for (const std::string& c : b.host.Calls()) n += c.rfind("DoPlayCommand 7 0 0", 0) == 0;
        return n;
    };
    b.ClickRow(1);
    // The same row again must not start a second playback, so the count below stays at 1.
    b.ClickRow(1);
    EXPECT_EQ(plays(), 1);
    // Row 1 is the event at 12:01 on channel 1, and the position, the channel and the time in
    // seconds all have to come from that row.
    EXPECT_TRUE(b.host.Called("SetPlayPosition 2024-03-10 12:01:00 1"));
    EXPECT_TRUE(b.host.Called("SelectPlayChannel 1"));
    EXPECT_TRUE(b.host.Called("SetPlayCurrentTime " + std::to_string(kNoon + 60)));
    b.ClickRow(0);
    EXPECT_EQ(plays(), 2);
    EXPECT_TRUE(b.host.Called("StopEngine 0"));  // the first play stopped before the second
    // The play time now follows row 0, 12:00, and no longer the 12:01 of the row before.
    EXPECT_EQ(b.Event().GetPlayTime().wMinute, 0);
}

TEST(EventPage, ModelKindsZeroAndOneMoveTheEndWithTheStart) {
    const struct {
        int model;
        int kind;
        // True for kinds 0 and 1, where the user cannot set the end; false for kind 2, where the
        // end is independent.
        bool endFollows;
    } cases[] = {{2, 1, true}, {12, 0, true}, {5, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // No events are needed, as this test only works on the date fields and sends no search.
        EventBench b(Events(0), 3, c.model);
        ASSERT_TRUE(b.Open());
        CTabEventDlgEx& page = b.Event();
        EXPECT_EQ(page.GetModelKind(), c.kind);
        EXPECT_EQ(page.GetDateRange().EndDateField().IsReadOnly(), c.endFollows);
        EXPECT_EQ(page.GetDateRange().EndCalendarButton().IsWindowEnabled(), !c.endFollows);
        page.GetDateRange().SetRange(At(8, 30), At(20, 0, 0, 12));
        // Choosing the 14th changes the day and keeps 08:30. For kinds 0 and 1 the end jumps to
        // the 14th at 23:59:59; for kind 2 it stays on the 12th at 20:00, even though that now
        // lies before the start.
        ASSERT_TRUE(page.GetDateRange().StartDateField().ChooseTime(At(8, 30, 0, 14)));
        EXPECT_EQ(page.GetDateRange().Start().wDay, 14);
        EXPECT_EQ(page.GetDateRange().Start().wHour, 8);
        const win::SYSTEMTIME end = page.GetDateRange().End();
        win::SYSTEMTIME shown{};
        // The field is read as well as the stored end, because the range could be right while the
        // control still showed 20:00.
        page.GetDateRange().EndTimeField().GetTime(&shown);
        if (c.endFollows) {
            EXPECT_EQ(std::vector<int>({end.wDay, end.wHour, end.wMinute, end.wSecond}),
                      std::vector<int>({14, 23, 59, 59}));
            EXPECT_EQ(shown.wHour, 23);
        } else {
            EXPECT_EQ(std::vector<int>({end.wDay, end.wHour}), std::vector<int>({12, 20}));
        }
    }
}

TEST(EventPage, AllChannelSearchesHideCovertCamerasBelowLevelThree) {
    testutil::ScopedTz utc("UTC");
    for (int level : {1, 3}) {
        SCOPED_TRACE(level);
        EventBench b(Events(4), level);
        ASSERT_TRUE(b.Open());
        // The first page holds the events of channels 0 and 1. At level 1 the row of channel 1 is
        // dropped, leaving one row; at level 3 both remain.
        b.store.GetTileMap().SetTileState(1, TILE_STATE_COVERT);
        b.Search();
        const int rows = level == 3 ? 2 : 1;
        ASSERT_TRUE(b.Shows(rows));
        // Looks at the last row shown: channel 1 appears as "2" at level 3, and at level 1 channel
        // 0 appears as "1".
        EXPECT_EQ(b.Cell(1, rows - 1), level == 3 ? "2" : "1");
        if (level == 1) {
            // The covert camera alone: no search at all.
            b.Event().GetChannelList().SetCurSel(2);
            b.Search();
            // Still the one request of the first search. Entry 0 of the list is all channels, so
            // entry 2 chosen above is channel 1, the covert one.
            EXPECT_EQ(b.Got("721").size(), 1u);
            EXPECT_EQ(b.Event().GetUiState(), EVENT_STATE_RESTORED);
        }
    }
}

TEST(EventPage, RowsOfTheRepeatedHourAreGreenOnBothChangeDays) {
    // The zone must be one with summer time, since the colour depends on an hour that occurs
    // twice; UTC has none.
    testutil::ScopedTz berlin("Europe/Berlin");
    auto s = nettest::Scenario();
    // Large enough to bring all four events in one reply, so rows 0 to 3 match the list below.
    s.searchPageSize = 20;
    // 2024-03-31 01:30 CET and 03:30 CEST; 2024-10-27 02:30 CEST and CET.
    for (uint32_t t : {1711845000u, 1711848600u, 1729989000u, 1729992600u}) s.events.push_back({t, 0, 0, 2});
    EventBench b(s, 3, 5);
    ASSERT_TRUE(b.Open());
    // Zeroed fields make the range start at midnight on 31 March; it runs to 23:00 on 27 October
    // and so spans both clock changes.
    win::SYSTEMTIME from{}, to{};
    from.wYear = to.wYear = 2024;
    from.wMonth = 3;
    from.wDay = 31;
    to.wMonth = 10;
    to.wDay = 27;
    to.wHour = 23;
    b.Event().GetDateRange().SetRange(from, to);
    b.Search();
    ASSERT_TRUE(b.Shows(4));
    // Only the second 02:30 in October is green. The first pass through that hour is not, and in
    // March an hour is skipped, so nothing repeats.
    const bool green[] = {false, false, false, true};
    for (int row = 0; row < 4; ++row) {
        CExtGridCell* cell = b.Event().GetList().GridCellGet(3, row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->TextColorGet(GRID_CELL_STATE_NORMAL) == DST_CHANGE_ROW_COLOUR, green[row])
            << b.Cell(3, row).toStdString();
    }
    EXPECT_EQ(b.Cell(3, 2), "2024-10-27 02:30:00");
    // The two rows are an hour apart but read the same, which leaves the colour as the only way to
    // tell them apart.
    EXPECT_EQ(b.Cell(3, 3), "2024-10-27 02:30:00");
}

TEST(EventPage, ResultCodesAndRepliesThatMakeNoSense) {
    testutil::ScopedTz utc("UTC");
    auto s = Events(0);
    s.ignore.insert("721");  // the test answers in its place
    EventBench b(s);
    ASSERT_TRUE(b.Open());
    CTabEventDlgEx& page = b.Event();

    // A negative count ends the search with the "no data" text.
    paneltest::WhenReady([&] { return b.Got("721").size() == 1; },
                         [&] { b.recorder.RunCommand("send 722 0xFFFFFFFF", nullptr); });
    // The reply is arranged before this call, because the state is checked straight after it
    // without waiting. 0xFFFFFFFF read as a signed count is -1.
    b.Search();
    EXPECT_EQ(page.GetUiState(), EVENT_STATE_FINISHED);
    EXPECT_EQ(b.ShownResults(), std::vector<std::string>{"6 1"});

    // A result code gives the controls back and the view shows the code;
    // the user then cancels the wait.
    paneltest::WhenReady([&] { return b.Got("721").size() == 2; },
                         [&] { b.recorder.RunCommand("search-result 972 3", nullptr); });
    paneltest::WhenReady([&] { return page.GetUiState() == EVENT_STATE_FINISHED; },
                         [&] { b.Click(page, IDC_EVENT_CANCEL); });
    b.Search();
    ASSERT_TRUE(b.Until([&] { return b.ShownResults().size() == 2; }));
    // The code sent by the recorder, 3, comes through as the first number of the shown result.
    EXPECT_EQ(b.ShownResults().back(), "3 1");

    // A channel above 23 is shown and not played; a type without text shows none.
    paneltest::WhenReady([&] { return b.Got("721").size() == 3; },
                         [&] {
                             // The reply is handed to the router directly, which allows records
                             // with odd values: channel 30 in the first row and type 7 in the
                             // second.
                             b.router.OnEventSearchReply({{kNoon, 0, 30, 2}, {kNoon + 60, 0, 0, 7}}, 0, 1, 0);
                         });
    b.Search();
    ASSERT_TRUE(b.Shows(2));
    EXPECT_EQ(b.Cell(1, 0), "31");
    EXPECT_EQ(b.Cell(2, 1), "");
    b.ClickRow(0);
    // The prefix has no arguments, so no play command of any kind may have been sent for channel
    // 30, although its row can be selected.
    EXPECT_FALSE(b.host.Called("DoPlayCommand"));

    // Replies after a cancel change nothing.
    page.CancelSearch();
    // A reply with a row and then an empty one are both tried: the first could replace the list,
    // the second could add a "no data" text.
    b.router.OnEventSearchReply({{kNoon, 0, 1, 2}}, 0, 1, 0);
    b.router.OnEventSearchReply({}, 0, 0, 1);
    EXPECT_EQ(page.GetResultCount(), 2u);
    EXPECT_EQ(b.Cell(1, 0), "31");
    EXPECT_EQ(b.ShownResults().size(), 2u);
}

TEST(EventPage, InBackupPlaybackTheBackupWorkerIsAskedAndFillsThePage) {
    testutil::ScopedTz utc("UTC");
    EventBench b(Events(0));
    ASSERT_TRUE(b.Open());
    CTabEventDlgEx& page = b.Event();
    struct Asked {
        uint32_t kind;
        // Kept as a string copy, because the posted request is released when the handler ends
        // while these records are read later.
        std::string command;
        int32_t channel;
        uint32_t type, from, to;
    };
    // The handler runs on the worker's thread and the checks run on the test's, so the list of
    // requests is shared and needs the lock.
    std::mutex lock;
    std::vector<Asked> asked;
    // Fetched here once, so that the handler only has to post to these windows.
    const ui::HWND pageWindow = page.GetSafeHwnd(), view = b.host.GetViewWindow();
    paneltest::BackupWorkerStandIn worker([&](const win::MSG& msg) {
        if (msg.message != WM_BSW_GET_EVENT_LOG) return;
        const auto posted = TakeBswEventRequest(msg.wParam);
        const tagBswEventRequest& r = posted->request;
        {
            // Held just for the append and released before the page is touched, so the test thread
            // is not kept waiting by the filling.
            std::lock_guard<std::mutex> g(lock);
            // A search request may carry no command; a null pointer becomes an empty string, as
            // std::string must not be built from null.
            asked.push_back({r.dwKind, r.pszCommand ? r.pszCommand : "", r.nChannel, r.dwEventType, r.dwFrom, r.dwTo});
        }
        if (r.dwKind == BSW_EVENT_SEARCH) {
            // The old rows go first and the new ones are all in place before the message is
            // posted, so the page finds three rows when it handles it.
            page.ClearResultList();
            for (uint32_t i = 0; i < 3; ++i) page.AppendResult({kNoon + 60 * i, 0, i, 2});
            win::PostMessage(pageWindow, WM_TAB_SEARCH_NEXT, 0, 0);
            page.SetReplied();
        } else {
            // Nothing further in the store: the search ends, the wait runs out.
            page.FinishSearch();
            // The same pair, 6 and 1, that the recorder tests see as the "no data" text.
            win::PostMessage(view, WM_SHOW_RESULT, 6, 1);
            page.Timeout() = 0;
        }
    });
    // The worker's thread and the backup mode have to be in place before the search, because they
    // decide that the request goes there and not to the recorder.
    b.host.backupWorkerThread = worker.Id();
    b.host.mainMode = MAIN_MODE_BACKUP;
    page.GetTypeList().ChooseItem(1);  // motion
    b.Search();
    ASSERT_TRUE(b.Shows(3));
    EXPECT_EQ(b.Cell(3, 2), "2024-03-10 12:02:00");
    b.Next();
    ASSERT_TRUE(b.Until([&] { return page.GetUiState() != EVENT_STATE_SEARCHING; }));
    // Held to the end of the test while the records are read.
    std::lock_guard<std::mutex> g(lock);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, uint32_t{BSW_EVENT_SEARCH});
    EXPECT_EQ(asked[0].channel, -1);
    EXPECT_EQ(asked[0].type, 2u);
    EXPECT_EQ(asked[0].from, kNoon - 3600);
    // The range set by Open: 11:00 is an hour before noon, and 23:59:59 is twelve hours after noon
    // less one second.
    EXPECT_EQ(asked[0].to, kNoon + 12 * 3600 - 1);
    // The page request keeps the search's words.
    EXPECT_EQ(asked[1].kind, uint32_t{BSW_EVENT_COMMAND});
    EXPECT_EQ(asked[1].command, "723");
    EXPECT_EQ(asked[1].from, asked[0].from);
    // Next found nothing further, so the number stays at 1 and the three rows of the search stay
    // in the list.
    EXPECT_EQ(page.GetPageNumber(), 1);
    EXPECT_EQ(page.GetShownRows(), 3);
    // Nothing went to the recorder.
    EXPECT_TRUE(b.Got("721").empty());
    EXPECT_TRUE(b.Got("723").empty());
}

}  // namespace
