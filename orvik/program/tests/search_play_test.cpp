// Search mode of the program against the demo's simulated recorder: the
// pane shows the chosen camera, its calendar and the recorded minutes of the
// day, and the pane's play buttons play the recording in the tiles with the
// pane's date and time following what plays.
#include <gtest/gtest.h>

#include <QDir>

#include <cstdio>
#include <ctime>
#include <memory>

#include "libs/playback/control_pane_wnd.h"
#include "orvik/core/site_info.h"
#include "orvik/program/tests/log_page.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/program/tests/recorded_day.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/panels/protect_dlg.h"
#include "orvik/panels/tab_atmpos_dlg.h"
#include "orvik/panels/tab_bookmark_dlg.h"
#include "orvik/panels/tab_event_dlg.h"
#include "orvik/panels/tab_log_dlg.h"
#include "orvik/panels/tab_smart_dlg.h"
#include "orvik/ui/child_view.h"
#include "libs/playback/playback.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/main_menu_bar.h"
#include "platform/ui/grab.h"
#include "platform/win/byte_order.h"
#include "platform/win/pump_wait.h"

using namespace orvik;
using programtest::LocalDay;
using programtest::LocalToday;
using programtest::MoveRecordedDay;

namespace {

constexpr win::DWORD kWaitMs = 30000;

// The pane's window (the library exports only its window, so its controls
// are read by their numbers).
ui::CWnd* Pane(orvik::CMainFrame& frame) { return ui::CWnd::FromHandle(frame.GetPaneWindow()); }

// A search page's range set to the whole of a day.
void WholeDay(CSearchDateRange& range, int daysBack = 0) {
    win::SYSTEMTIME end = LocalDay(daysBack, 23, 59);
    end.wSecond = 59;
    range.SetRange(LocalDay(daysBack, 0, 0), end);
}

// The program in search mode with the demo recorder connected and its
// first camera chosen.
struct SearchMode : ::testing::Test {
    std::unique_ptr<programtest::CProgramSession> session;
    orvik::CMainFrame* frame = nullptr;
    ui::CWnd* pane = nullptr;

    virtual void AdjustScenario(tk_recorder::TkScenario& s) { MoveRecordedDay(s, 0); }

    void SetUp() override {
        programtest::SessionOptions options;
        options.adjustScenario = [this](tk_recorder::TkScenario& s) { AdjustScenario(s); };
        session = std::make_unique<programtest::CProgramSession>(options);
        std::string error;
        ASSERT_TRUE(session->Start(&error)) << error;
        frame = &session->Frame();
        orvik::CSiteInfo& store = frame->GetSiteStore();
        ASSERT_TRUE(win::PumpWaitFor([&] { return store.GetConnectState(0) != 0 && store.GetTileMap().GetKeyFrameSeen(0); },
                                     kWaitMs));
        ASSERT_TRUE(win::PumpWaitFor(
            [&] {
                frame->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ID_MODE_SEARCH, 0), 0);
                return frame->GetScreenMode() == SCREEN_PLAYBACK;
            },
            kWaitMs));
        pane = Pane(*frame);
        ASSERT_NE(pane, nullptr);
        // The user picks the site's first camera in the search tree.
        orvik::CDVRTree* tree = frame->GetSearchTree();
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(win::PumpWaitFor([&] { return tree->FindCameraItem(0, 0) != nullptr; }, kWaitMs));
        tree->SelectItem(tree->FindCameraItem(0, 0));
    }

    const CHANNEL_PLAY_INFO& Tile(int tile) { return session->App().GetTileTable()->channel[tile]; }
    void Click(int id) { pane->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(id, ui::BN_CLICKED), 0); }
    // The pane's time as its boxes show it, "HH:MM:SS".
    std::string PaneTime() {
        using P = playback::CControlPaneWnd;
        return (pane->GetDlgItemText(P::IDC_HOUR) + ":" + pane->GetDlgItemText(P::IDC_MINUTE) + ":" +
                pane->GetDlgItemText(P::IDC_SECOND))
            .toStdString();
    }
    CTabDlg& Panel() { return *frame->GetView()->GetTabDlg(); }
    // Switches the search container to a page once the page takes input.
    void EnterPage(int index) {
        CTabPage* tab = Panel().m_wndTabSearch.PageGet(index);
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(win::PumpWaitFor([&] { return tab->IsWindowEnabled() != 0; }, kWaitMs));
        Panel().m_wndTabSearch.ClickTab(index);
    }
    void Shot(const char* name) {
        if (const char* shots = std::getenv("ZR_SCREENSHOT_DIR"))
            ui::Grab(frame->GetSafeHwnd(), QDir(QString::fromLocal8Bit(shots)).filePath(name));
    }
    // The engine plays and the pane shows a time in [from, to).
    void ExpectPlaying(const std::string& from, const std::string& to) {
        EXPECT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() != 0; }, kWaitMs));
        EXPECT_TRUE(win::PumpWaitFor([&] { return PaneTime() >= from && PaneTime() < to; }, kWaitMs)) << PaneTime();
    }
    // A result row clicked as the user does.
    static void ClickRow(ui::CWnd& page, CExtGridList& list, int row) {
        list.SelectionSet(row);
        page.SendMessage(WM_GRID_LIST_CLICK, 0, 0);
    }
    static void Press(ui::CWnd& page, int id) {
        page.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(static_cast<ui::WORD>(id), ui::BN_CLICKED), 0);
    }
    // What the pane tells the view when the user puts the time-table cursor
    // on a minute.
    void PickOnTimeTable(const win::SYSTEMTIME& at) {
        static win::SYSTEMTIME posted;
        posted = at;
        frame->GetView()->SendMessage(WM_PANE_SET_TIME, reinterpret_cast<win::WPARAM>(&posted), 0);
    }
};

