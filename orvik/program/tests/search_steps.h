#pragma once
// What the search and backup tests of the program do as a user does: read
// the playback pane's time and press its buttons, switch to a search page,
// run its search, click a result row, and take screenshots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "common/controls/calendar.h"
#include "libs/playback/control_pane_wnd.h"
#include "orvik/program/tests/user_input.h"
#include "orvik/panels/tab_atmpos_dlg.h"
#include "orvik/panels/tab_dlg.h"
#include "orvik/panels/tab_event_dlg.h"
#include "orvik/panels/tab_smart_dlg.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/main_frame.h"
#include "orvik/ui/main_menu_bar.h"
#include "platform/win/pump_wait.h"
#include "testing/support/screenshot.h"

namespace programtest {

constexpr win::DWORD kSearchWaitMs = 30000;

// A broken-down calendar time as a SYSTEMTIME.
inline win::SYSTEMTIME SystemTimeOf(const struct tm& t) {
    win::SYSTEMTIME out{};
    out.wYear = static_cast<win::WORD>(t.tm_year + 1900);
    out.wMonth = static_cast<win::WORD>(t.tm_mon + 1);
    out.wDayOfWeek = static_cast<win::WORD>(t.tm_wday);
    out.wDay = static_cast<win::WORD>(t.tm_mday);
    out.wHour = static_cast<win::WORD>(t.tm_hour);
    out.wMinute = static_cast<win::WORD>(t.tm_min);
    out.wSecond = static_cast<win::WORD>(t.tm_sec);
    return out;
}

// The local calendar time of a moment.
inline win::SYSTEMTIME LocalSystemTime(time_t at) {
    struct tm local {};
    localtime_r(&at, &local);
    return SystemTimeOf(local);
}

// A time of day as "HH:MM:SS", as the pane and the lists show it.
inline std::string ClockText(const win::SYSTEMTIME& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
    return text;
}

// A search page's own wait is 10 s or more: an answer shown earlier ended it.
constexpr win::DWORD kSearchAnswerMs = 8000;

// The mode button pressed until the frame takes search mode.
inline void SwitchToSearchMode(orvik::CMainFrame& frame) {
    ASSERT_TRUE(win::PumpWaitFor(
        [&] {
            frame.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(orvik::ID_MODE_SEARCH, 0), 0);
            return frame.GetScreenMode() == orvik::SCREEN_PLAYBACK;
        },
        kSearchWaitMs));
}

// Search mode entered once the demo recorder's first camera showed its
// live picture.
inline void EnterSearchMode(orvik::CMainFrame& frame) {
    orvik::CSiteInfo& store = frame.GetSiteStore();
    ASSERT_TRUE(win::PumpWaitFor([&] { return store.GetConnectState(0) != 0 && store.GetTileMap().GetKeyFrameSeen(0); },
                                 kSearchWaitMs));
    SwitchToSearchMode(frame);
}

// The pane's window (the library exports only its window, so its controls
// are read by their numbers).
inline ui::CWnd* PaneOf(orvik::CMainFrame& frame) { return ui::CWnd::FromHandle(frame.GetPaneWindow()); }

// The pane's time as its boxes show it, "HH:MM:SS".
inline std::string PaneTime(ui::CWnd& pane) {
    using P = playback::CControlPaneWnd;
    return (pane.GetDlgItemText(P::IDC_HOUR) + ":" + pane.GetDlgItemText(P::IDC_MINUTE) + ":" +
            pane.GetDlgItemText(P::IDC_SECOND))
        .toStdString();
}

// A button of the pane or of a page clicked.
inline void Press(ui::CWnd& window, int id) {
    window.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(static_cast<ui::WORD>(id), ui::BN_CLICKED), 0);
}

// In the pane's calendar the user goes to the month of `date`, waits (up to
// `waitMs`) for its recorded days to be marked (`marked` tells whether the
// day was) and clicks the day; the calendar's end code.
inline int PickDayOnCalendar(CCalendar& calendar, const win::SYSTEMTIME& date, win::DWORD waitMs, bool* marked) {
    const int wanted = date.wYear * 12 + date.wMonth;
    while (calendar.GetYear() * 12 + calendar.GetMonth() != wanted)
        calendar.ChangeMonth(calendar.GetYear() * 12 + calendar.GetMonth() < wanted ? 1 : -1);
    *marked = win::PumpWaitFor([&] { return calendar.GetMonthInfo().day[date.wDay] != 0; }, waitMs);
    const int index = date.wDay - 1 + calendar.GetFirstWeekday();
    const int x = CCalendar::kGridLeft +
                  static_cast<int>((index % 7 + 0.5) * (CCalendar::kGridRight - CCalendar::kGridLeft) / 7.0);
    const int y = CCalendar::kGridTop + 12 +
                  static_cast<int>((index / 7 + 0.5) * (CCalendar::kGridBottom - CCalendar::kGridTop) / 7.0);
    calendar.SendMessage(ui::WM_LBUTTONDOWN, 0, ui::MAKELPARAM(x, y));
    return calendar.HasEnded() ? calendar.GetEndCode() : int(ui::IDCANCEL);
}

