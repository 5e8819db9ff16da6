#pragma once
// Search mode of the real program against the demo's simulated recorder:
// the recorded day moved to the day the test runs on, search ranges of a
// whole local day, the pane on that day, and a fixture with the program in
// search mode, the demo recorder connected and its first camera chosen.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "common/controls/calendar.h"
#include "common/controls/grid_list.h"
#include "libs/playback/control_pane_wnd.h"
#include "orvik/core/site_info.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/program/tests/search_steps.h"
#include "orvik/program/tests/user_input.h"
#include "orvik/panels/search_date_range.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/dvr_tree.h"
#include "platform/win/pump_wait.h"

namespace programtest {

using namespace orvik;

inline constexpr win::DWORD kWaitMs = kSearchWaitMs;

// The local date the helpers below count from: taken when a test moves the
// demo's recorder to its day, so that a test that runs over midnight keeps
// the one day it recorded (and plays a day that has become yesterday).
inline win::SYSTEMTIME& TestDate() {
    static win::SYSTEMTIME date = LocalSystemTime(std::time(nullptr));
    return date;
}

// The calendar date `days` days after a date (before, when negative), as
// whole calendar days whatever the summer time does.
inline win::SYSTEMTIME DateAfter(const win::SYSTEMTIME& date, int days) {
    struct tm day {};
    day.tm_year = date.wYear - 1900;
    day.tm_mon = date.wMonth - 1;
    day.tm_mday = date.wDay + days;
    const time_t midnightUtc = timegm(&day);
    gmtime_r(&midnightUtc, &day);
    return SystemTimeOf(day);
}

// The demo's recorder with its recorded day, and every scripted record,
// moved to the local date of today, `daysBack` days before. Today's date
// becomes the tests' date (TestDate).
inline void MoveRecordedDay(tk_recorder::TkScenario& s, int daysBack) {
    TestDate() = LocalSystemTime(std::time(nullptr));
    const win::SYSTEMTIME date = DateAfter(TestDate(), -daysBack);
    struct tm midnight {};
    midnight.tm_year = date.wYear - 1900;
    midnight.tm_mon = date.wMonth - 1;
    midnight.tm_mday = date.wDay;
    const int64_t day = static_cast<int64_t>(timegm(&midnight));
    const auto shift = static_cast<uint32_t>(day - s.recordDate);  // modulo 2^32
    s.recordDate = day;
    for (auto& e : s.events) e.time += shift;
    for (auto& b : s.bookmarks) b.time += shift;
    for (auto& p : s.protectedRanges) p.start += shift, p.end += shift;
    for (auto& t : s.atmPos) t.time += shift;
    for (uint32_t& h : s.smartHits) h += shift;
}

// A time of the tests' date, `daysBack` days before.
inline win::SYSTEMTIME LocalDay(int daysBack, int hour, int minute) {
    win::SYSTEMTIME t = DateAfter(TestDate(), -daysBack);
    t.wHour = static_cast<win::WORD>(hour);
    t.wMinute = static_cast<win::WORD>(minute);
    t.wSecond = 0;
    return t;
}

inline win::SYSTEMTIME LocalToday(int hour, int minute) { return LocalDay(0, hour, minute); }

// The local time of a moment given in UTC (as the demo's scripted records
// are) on the tests' date, `daysBack` days before: what the program shows
// for it in winter and in summer alike.
inline win::SYSTEMTIME LocalOfUtc(int hour, int minute, int second = 0, int daysBack = 0) {
    const win::SYSTEMTIME date = DateAfter(TestDate(), -daysBack);
    struct tm utc {};
    utc.tm_year = date.wYear - 1900;
    utc.tm_mon = date.wMonth - 1;
    utc.tm_mday = date.wDay;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    return LocalSystemTime(timegm(&utc));
}
inline std::string LocalClockOfUtc(int hour, int minute, int second = 0, int daysBack = 0) {
    return ClockText(LocalOfUtc(hour, minute, second, daysBack));
}

// A search page's range set to the whole of a day.
inline void WholeDay(CSearchDateRange& range, int daysBack = 0) {
    win::SYSTEMTIME end = LocalDay(daysBack, 23, 59);
    end.wSecond = 59;
    range.SetRange(LocalDay(daysBack, 0, 0), end);
}

// The pane's date as its box shows it.
inline std::string PaneDate(ui::CWnd& pane) {
    return pane.GetDlgItemText(playback::CControlPaneWnd::IDC_DATE).toStdString();
}
inline std::string PaneDateText(const win::SYSTEMTIME& date) {
    char text[24];
    std::snprintf(text, sizeof text, "%04d - %02d - %02d", date.wYear, date.wMonth, date.wDay);
    return text;
}

// The pane on the tests' date: it opens on the day the program started,
// and when midnight passed since the test recorded its day, the user picks
// that day in the pane's calendar.
inline void ShowTestDateOnPane(CProgramSession& session, ui::CWnd& pane) {
    const win::SYSTEMTIME date = TestDate();
    if (PaneDate(pane) == PaneDateText(date)) return;
    bool marked = false;
    session.AnswerOtherDialogs([&](ui::CDialog& d) {
        if (d.GetTemplateId() != CCalendar::IDD) return int(ui::IDCANCEL);
        return PickDayOnCalendar(static_cast<CCalendar&>(d), date, kWaitMs, &marked);
    });
    Press(pane, playback::CControlPaneWnd::IDC_DATE_BUTTON);
    session.AnswerOtherDialogs(nullptr);
    EXPECT_TRUE(marked) << "the calendar did not mark the recorded day";
    ASSERT_TRUE(win::PumpWaitFor([&] { return PaneDate(pane) == PaneDateText(date); }, kWaitMs)) << PaneDate(pane);
}

// The program in search mode with the demo recorder connected and its
// first camera chosen.
struct SearchMode : ::testing::Test {
    std::unique_ptr<programtest::CProgramSession> session;
    orvik::CMainFrame* frame = nullptr;
    ui::CWnd* pane = nullptr;