TEST_F(SearchMode, TheChosenCameraShowsItsRecordedMinutesAndDays) {
    EXPECT_TRUE(win::PumpWaitFor([&] { return Tile(0).hasData != 0; }, kWaitMs)) << "no day table";
    EXPECT_NE(pane->GetDlgItemText(playback::CControlPaneWnd::IDC_CAMERA_LABEL), "No Camera");
    // The demo records around the clock but for twenty minutes at noon (UTC;
    // the test runs in UTC+1 in winter).
    const CHANNEL_PLAY_INFO& t = Tile(0);
    EXPECT_NE(t.minuteFlags[9 * 60], 0);
    win::PumpWaitFor([] { return false; }, 300);  // the pane repainted
    Shot("orvik-search.png");

    // The pane's calendar asks for the month: today is a recorded day.
    const win::SYSTEMTIME today = LocalToday(0, 0);
    frame->GetView()->SendMessage(WM_PANE_MONTH_REQUEST, today.wYear, today.wMonth);
    tagMonthInfo month{};
    EXPECT_TRUE(win::PumpWaitFor(
        [&] {
            session->App().GetParamBlock(&month);
            return month.day[today.wDay] != 0;  // word d is day d
        },
        kWaitMs));
}

// Play from a picked minute: the tiles show the recording and the pane's
// time runs on from there; pause holds it, a step moves it on, reverse
// play runs it back, stop ends the playback.
TEST_F(SearchMode, ThePaneButtonsPlayTheRecording) {
    ASSERT_TRUE(win::PumpWaitFor([&] { return Tile(0).hasData != 0; }, kWaitMs)) << "no day table";
    PickOnTimeTable(LocalToday(9, 0));
    session->Recorder().ClearReceived();
    Click(playback::CControlPaneWnd::IDC_PLAY);
    EXPECT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() != 0; }, kWaitMs));
    EXPECT_TRUE(win::PumpWaitFor([&] { return PaneTime() > "09:00:02" && PaneTime() < "09:10:00"; }, kWaitMs))
        << PaneTime();
    std::string codes;
    for (const auto& r : session->Recorder().Received()) codes += r.code + " ";
    EXPECT_NE(codes.find("33"), std::string::npos) << codes;
    Shot("orvik-search-play.png");

    Click(playback::CControlPaneWnd::IDC_PAUSE);
    win::PumpWaitFor([] { return false; }, 1500);
    const std::string paused = PaneTime();
    win::PumpWaitFor([] { return false; }, 1500);
    EXPECT_EQ(PaneTime(), paused);

    // Steps forward show later pictures (ten a second); reverse play runs
    // back from there.
    for (int step = 0; step < 30 && PaneTime() == paused; ++step) {
        Click(playback::CControlPaneWnd::IDC_NEXT);
        win::PumpWaitFor([&] { return PaneTime() > paused; }, 1000);
    }
    EXPECT_GT(PaneTime(), paused);
    const std::string stepped = PaneTime();
    Click(playback::CControlPaneWnd::IDC_BACK);
    EXPECT_TRUE(win::PumpWaitFor([&] { return PaneTime() < stepped && PaneTime() > "08:50:00"; }, kWaitMs))
        << PaneTime();

    Click(playback::CControlPaneWnd::IDC_STOP);
    EXPECT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() == 0; }, kWaitMs));
}

