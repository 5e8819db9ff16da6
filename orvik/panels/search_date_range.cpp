/*
 * Holds the start and end of a search range and keeps four edit fields and a popup calendar in
 * step with it. Page messages enter through OnMessage: field edits go to OnNotify, button clicks
 * to OpenCalendar, and the calendar's own messages to OnDatePicked and OnMonthChanged.
 * OpenCalendar requests a month and waits until OnMonthInfo clears m_bMonthPending, so month
 * records must be delivered to this object while the wait runs. Create has to come first, as it
 * makes the controls and the calendar the rest works on.
 */
#include "orvik/panels/search_date_range.h"

#include "orvik/core/bsw_requests.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/time_utils.h"
#include "orvik/panels/panel_host.h"
#include "orvik/panels/search_tab_page.h"
#include "platform/win/message_queue.h"
#include "platform/win/win_time.h"

namespace orvik {

namespace {

bool SameDay(const win::SYSTEMTIME& a, const win::SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// Only the success of the conversion counts; the converted time is thrown away.
bool ValidDate(const win::SYSTEMTIME& t) {
    TIME32 unused = 0;
    return SystemTimeToTimeT(t, &unused, TRUE) != 0;
}

}  // namespace

// Milliseconds are cleared so that they cannot carry over from a date taken from the clock. The
// day of the week is copied as it stands.
win::SYSTEMTIME AtTimeOfDay(const win::SYSTEMTIME& date, int hour, int minute, int second) {
    win::SYSTEMTIME t = date;
    t.wHour = static_cast<win::WORD>(hour);
    t.wMinute = static_cast<win::WORD>(minute);
    t.wSecond = static_cast<win::WORD>(second);
    t.wMilliseconds = 0;
    return t;
}

CSearchDateRange::CSearchDateRange(CSearchTabPage& page, const DateRangeIds& ids) : m_page(page), m_ids(ids) {}

CSearchDateRange::~CSearchDateRange() = default;

void CSearchDateRange::Create() {
    IPanelHost& host = m_page.GetHost();
    CConfigFileIO& texts = host.GetConfigFileIO();
    auto text = [&](const char16_t* key) {
        return QString::fromStdU16String(texts.IniFileReadStringEx(u"DATE_TIME", key, u""));
    };
    const ui::DWORD visible = ui::WS_VISIBLE;
    m_group.Create(text(u"ID_DATETIME"), ui::BS_GROUPBOX | visible, ui::RECT{6, 15, 6 + 248, 15 + 70}, &m_page,
                   m_ids.group);
    m_startLabel.Create(text(u"ID_START"), visible, ui::RECT{18, 30, 18 + 40, 30 + 25}, &m_page, m_ids.startLabel);
    m_endLabel.Create(text(u"ID_END"), visible, ui::RECT{18, 55, 18 + 40, 55 + 25}, &m_page, m_ids.endLabel);
    // Holds references to the member controls, so the loop below creates the real fields and not
    // copies.
    struct Field {
        ui::CDateTimeCtrl& field;
        ui::UINT id;
        int x, y;
        bool date;
    };
    const Field fields[] = {{m_startDate, m_ids.startDate, 65, 30, true},
                            {m_startTime, m_ids.startTime, 167, 30, false},
                            {m_endDate, m_ids.endDate, 65, 55, true},
                            {m_endTime, m_ids.endTime, 167, 55, false}};
    for (const Field& f : fields) {
        const ui::DWORD style = visible | (f.date ? ui::DTS_SHORTDATEFORMAT : ui::DTS_TIMEFORMAT);
        f.field.Create(style, ui::RECT{f.x, f.y, f.x + 80, f.y + 20}, &m_page, f.id);
        f.field.SetFormat(f.date ? "yyyy-MM-dd" : "HH:mm:ss");
        f.field.HideButtons();
    }
    CSearchTabPage::LoadStrip(m_buttonStrip, "Image\\calendar.bmp");
    m_startButton.Create("", ui::BS_PUSHBUTTON | visible, ui::RECT{146, 30, 166, 50}, &m_page, m_ids.startCalendar);
    m_endButton.Create("", ui::BS_PUSHBUTTON | visible, ui::RECT{146, 55, 166, 75}, &m_page, m_ids.endCalendar);
    SkinFromStateBlocks(m_startButton, m_buttonStrip, 0, 1, 20);
    SkinFromStateBlocks(m_endButton, m_buttonStrip, 0, 1, 20);

    // The calendar must exist before SetDay below, which passes the date on only when there is
    // one.
    m_calendar = std::make_unique<CCalendar>(&m_page, static_cast<win::WORD>(host.GetLangId()));
    win::SYSTEMTIME today{};
    win::GetLocalTime(&today);
    SetDay(today);
}

void CSearchDateRange::ShowStart() {
    m_startDate.SetTime(m_start);
    m_startTime.SetTime(m_start);
}

void CSearchDateRange::ShowEnd() {
    m_endDate.SetTime(m_end);
    m_endTime.SetTime(m_end);
}

void CSearchDateRange::SetRange(const win::SYSTEMTIME& start, const win::SYSTEMTIME& end) {
    m_start = start;
    m_end = end;
    ShowStart();
    ShowEnd();
}

void CSearchDateRange::SetDay(const win::SYSTEMTIME& date) {
    SetRange(AtTimeOfDay(date, 0, 0, 0), AtTimeOfDay(date, 23, 59, 59));
    if (m_calendar) m_calendar->SetDate(m_start);
}

// The wish is stored apart from the search state. A call during a search leaves the end locked but
// is remembered, and SetSearching(false) then applies it.
void CSearchDateRange::SetEndEditable(bool editable) {
    m_bEndEditable = editable;
    m_endDate.SetReadOnly(!editable || m_bSearching);
    m_endTime.SetReadOnly(!editable || m_bSearching);
    m_endButton.EnableWindow(editable && !m_bSearching);
}

void CSearchDateRange::SetSearching(bool searching) {
    m_bSearching = searching;
    m_startDate.SetReadOnly(searching);
    m_startTime.SetReadOnly(searching);
    m_startButton.EnableWindow(!searching);
    SetEndEditable(m_bEndEditable);
}

// The choice is not stored: the next SetSearching sets both buttons again.
void CSearchDateRange::EnableCalendarButtons(ui::BOOL enable) {
    m_startButton.EnableWindow(enable);
    m_endButton.EnableWindow(enable && m_bEndEditable);
}

bool CSearchDateRange::OnNotify(const ui::NMHDR& header, const win::SYSTEMTIME& value) {
    const auto id = static_cast<ui::UINT>(header.idFrom);
    if (id != m_ids.startDate && id != m_ids.startTime && id != m_ids.endDate && id != m_ids.endTime) return false;
    // A value that is no real date is consumed, but the stored range stays as it was.
    if (!ValidDate(value)) return true;
    const bool start = id == m_ids.startDate || id == m_ids.startTime;
    const bool date = id == m_ids.startDate || id == m_ids.endDate;
    win::SYSTEMTIME& stored = start ? m_start : m_end;
    // Must be worked out before the next line overwrites the stored value. A date field that
    // reports the same day with another time of day counts as unchanged, yet its value is still
    // stored.
    const bool differs = date ? !SameDay(stored, value) : CompareSystemTime(stored, value, COMPARE_SECONDS) != 0;
    stored = value;
    if (!differs) return true;
    ui::CDateTimeCtrl& partner = id == m_ids.startDate   ? m_startTime
                                 : id == m_ids.startTime ? m_startDate
                                 : id == m_ids.endDate   ? m_endTime
                                                         : m_endDate;
    // Each field reports a complete date and time that replaces the stored one. The partner
    // therefore needs the new value too, or its next edit would bring the old day or time back.
    partner.SetTime(stored);
    // Only a new start date moves the end; a new start time leaves it alone. Moving the start from
    // the 5th to the 6th makes the end the 6th at 23:59:59.
    if (start && date && m_bEndFollowsStart) {
        m_end = AtTimeOfDay(m_start, 23, 59, 59);
        ShowEnd();
    }
    return true;
}

// Sends the request and returns without waiting; the answer comes back through OnMonthInfo. A
// request function set by the page takes precedence over the main mode, and without a current site
// nothing is asked.
void CSearchDateRange::RequestMonth(int year, int month) {
    IPanelHost& host = m_page.GetHost();
    const int site = host.GetSiteStore().GetCurrentSite();
    if (site < 0) return;
    win::SYSTEMTIME first{};
    first.wYear = static_cast<win::WORD>(year);
    first.wMonth = static_cast<win::WORD>(month);
    first.wDay = 1;
    if (m_monthRequest) {
        m_monthRequest(site, first);
    } else if (host.GetMainMode() == MAIN_MODE_BACKUP) {
        // Year and month travel as plain numbers because the post returns before the worker reads
        // them; a pointer to the local `first` would be dangling by then.
        win::PostThreadMessage(host.GetBackupWorkerThreadId(), WM_BSW_GET_MONTH_INFO, static_cast<win::WPARAM>(year),
                               static_cast<win::LPARAM>(month));
    } else {
        host.GetServerControl().RequestRecordTable(site, first);
    }
}

bool CSearchDateRange::OnMessage(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam, bool* datePicked) {
    *datePicked = false;
    switch (msg) {
    case ui::WM_COMMAND: {
        const ui::UINT id = ui::LOWORD(wParam);
        if (ui::HIWORD(wParam) != ui::BN_CLICKED || (id != m_ids.startCalendar && id != m_ids.endCalendar))
            return false;
        // The click is handled synchronously: this returns only after the wait has ended and the
        // popup, if it opened, has closed.
        OpenCalendar(id == m_ids.startCalendar ? TARGET_START : TARGET_END);
        return true;
    }
    case ui::WM_NOTIFY: {
        const auto* header = reinterpret_cast<const ui::NMHDR*>(lParam);
        if (!header || header->code != ui::DTN_DATETIMECHANGE) return false;
        return OnNotify(*header, reinterpret_cast<const ui::NMDATETIMECHANGE*>(lParam)->st);
    }
    case WM_CAL_DATE_PICKED: *datePicked = OnDatePicked(); return true;
    case WM_CAL_MONTH_CHANGED: OnMonthChanged(); return true;
    default: return false;
    }
}

void CSearchDateRange::OpenCalendar(Target target) {
    // Messages are still dispatched during the wait, so a second click on a calendar button can
    // arrive here. The flag stays set until the popup closes and turns such a click away.
    if (m_bBusy || !m_calendar) return;
    m_bBusy = true;
    IPanelHost& host = m_page.GetHost();
    const int site = host.GetSiteStore().GetCurrentSite();
    const win::SYSTEMTIME& date = target == TARGET_START ? m_start : m_end;
    if (site >= 0) {
        // Set before the request goes out. If it were set afterwards, a reply that came in at once
        // would have its clearing undone, and the wait would run to its time-out. With no site the
        // flag stays false, so the wait's condition holds from the start.
        m_bMonthPending = true;
        RequestMonth(date.wYear, date.wMonth);
    }
    ui::RECT field{};
    (target == TARGET_START ? m_startDate : m_endDate).GetWindowRect(&field);
    m_calendar->SetPosition(field.left, field.bottom, field.left + CCalendar::kWidth,
                            field.bottom + CCalendar::kHeight);
    m_calendar->SetDate(date);
    // Has to be set before DoModal, since OnDatePicked uses it to choose which end of the range a
    // picked day changes.
    m_target = target;
    // Restores the full time-out on each opening, because MonthWaitTimeout gives callers a
    // reference through which they can change it.
    m_monthWaitMs = kMonthWaitMs;
    SearchWaitRules rules;
    rules.site = site;
    const SearchWaitEnd end = m_page.WaitForReply(
        rules, [this] { return !m_bMonthPending.load(); }, m_monthWaitMs);
    // Needed when the wait ended without a reply, so that IsMonthPending does not go on reporting
    // a request nobody waits for.
    m_bMonthPending = false;
    if (end == SearchWaitEnd::Replied) {
        if (m_beforeShow && site >= 0) m_beforeShow(site);
        m_calendar->DoModal();
    }
    m_bBusy = false;
}

bool CSearchDateRange::IsOpen() const { return m_calendar && m_calendar->IsWindow() && m_calendar->IsWindowVisible(); }

void CSearchDateRange::Close() {
    if (m_calendar && m_calendar->IsWindow()) m_calendar->Close();
}

// Clears the flag first, so the wait can end even when there is no calendar. The data is handed
// over whether or not the popup is open, and the repaint is only for a popup that already has its
// window.
void CSearchDateRange::OnMonthInfo(const tagMonthInfo& info) {
    m_bMonthPending = false;
    if (!m_calendar) return;
    m_calendar->SetMonthInfo(info);
    if (m_calendar->IsWindow()) m_calendar->Invalidate(TRUE);
}

bool CSearchDateRange::OnDatePicked() {
    if (!m_calendar) return false;
    const win::SYSTEMTIME picked = m_calendar->GetDate();
    win::SYSTEMTIME& target = m_target == TARGET_START ? m_start : m_end;
    // Picking the day already set reports no change, so the page has no reason to start over with
    // its results.
    if (SameDay(picked, target)) return false;
    // Only the day is replaced and the time of day is kept: a start on the 5th at 08:00 becomes
    // the 9th at 08:00 when the 9th is picked. An end that follows the start still goes to
    // 23:59:59 of the new day.
    target.wYear = picked.wYear;
    target.wMonth = picked.wMonth;
    target.wDay = picked.wDay;
    if (m_target == TARGET_START) {
        ShowStart();
        if (m_bEndFollowsStart) {
            m_end = AtTimeOfDay(m_start, 23, 59, 59);
            ShowEnd();
        }
    } else {
        ShowEnd();
    }
    return true;
}

// Paging in the open popup neither sets the pending flag nor waits. The calendar stays usable, and
// OnMonthInfo repaints it when the days arrive.
void CSearchDateRange::OnMonthChanged() {
    if (m_calendar) RequestMonth(m_calendar->GetYear(), m_calendar->GetMonth());
}

}  // namespace orvik