    virtual void AdjustScenario(tk_recorder::TkScenario& s) { MoveRecordedDay(s, 0); }

    void SetUp() override {
        StartProgram();
        if (!HasFatalFailure()) EnterSearchMode();
    }

    // The program with the demo recorder connected and showing live video.
    void StartProgram() {
        programtest::SessionOptions options;
        options.adjustScenario = [this](tk_recorder::TkScenario& s) { AdjustScenario(s); };
        session = std::make_unique<programtest::CProgramSession>(options);
        std::string error;
        ASSERT_TRUE(session->Start(&error)) << error;
        frame = &session->Frame();
        orvik::CSiteInfo& store = frame->GetSiteStore();
        ASSERT_TRUE(win::PumpWaitFor(
            [&] { return store.GetConnectState(0) != 0 && store.GetTileMap().GetKeyFrameSeen(0); }, kWaitMs));
    }

    // Search mode with the site's first camera chosen, as the user gets there.
    void EnterSearchMode() {
        ASSERT_NO_FATAL_FAILURE(SwitchToSearchMode(*frame));
        pane = PaneOf(*frame);
        ASSERT_NE(pane, nullptr);
        // The user picks the site's first camera in the search tree.
        orvik::CDVRTree* tree = frame->GetSearchTree();
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(win::PumpWaitFor([&] { return tree->FindCameraItem(0, 0) != nullptr; }, kWaitMs));
        tree->SelectItem(tree->FindCameraItem(0, 0));
        ASSERT_NO_FATAL_FAILURE(ShowTestDateOnPane(*session, *pane));
    }

    const CHANNEL_PLAY_INFO& Tile(int tile) { return session->App().GetTileTable()->channel[tile]; }
    void Click(int id) { Press(*pane, id); }
    std::string PaneTime() { return programtest::PaneTime(*pane); }
    CTabDlg& Panel() { return *frame->GetView()->GetTabDlg(); }
    void EnterPage(int index) { EnterSearchPage(Panel(), index); }
    void Shot(const std::string& name) { programtest::Shot(*frame, name); }
    // The engine plays and the pane shows a time in [from, to).
    void ExpectPlaying(const std::string& from, const std::string& to) {
        EXPECT_TRUE(win::PumpWaitFor([&] { return frame->GetEngineState() != 0; }, kWaitMs));
        EXPECT_TRUE(win::PumpWaitFor([&] { return PaneTime() >= from && PaneTime() < to; }, kWaitMs)) << PaneTime();
    }
    // The user clicks a minute of the pane's time table.
    void PickOnTimeTable(int hour, int minute) { ClickTimeTable(*pane, hour * 60 + minute); }
};

}  // namespace programtest
