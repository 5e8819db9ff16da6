#pragma once
// The date-time group of the event and ATM/POS pages: a caption group,
// "Start" and "End" labels, a date and a time field for each end of the
// range and a calendar button beside each date field, with the popup
// calendar the buttons open.
//
// The range starts as today 00:00:00 to 23:59:59. Editing a field replaces
// its end of the range (the date fields compare to the day, the time fields
// to the second) and, when the value differs at that precision, the
// partner field shows it too. With "end follows start" a new start date
// also moves the end to that date at 23:59:59.
//
// A calendar button asks for the month of its date (the recorder's "321",
// or WM_BSW_GET_MONTH_INFO to the backup search worker in backup playback)
// and waits, pumping, for the month record; after 10 s, a lost connection
// (outside backup playback) or a quit it gives up, else the calendar runs
// modally. Every month record that reaches the page goes to the calendar,
// also the one that arrives before the popup opens; it is shown when it
// opens.
#include <atomic>
#include <functional>
#include <memory>

#include "common/controls/calendar.h"
#include "common/controls/dib_image.h"
#include "common/controls/skin_button.h"
#include "platform/ui/button.h"
#include "platform/ui/date_time_ctrl.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class CSearchTabPage;

struct DateRangeIds {
    ui::UINT group, startLabel, endLabel;
    ui::UINT startDate, startTime, endDate, endTime;
    ui::UINT startCalendar, endCalendar;
};

class CSearchDateRange {
public:
    static constexpr win::DWORD kMonthWaitMs = 10000;
    enum Target : int { TARGET_START = 0, TARGET_END = 1 };

    CSearchDateRange(CSearchTabPage& page, const DateRangeIds& ids);
    ~CSearchDateRange();

    // Makes the controls at their places, with today's range, and the
    // popup calendar.
    void Create();

    void SetEndFollowsStart(bool follows) { m_bEndFollowsStart = follows; }
    // Asks for a month's days another way than the recorded days (the log
    // page asks for its log days); unset: the recorded days.
    using MonthRequest = std::function<void(int site, const win::SYSTEMTIME& firstDay)>;
    void SetMonthRequest(MonthRequest request) { m_monthRequest = std::move(request); }
    // Runs once the month's days are in, just before the calendar shows
    // (the log page tells the view that its calendar opens).
    void SetBeforeShow(std::function<void(int site)> beforeShow) { m_beforeShow = std::move(beforeShow); }
    // The end fields and the end calendar button (the event page's model kinds).
    void SetEndEditable(bool editable);
    // State 2 of the pages: the four fields read-only and the calendar
    // buttons disabled; back: the start fields and button usable, the end
    // ones when the end is editable.
    void SetSearching(bool searching);
    // Both calendar buttons (the end one only while the end is editable).
    void EnableCalendarButtons(ui::BOOL enable);

    const win::SYSTEMTIME& Start() const { return m_start; }
    const win::SYSTEMTIME& End() const { return m_end; }
    // Start and end as given; both fields of each show them.
    void SetRange(const win::SYSTEMTIME& start, const win::SYSTEMTIME& end);
    // The given day, 00:00:00 to 23:59:59; the calendar gets the start.
    void SetDay(const win::SYSTEMTIME& date);

    // A field's change notification; TRUE when it was one of the four.
    bool OnNotify(const ui::NMHDR& header, const win::SYSTEMTIME& value);
    // The page's messages that belong to the range: its calendar buttons'
    // clicks, its fields' changes, the calendar's WM_CAL_DATE_PICKED and
    // WM_CAL_MONTH_CHANGED. True when the message was the range's;
    // *datePicked tells that a picked day changed the range (the page then
    // starts over with its results).
    bool OnMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam, bool* datePicked);

    // ---- the calendar ----
    // The button of `target`: the whole ask-wait-show step.
    void OpenCalendar(Target target);
    bool IsBusy() const { return m_bBusy; }
    bool IsOpen() const;
    void Close();
    void OnMonthInfo(const tagMonthInfo& info);
    // WM_CAL_DATE_PICKED: true when the target's date changed (the page
    // then starts over with its results).
    bool OnDatePicked();
    // WM_CAL_MONTH_CHANGED: asks for the month the calendar shows.
    void OnMonthChanged();
    CCalendar& GetCalendar() { return *m_calendar; }
    bool IsMonthPending() const { return m_bMonthPending.load(); }
    // The wait's time-out (a test's clock decides when it has passed).
    std::atomic<win::DWORD>& MonthWaitTimeout() { return m_monthWaitMs; }

    ui::CDateTimeCtrl& StartDateField() { return m_startDate; }
    ui::CDateTimeCtrl& StartTimeField() { return m_startTime; }
    ui::CDateTimeCtrl& EndDateField() { return m_endDate; }
    ui::CDateTimeCtrl& EndTimeField() { return m_endTime; }
    CSkinButton& StartCalendarButton() { return m_startButton; }
    CSkinButton& EndCalendarButton() { return m_endButton; }

private:
    void ShowStart();
    void ShowEnd();
    void RequestMonth(int year, int month);

    CSearchTabPage& m_page;
    DateRangeIds m_ids;
    ui::CButton m_group;
    ui::CStatic m_startLabel, m_endLabel;
    ui::CDateTimeCtrl m_startDate, m_startTime, m_endDate, m_endTime;
    CSkinButton m_startButton, m_endButton;
    CDibImage m_buttonStrip;
    std::unique_ptr<CCalendar> m_calendar;

    win::SYSTEMTIME m_start{};
    win::SYSTEMTIME m_end{};
    bool m_bEndFollowsStart = false;
    bool m_bEndEditable = true;
    bool m_bSearching = false;
    bool m_bBusy = false;
    std::atomic<bool> m_bMonthPending{false};
    std::atomic<win::DWORD> m_monthWaitMs{kMonthWaitMs};
    Target m_target = TARGET_START;
    MonthRequest m_monthRequest;
    std::function<void(int site)> m_beforeShow;
};

// The date's fields with the time of day set.
win::SYSTEMTIME AtTimeOfDay(const win::SYSTEMTIME& date, int hour, int minute, int second);

}  // namespace orvik