// The event search asks the recorder for the day's events, lists them as
// soon as the answer came (well within the search's time-out), and a row
// plays its moment.
TEST_F(SearchMode, TheEventSearchListsTheDaysEventsAndPlaysOne) {
    EnterPage(1);
    auto* page = dynamic_cast<CTabEventDlgEx*>(Panel().GetEventTab());
    ASSERT_NE(page, nullptr);
    WholeDay(page->GetDateRange());
    Press(*page, IDC_EVENT_SEARCH);
    // The page's own wait is 10 s or more: an answer shown earlier ended it.
    ASSERT_TRUE(win::PumpWaitFor(
        [&] { return page->GetShownRows() > 0 && page->GetUiState() != EVENT_STATE_SEARCHING; }, 8000));
    EXPECT_EQ(page->GetShownRows(), 7);  // the demo's seven events
    EXPECT_EQ(page->GetList().GetCellText(2, 0), "Sensor");
    Shot("orvik-search-event.png");

    // The first row (08:05 UTC, 09:05 here) plays.
    ClickRow(*page, page->GetList(), 0);
    ExpectPlaying("09:05:00", "09:15:00");
}

// The bookmark page lists the recorder's bookmarks and plays one.
TEST_F(SearchMode, TheBookmarkPageListsTheBookmarksAndPlaysOne) {
    EnterPage(2);
    auto* page = dynamic_cast<CTabBookMarkDlg*>(Panel().GetBookmarkTab());
    ASSERT_NE(page, nullptr);
    Press(*page, IDC_BOOKMARK_SEARCH);
    ASSERT_TRUE(win::PumpWaitFor([&] { return page->GetList().RowCountGet() == 3; }, 8000));
    Shot("orvik-search-bookmark.png");
    // The 09:00 UTC bookmark of camera 1 (10:00 here).
    int row = -1;
    for (int r = 0; r < 3; ++r)
        if (page->GetList().GetCellText(1, r).endsWith("10:00:00")) row = r;
    ASSERT_GE(row, 0);
    ClickRow(*page, page->GetList(), row);
    ExpectPlaying("10:00:00", "10:10:00");
}

// The demo recorder has a text input: its ATM/POS page is on, lists the
// day's transactions and plays one.
TEST_F(SearchMode, TheAtmPosPageListsTheDaysTextsAndPlaysOne) {
    EnterPage(4);
    auto* page = dynamic_cast<CTabAtmposDlgEx*>(Panel().GetAtmposTab());
    ASSERT_NE(page, nullptr);
    WholeDay(page->GetDateRange());
    Press(*page, IDC_ATMPOS_SEARCH);
    ASSERT_TRUE(win::PumpWaitFor(
        [&] { return page->GetShownRows() > 0 && page->GetUiState() != ATMPOS_STATE_SEARCHING; }, 8000));
    EXPECT_EQ(page->GetShownRows(), 5);
    Shot("orvik-search-atmpos.png");
    // The first sale, 09:20 UTC on channel 1 (10:20 here).
    ClickRow(*page, page->GetList(), 0);
    ExpectPlaying("10:20:00", "10:30:00");
}

// The smart search over the whole picture finds the demo's motion moments
// and a hit plays.
TEST_F(SearchMode, TheSmartSearchFindsTheMotionMomentsAndPlaysOne) {
    EnterPage(3);
    auto* page = dynamic_cast<CTabSmartDlgEx*>(Panel().GetSmartTab());
    ASSERT_NE(page, nullptr);
    WholeDay(page->GetDateRange());
    frame->SelectWholeSmartArea(1);
    page->EnterAreaEditState();
    Press(*page, IDC_SMART_SEARCH);
    ASSERT_TRUE(win::PumpWaitFor(
        [&] { return !page->IsRunning() && page->GetUiState() == SMART_STATE_READY && !page->GetHits().empty(); },
        kWaitMs));
    EXPECT_EQ(page->GetHits().size(), 5u);
    Shot("orvik-search-smart.png");
    // The first hit, 08:10 UTC (09:10 here).
    ClickRow(*page, page->GetList(), 0);
    ExpectPlaying("09:09:00", "09:20:00");
}

// An event of yesterday played from the event list: the view's day is the
// played one, so the periodic day request asks for yesterday, not today.
struct YesterdaySearchMode : SearchMode {
    void AdjustScenario(tk_recorder::TkScenario& s) override { MoveRecordedDay(s, 1); }
};