// A result row clicked as the user does.
inline void ClickRow(ui::CWnd& page, CExtGridList& list, int row) {
    list.SelectionSet(row);
    page.SendMessage(WM_GRID_LIST_CLICK, 0, 0);
}

// A window into ZR_SCREENSHOT_DIR as <name>.png, when it is set.
inline void Shot(win::HWND hwnd, const std::string& name) {
    testutil::SaveScreenshot(hwnd, QString::fromStdString(name));
}
inline void Shot(orvik::CMainFrame& frame, const std::string& name) { Shot(frame.GetSafeHwnd(), name); }

// Switches the search container to a page once the page takes input.
inline void EnterSearchPage(orvik::CTabDlg& panel, int index) {
    orvik::CTabPage* tab = panel.m_wndTabSearch.PageGet(index);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(win::PumpWaitFor([&] { return tab->IsWindowEnabled() != 0; }, kSearchWaitMs)) << "page " << index;
    panel.m_wndTabSearch.ClickTab(index);
}

// A page's search run: true once it listed rows and stopped searching.
inline bool SearchEvents(orvik::CTabEventDlgEx& page) {
    Press(page, orvik::IDC_EVENT_SEARCH);
    return win::PumpWaitFor(
        [&] { return page.GetShownRows() > 0 && page.GetUiState() != orvik::EVENT_STATE_SEARCHING; }, kSearchAnswerMs);
}
inline bool SearchAtmPos(orvik::CTabAtmposDlgEx& page) {
    Press(page, orvik::IDC_ATMPOS_SEARCH);
    return win::PumpWaitFor(
        [&] { return page.GetShownRows() > 0 && page.GetUiState() != orvik::ATMPOS_STATE_SEARCHING; }, kSearchAnswerMs);
}
// Over the whole picture.
inline bool SearchSmart(orvik::CMainFrame& frame, orvik::CTabSmartDlgEx& page) {
    frame.SelectWholeSmartArea(1);
    page.EnterAreaEditState();
    Press(page, orvik::IDC_SMART_SEARCH);
    return win::PumpWaitFor(
        [&] { return !page.IsRunning() && page.GetUiState() == orvik::SMART_STATE_READY && !page.GetHits().empty(); },
        kSearchWaitMs);
}

// While the recording plays: pause holds the pane's time, steps forward
// move it on, reverse play runs it back (not before `earliest`), stop ends
// the playback.
inline void PauseStepReverseAndStop(orvik::CMainFrame& frame, ui::CWnd& pane, const std::string& earliest) {
    using P = playback::CControlPaneWnd;
    Press(pane, P::IDC_PAUSE);
    EXPECT_TRUE(win::PumpWaitFor([&] { return frame.GetEngineState() == 1; }, kSearchWaitMs)) << frame.GetEngineState();
    win::PumpWaitFor([] { return false; }, 500);  // the last picture shown
    const std::string paused = PaneTime(pane);
    win::PumpWaitFor([] { return false; }, 1500);
    EXPECT_EQ(PaneTime(pane), paused);

    for (int step = 0; step < 30 && PaneTime(pane) == paused; ++step) {
        Press(pane, P::IDC_NEXT);
        win::PumpWaitFor([&] { return PaneTime(pane) > paused; }, 1000);
    }
    EXPECT_GT(PaneTime(pane), paused);
    const std::string stepped = PaneTime(pane);
    Press(pane, P::IDC_BACK);
    EXPECT_TRUE(win::PumpWaitFor([&] { return PaneTime(pane) < stepped && PaneTime(pane) >= earliest; }, kSearchWaitMs))
        << PaneTime(pane);

    Press(pane, P::IDC_STOP);
    EXPECT_TRUE(win::PumpWaitFor([&] { return frame.GetEngineState() == 0; }, kSearchWaitMs));
}

}  // namespace programtest
