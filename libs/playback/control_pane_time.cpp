// The pane's date and time: the boxes, the spin buttons, the calendar popup,
// the time table's cursor, zoom and scroll bars.
#include "libs/playback/control_pane_wnd.h"

#include "libs/playback/time_table_geometry.h"

namespace playback {

namespace {

// Compares the calendar day alone; time of day and day of the week play no part.
bool SameDay(const win::SYSTEMTIME& a, const win::SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

}  // namespace

void CControlPaneWnd::ShowDate() {
    m_dateBox.SetWindowText(QString::asprintf("%.4d - %.2d - %.2d", m_time.wYear, m_time.wMonth, m_time.wDay));
}

void CControlPaneWnd::ShowTime() {
    m_hourBox.SetWindowText(QString::asprintf("%02d", m_time.wHour));
    m_minuteBox.SetWindowText(QString::asprintf("%02d", m_time.wMinute));
    m_secondBox.SetWindowText(QString::asprintf("%02d", m_time.wSecond));
    // The spin buttons follow the boxes, so that the next click steps from the time shown and not
    // from an older position.
    m_hourSpin.SetPos32(m_time.wHour);
    m_minuteSpin.SetPos32(m_time.wMinute);
    m_secondSpin.SetPos32(m_time.wSecond);
}

void CControlPaneWnd::SetFrameTime(const win::SYSTEMTIME& time) {
    // Worked out before m_time is overwritten, or the two days would always match. The host hears
    // of the date only when playback crosses into another day, not with every frame.
    const bool newDay = !SameDay(time, m_time);
    m_time = time;
    if (newDay) {
        ShowDate();
        Notify(WM_PANE_DATE_CHANGED, TimeParam(), 0);
    }
    m_timeTable.SetCursorMinute(m_time.wHour * 60 + m_time.wMinute);
    ShowTime();
}

// Takes over the date fields and keeps the time of day. Unlike OnDatePicked it does not skip an
// unchanged day, so the host is notified and the table zoomed out each time.
void CControlPaneWnd::SetDate(const win::SYSTEMTIME& date) {
    m_time.wYear = date.wYear;
    m_time.wMonth = date.wMonth;
    m_time.wDay = date.wDay;
    m_time.wDayOfWeek = date.wDayOfWeek;
    ShowDate();
    m_calendar->SetDate(m_time);
    Notify(WM_PANE_DATE_CHANGED, TimeParam(), 0);
    ZoomWholeDay();
}

// The spin buttons wrap at their ends (23 to 0, 59 to 0 and back).
void CControlPaneWnd::OnSpin(win::UINT id, int pos) {
    switch (id) {
    case IDC_HOUR_SPIN:
        // The position arrives as a signed value and may be negative; it must be checked before
        // the cast to the unsigned WORD.
        if (pos < 0 || pos > 23) return;
        m_time.wHour = static_cast<win::WORD>(pos);
        m_hourBox.SetWindowText(QString::asprintf("%02d", pos));
        break;
    case IDC_MINUTE_SPIN:
        if (pos < 0 || pos > 59) return;
        m_time.wMinute = static_cast<win::WORD>(pos);
        m_minuteBox.SetWindowText(QString::asprintf("%02d", pos));
        break;
    case IDC_SECOND_SPIN:
        if (pos < 0 || pos > 59) return;
        m_time.wSecond = static_cast<win::WORD>(pos);
        m_secondBox.SetWindowText(QString::asprintf("%02d", pos));
        break;
    // SpinIdOf gives 0 for a window that is none of the three spin buttons, and that ends here
    // without a message.
    default: return;
    }
    // The table's cursor counts whole minutes, so a change of the seconds cannot move it.
    if (id != IDC_SECOND_SPIN) m_timeTable.SetCursorMinute(m_time.wHour * 60 + m_time.wMinute);
    Notify(WM_PANE_SET_TIME, TimeParam(), 0);
}

void CControlPaneWnd::OnCursorMoved(bool released) {
    const int minute = m_timeTable.GetCursorMinute();
    // The cursor counts minutes from midnight: 805 gives 805 / 60 = 13 and 805 % 60 = 25, shown as
    // 13:25:00.
    m_time.wHour = static_cast<win::WORD>(minute / 60);
    m_time.wMinute = static_cast<win::WORD>(minute % 60);
    m_time.wSecond = 0;
    ShowTime();
    // While the cursor is dragged only the boxes follow; the host gets one message, when it is let
    // go.
    if (released) Notify(WM_PANE_SET_TIME, TimeParam(), 0);
}

void CControlPaneWnd::OnTimeIndicator(const win::SYSTEMTIME* time) {
    // A null pointer or a time out of range changes nothing. The date fields are not looked at,
    // and nothing is posted back, since the time came from the host.
    if (!time || time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59) return;
    m_time.wHour = time->wHour;
    m_time.wMinute = time->wMinute;
    m_time.wSecond = time->wSecond;
    ShowTime();
    m_timeTable.SetCursorMinute(m_time.wHour * 60 + m_time.wMinute);
}

// The calendar opens above the Date button: its bottom-right corner at the
// button's top-right corner.
void CControlPaneWnd::OpenCalendar() {
    // DoModal keeps handling messages while it runs, so the Date button could ask for a second
    // calendar.
    if (m_bCalendarOpen) return;
    win::RECT button;
    m_dateButton.GetWindowRect(&button);
    m_calendar->SetPosition(button.right - CCalendar::kWidth, button.top - CCalendar::kHeight, button.right,
                            button.top);
    m_calendar->SetDate(m_time);
    m_bCalendarOpen = true;
    // The pane may be destroyed while the calendar is open. The handle is kept in a local variable
    // and looked up afterwards; if it no longer leads to this object, no member may be touched.
    const win::HWND self = m_hWnd;
    m_calendar->DoModal();
    if (ui::CWnd::FromHandle(self) != this) return;
    m_bCalendarOpen = false;
    Notify(WM_PANE_REFRESH, 0, 0);
}

void CControlPaneWnd::OnDatePicked() {
    const win::SYSTEMTIME picked = m_calendar->GetDate();
    // Picking the day already shown posts nothing and leaves the table's zoom alone.
    if (SameDay(picked, m_time)) return;
    m_time.wYear = picked.wYear;
    m_time.wMonth = picked.wMonth;
    m_time.wDay = picked.wDay;
    m_time.wDayOfWeek = picked.wDayOfWeek;
    ShowDate();
    Notify(WM_PANE_DATE_CHANGED, TimeParam(), 0);
    ZoomWholeDay();
}

// Asks the host for the month now shown, with the year in the first parameter and the month in the
// second. OnMonthInfo puts the record into the calendar once the host reports it.
void CControlPaneWnd::OnMonthChanged() { Notify(WM_PANE_MONTH_REQUEST, m_calendar->GetYear(), m_calendar->GetMonth()); }

// The host has stored the month's record behind its table.
void CControlPaneWnd::OnMonthInfo() {
    if (!m_bCalendarOpen || !m_info.table) return;
    // The cast holds only if the host's table sits at the start of a whole CHANNEL_PLAY_BLOCK; a
    // table allocated on its own would be read past its end.
    const auto* block = reinterpret_cast<const CHANNEL_PLAY_BLOCK*>(m_info.table);
    m_calendar->SetMonthInfo(block->monthInfo);
    m_calendar->Invalidate();
}

void CControlPaneWnd::Zoom(int step) {
    // A step of -1 zooms in and +1 zooms out, as a lower level shows a shorter span. With levels 1
    // to 5, zooming out at 5 would give 6 and is refused.
    const int level = m_timeTable.GetZoomLevel() + step;
    if (level < kMinLevel || level > kMaxLevel) return;
    if (step < 0) m_timeTable.ZoomIn();
    else m_timeTable.ZoomOut();
    // The scroll bar's range and page depend on the level, so it is set up again after each zoom.
    SetUpTimeBar();
    UpdateZoomControls();
}

void CControlPaneWnd::ZoomWholeDay() {
    m_timeTable.ZoomWholeDay();
    SetUpTimeBar();
    UpdateZoomControls();
}

// Zoom in while the level is above 1, zoom out and the time bar while it is
// below 5.
void CControlPaneWnd::UpdateZoomControls() {
    const int level = m_timeTable.GetZoomLevel();
    m_zoomIn.EnableWindow(level > kMinLevel);
    m_zoomOut.EnableWindow(level < kMaxLevel);
    m_timeBar.EnableWindow(level < kMaxLevel);
}

void CControlPaneWnd::SetUpTimeBar() {
    const ScrollSetup setup = TimeScrollSetup(m_timeTable.GetZoomLevel(), m_timeTable.GetFirstMinute());
    // The geometry may ask to leave the bar as it is; the other fields are then not used.
    if (setup.keep) return;
    ui::SCROLLINFO info;
    // Range, page and position go in together, so that the position is not judged against the old
    // range.
    info.fMask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS;
    info.nMin = setup.min;
    info.nMax = setup.max;
    info.nPage = static_cast<win::UINT>(setup.page);
    info.nPos = setup.pos;
    m_timeBar.SetScrollInfo(info);
}

void CControlPaneWnd::OnScrolled(win::WPARAM which) {
    if (which == TT_SCROLL_TIME) {
        // Turns the bar's position back into a minute for the current level, the counterpart of
        // TimeScrollSetup in SetUpTimeBar.
        m_timeTable.SetFirstMinute(FirstMinuteFromScroll(m_timeTable.GetZoomLevel(), m_timeBar.GetScrollPos()));
    } else if (which == TT_SCROLL_CHANNEL_PAGE) {
        m_nChannelPage = m_pageBar.GetScrollPos();
    }
}

}  // namespace playback