TEST_F(YesterdaySearchMode, ThePeriodicDayRequestAsksForTheDayBeingPlayed) {
    EnterPage(1);
    auto* page = dynamic_cast<CTabEventDlgEx*>(Panel().GetEventTab());
    ASSERT_NE(page, nullptr);
    WholeDay(page->GetDateRange(), 1);
    Press(*page, IDC_EVENT_SEARCH);
    ASSERT_TRUE(win::PumpWaitFor(
        [&] { return page->GetShownRows() == 7 && page->GetUiState() != EVENT_STATE_SEARCHING; }, 8000));
    ClickRow(*page, page->GetList(), 0);
    ASSERT_TRUE(win::PumpWaitFor([&] { return PaneTime() >= "09:05:00" && PaneTime() < "09:15:00"; }, kWaitMs))
        << PaneTime();
    // The pane's date follows the picture shown.
    const std::string yesterday = [] {
        const win::SYSTEMTIME d = LocalDay(1, 0, 0);
        char text[16];
        std::snprintf(text, sizeof text, "%04d - %02d - %02d", d.wYear, d.wMonth, d.wDay);
        return std::string(text);
    }();
    EXPECT_TRUE(win::PumpWaitFor(
        [&] { return pane->GetDlgItemText(playback::CControlPaneWnd::IDC_DATE).toStdString() == yesterday; }, kWaitMs))
        << pane->GetDlgItemText(playback::CControlPaneWnd::IDC_DATE).toStdString();

    session->Recorder().ClearReceived();
    frame->GetView()->SendMessage(ui::WM_TIMER, CChildView::TIMER_DAY_TABLE, 0);
    ASSERT_TRUE(session->Recorder().WaitForReceived("327", 1, 10000));
    // The request carries the UTC form of the played day's local midnight.
    const win::SYSTEMTIME day = LocalDay(1, 0, 0);
    struct tm midnight{};
    midnight.tm_year = day.wYear - 1900;
    midnight.tm_mon = day.wMonth - 1;
    midnight.tm_mday = day.wDay;
    midnight.tm_isdst = -1;
    const time_t at = mktime(&midnight);
    struct tm utc{};
    gmtime_r(&at, &utc);
    const std::vector<uint8_t> body = session->Recorder().ReceivedWithCode("327")[0].body;
    ASSERT_GE(body.size(), 8u);
    EXPECT_EQ(win::LoadLE16(body.data() + 6), utc.tm_mday);
    EXPECT_EQ(win::LoadLE16(body.data() + 2), utc.tm_mon + 1);
}

// A limited user with the search right may protect: the protect dialog
// marks a span of the played day on the recorder.
struct LimitedUserSearchMode : SearchMode {
    void AdjustScenario(tk_recorder::TkScenario& s) override {
        MoveRecordedDay(s, 0);
        std::string error;
        s.accounts.clear();
        EXPECT_TRUE(tk_recorder::ApplySetting(s, "user", "admin:demo1234:limited:11111:0xFFFF", &error)) << error;
    }
};

TEST_F(LimitedUserSearchMode, TheProtectDialogMarksASpanOfThePlayedDay) {
    ASSERT_TRUE(win::PumpWaitFor([&] { return Tile(0).hasData != 0; }, kWaitMs)) << "no day table";
    PickOnTimeTable(LocalToday(9, 0));
    Click(playback::CControlPaneWnd::IDC_PLAY);
    ASSERT_TRUE(win::PumpWaitFor([&] { return PaneTime() > "09:00:02" && PaneTime() < "09:10:00"; }, kWaitMs));
    Click(playback::CControlPaneWnd::IDC_PAUSE);
    // Paused on a recorded picture: the playback mark (JPEG saving, print,
    // protect) is on.
    ASSERT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() == 1 && frame->GetPlaybackActive() != 0; }, kWaitMs))
        << frame->GetEngineState() << " " << frame->GetPlaybackActive();
    session->AnswerOtherDialogs([](ui::CDialog& d) {
        if (d.GetTemplateId() != CProtectDlg::IDD) return ui::IDCANCEL;
        auto& protect = static_cast<CProtectDlg&>(d);
        protect.GetEndField().ChooseDuration(10 * 3600.0 / 86400.0);   // 10:00
        protect.GetStartField().ChooseDuration(9 * 3600.0 / 86400.0);  // 09:00
        d.SendMessage(ui::WM_COMMAND, CProtectDlg::IDC_PROTECT_OK, 0);
        return d.HasEnded() ? d.GetEndCode() : ui::IDCANCEL;
    });
    session->Recorder().ClearReceived();
    frame->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ID_TOOLS_PROTECT, 0), 0);
    EXPECT_TRUE(session->Recorder().WaitForReceived("785", 1, 10000));
}

// The log page of live mode asks the recorder for the day's log and lists
// what it answers; the page's wait ends on the answer.
TEST(LiveMode, TheLogPageListsTheRecordersLog) {
    programtest::SessionOptions options;
    options.adjustScenario = [](tk_recorder::TkScenario& s) { MoveRecordedDay(s, 0); };
    programtest::CProgramSession session(options);
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    EXPECT_NE(programtest::SearchTodaysLog(session, 8000), nullptr);
    orvik::CMainFrame& frame = session.Frame();
    if (const char* shots = std::getenv("ZR_SCREENSHOT_DIR"))
        ui::Grab(frame.GetSafeHwnd(), QDir(QString::fromLocal8Bit(shots)).filePath("orvik-live-log.png"));
}

}  // namespace
