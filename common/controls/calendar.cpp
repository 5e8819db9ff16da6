/*
 * Shows one month as a grid of days in a popup and lets the user pick a marked day. ShowMonth sets
 * the shown month and its first weekday, and OnPaint and OnLButtonDown both work from these, so
 * drawing and hit testing must keep the same layout. The selected date is kept apart from the
 * shown month. The owner learns of a new month or a picked day by a message without data and reads
 * the date with GetDate.
 */
#include "common/controls/calendar.h"

#include "common/language/language_table.h"
#include "platform/ui/dc.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_time.h"

#include <cstring>

using namespace ui;

namespace {

constexpr WORD kLangGerman = 5127;
constexpr WORD kLangFrench = 1036;

QString Text(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

CCalendar::CCalendar(CWnd* owner, WORD langId) : CDialog(IDD, owner), m_pOwner(owner), m_langId(langId) {
    SetInitialSize(kWidth, kHeight);
    const zr::LanguageRow& row = zr::LanguageRowFor(langId);
    m_lang.m_strFileName = win::Utf8ToUtf16(row.file);
    m_boldFont.CreateFont(14, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    m_textFont.CreateFont(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    std::memset(&m_monthInfo, 0, sizeof(m_monthInfo));
    // The title control does not exist yet, so this call sets the month without writing a title;
    // OnInitDialog does that later.
    ShowMonth(m_wYear, m_wMonth);
}

int CCalendar::MonthLength(int year, int month) {
    // Index 0 is unused so that months count from 1. February's 28 is never read, as the leap-year
    // rules below decide it.
    static const int lengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month != 2) return lengths[month];
    if (year % 400 == 0) return 29;
    if (year % 100 == 0) return 28;
    return year % 4 == 0 ? 29 : 28;
}

// Gives 0 for Sunday to 6 for Saturday. A year of 365 days moves the weekday by one, so the sum
// takes the year itself, adds the leap days of the years before it and then the days of the
// earlier months. January 2024: 2024 + 505 - 20 + 5 = 2514, and 2514 % 7 = 1, a Monday.
int CCalendar::FirstWeekday(int year, int month) {
    if (year < 1 || month < 1 || month > 12) return 0;
    long d = year + (year - 1) / 4 - (year - 1) / 100 + (year - 1) / 400;
    for (int m = 1; m < month; ++m) d += MonthLength(year, m);
    return static_cast<int>(d % 7);
}

void CCalendar::ShowMonth(int year, int month) {
    m_wYear = static_cast<WORD>(year);
    m_wMonth = static_cast<WORD>(month);
    // February is the one length that depends on the year, so it is set again whenever the month
    // changes.
    m_daysPerMonth[2] = MonthLength(year, 2);
    m_nFirstWeekday = FirstWeekday(year, month);
    if (m_title.IsWindow()) m_title.SetWindowText(QString::asprintf("%02d . %4d", m_wMonth, m_wYear));
    Invalidate();
}

void CCalendar::SetPosition(int left, int top, int right, int bottom) {
    m_popup = RECT{left, top, right, bottom};
    m_bPositioned = true;
}

void CCalendar::SetDate(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
    const uint32_t words[4] = {w0, w1, w2, w3};
    SYSTEMTIME date;
    // SYSTEMTIME is eight 16-bit fields, 16 bytes in all, which is exactly the four words; GetDate
    // packs them the same way.
    std::memcpy(&date, words, sizeof(date));
    SetDate(date);
}

void CCalendar::SetDate(const SYSTEMTIME& date) {
    // The selection is taken over even when the month is refused below; only the view stays as it
    // was.
    m_selected = date;
    // A month that is not one keeps the shown month.
    if (date.wMonth >= 1 && date.wMonth <= 12 && date.wYear >= 1) ShowMonth(date.wYear, date.wMonth);
}

void CCalendar::GetDate(uint32_t* w0, uint32_t* w1, uint32_t* w2, uint32_t* w3) const {
    uint32_t words[4];
    std::memcpy(words, &m_selected, sizeof(words));
    // A caller may pass null for words it does not want.
    if (w0) *w0 = words[0];
    if (w1) *w1 = words[1];
    if (w2) *w2 = words[2];
    if (w3) *w3 = words[3];
}

BOOL CCalendar::Close() {
    OnCancel();
    return TRUE;
}

void CCalendar::Notify(UINT msg) {
    if (m_pOwner) m_pOwner->PostMessage(msg, 0, 0);
}

void CCalendar::ChangeMonth(int delta) {
    // Months are compared as one running number, year * 12 + month - 1, so January 2024 is 24288.
    // Only going back is limited; a step of 0 or forward always passes.
    if (delta < 0 && m_wYear * 12 + m_wMonth - 1 <= m_nEarliestMonth) return;
    int month = m_wMonth + delta;
    int year = m_wYear;
    // This handles steps of a single month: one back from January gives 0 and becomes December of
    // the year before, one on from December gives 13 and becomes January of the next.
    if (month <= 0) {
        month = 12;
        --year;
    } else if (month >= 13) {
        month = 1;
        ++year;
    }
    ShowMonth(year, month);
    Notify(WM_CAL_MONTH_CHANGED);
}

void CCalendar::GoToToday() {
    SYSTEMTIME now;
    win::GetLocalTime(&now);
    // Only the date fields are replaced; the time of day in the selection stays.
    m_selected.wYear = now.wYear;
    m_selected.wMonth = now.wMonth;
    m_selected.wDayOfWeek = now.wDayOfWeek;
    m_selected.wDay = now.wDay;
    // The selection is set before the message goes out, so the owner finds today's date in
    // GetDate.
    Notify(WM_CAL_DATE_PICKED);
    OnCancel();
}

BOOL CCalendar::OnInitDialog() {
    CDialog::OnInitDialog();
    // The frame is taken off only when the widget is a window of its own, not when it sits inside
    // another.
    if (QWidget* w = GetWidget(); w && w->isWindow()) w->setWindowFlag(Qt::FramelessWindowHint);
    m_prev.Create("<<", BS_PUSHBUTTON | WS_VISIBLE, RECT{4, 3, 30, 25}, this, IDC_PREV_MONTH);
    m_next.Create(">>", BS_PUSHBUTTON | WS_VISIBLE, RECT{kWidth - 30, 3, kWidth - 4, 25}, this, IDC_NEXT_MONTH);
    m_title.Create(QString(), SS_CENTER | WS_VISIBLE, RECT{34, 5, kWidth - 34, 23}, this, IDC_TITLE);
    m_title.SetFont(m_boldFont.GetQFont());
    m_today.Create(QString(), BS_PUSHBUTTON | WS_VISIBLE, RECT{3, 157, 3 + 96, 157 + 23}, this, IDC_TODAY);
    m_close.Create(QString(), BS_PUSHBUTTON | WS_VISIBLE, RECT{kWidth - 3 - 76, 157, kWidth - 3, 157 + 23}, this,
                   IDC_CLOSE);
    std::memset(&m_monthInfo, 0, sizeof(m_monthInfo));
    // A step of 0 keeps the month but writes the title, which exists only now, and tells the owner
    // which month to look up through the same message as a real change.
    ChangeMonth(0);
    // The "today" button grows from 96 to 113 for these languages and "close" shrinks from 76 to
    // 59, so together they stay 172 wide.
    if (m_langId == kLangGerman || m_langId == kLangFrench) {
        m_today.MoveWindow(3, 157, 113, 23);
        m_close.MoveWindow(3 + 113 + 4, 157, 59, 23);
    }
    m_today.SetWindowText(Text(m_lang.IniFileReadStringEx(u"CALENDAR", u"ID_CALENDAR_TODAY", u"")));
    m_close.SetWindowText(Text(m_lang.IniFileReadStringEx(u"CALENDAR", u"ID_CALENDAR_CLOSE", u"")));
    return TRUE;
}

BOOL CCalendar::PreTranslateMessage(MSG* msg) {
    // Keys change nothing: neither Return nor Escape ends the calendar.
    if (msg->message == WM_KEYDOWN) return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

void CCalendar::OnPaint() {
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    // The coloured field leaves the top 27 rows to the month buttons and title and the bottom 29
    // to the other two buttons.
    dc.FillSolidRect(RECT{client.left + 2, client.top + 27, client.right - 2, client.bottom - 29}, RGB(141, 203, 237));
    dc.SetBkMode(TRANSPARENT);

    static const char* const weekdays[7] = {"S", "M", "T", "W", "T", "F", "S"};
    dc.SelectObject(&m_textFont);
    dc.SetTextColor(RGB(70, 70, 70));
    for (int i = 0; i < 7; ++i) {
        const int x = static_cast<int>(i * m_cellWidth + kGridLeft);
        RECT box{x, 30, x + static_cast<int>(m_cellWidth), 45};
        dc.SetTextColor(i == 0 ? RGB(255, 40, 40) : RGB(70, 70, 70));
        dc.DrawText(weekdays[i], &box, DT_CENTER | DT_VCENTER);
    }

    const bool selectedMonth = m_selected.wYear == m_wYear && m_selected.wMonth == m_wMonth;
    const int days = DaysInMonth();
    int day = 1;
    // Six rows are enough for any month: 31 days starting on a Saturday fill 6 + 31 = 37 cells of
    // 42.
    for (int r = 0; r < 6 && day <= days; ++r) {
        // Only the first row starts at the month's first weekday; later rows start on Sunday.
        for (int c = r == 0 ? m_nFirstWeekday : 0; c < 7 && day <= days; ++c, ++day) {
            const int x = static_cast<int>(c * m_cellWidth + 5 + kGridLeft);
            const int y = static_cast<int>(r * m_cellHeight + kGridTop + 14);
            if (selectedMonth && day == m_selected.wDay) {
                CBrush grey(RGB(225, 225, 225));
                dc.SelectObject(&grey);
                dc.Rectangle(x + 8 - 11, y + 8 - 10, x + 8 + 11, y + 8 + 10);
                // The brush has to leave the drawing context before it is destroyed at the end of
                // this block.
                dc.SelectObject(static_cast<CBrush*>(nullptr));
            }
            const bool recorded = m_monthInfo.day[day] != 0;
            dc.SelectObject(recorded ? &m_boldFont : &m_textFont);
            // The mark comes first, so a marked Sunday is blue and not red.
            dc.SetTextColor(recorded ? RGB(0, 0, 255) : c == 0 ? RGB(255, 40, 40) : RGB(70, 70, 70));
            // A single digit is moved 4 to the right so that it stands in the middle of the space
            // for two.
            dc.TextOut(x + (day < 10 ? 4 : 0), y, QString::number(day));
        }
    }
    dc.SelectObject(static_cast<CFont*>(nullptr));
}

void CCalendar::OnLButtonDown(int x, int y) {
    if (x <= kGridLeft || x >= kGridRight || y <= kGridTop || y >= kGridBottom) return;
    // The numbers are drawn from 14 below the grid's top, so rows are counted from 12 below it and
    // not from the edge.
    const int row = static_cast<int>((y - kGridTop - 12) / m_cellHeight);
    const int column = static_cast<int>((x - kGridLeft) / m_cellWidth);
    // The reverse of the layout in OnPaint. With a first weekday of 5, row 0 column 5 gives 1 and
    // row 1 column 0 gives 3; row 0 column 4 gives 0, an empty cell, and is dropped below.
    const int day = row * 7 + column - m_nFirstWeekday + 1;
    if (day < 1 || day > DaysInMonth()) return;
    m_selected.wYear = m_wYear;
    m_selected.wMonth = m_wMonth;
    m_selected.wDay = static_cast<WORD>(day);
    Invalidate();
    // A day without a mark is selected and drawn so, but the calendar stays open and the owner is
    // not told.
    if (m_monthInfo.day[day] != 0) {
        Notify(WM_CAL_DATE_PICKED);
        OnCancel();
    }
}

LRESULT CCalendar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_SHOWWINDOW:
        // The popup opens where the owner placed it.
        if (wParam && m_bPositioned)
            MoveWindow(m_popup.left, m_popup.top, RectWidth(m_popup), RectHeight(m_popup), TRUE);
        // The message still goes on to CDialog after the move, unlike painting and clicks, which
        // end here.
        break;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case IDC_PREV_MONTH: ChangeMonth(-1); return 0;
            case IDC_NEXT_MONTH: ChangeMonth(1); return 0;
            case IDC_TODAY: GoToToday(); return 0;
            case IDC_CLOSE: OnCancel(); return 0;
            default: break;
            }
        }
        break;
    default: break;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}
