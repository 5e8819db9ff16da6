/*
 * Shows one month as a clickable grid of days and tells the parent window when a day is picked.
 * The selected date and the shown month are separate state: the arrow buttons change only the
 * shown month, while a click on a day or ShowDate sets both to agree. MoveMonth refreshes the
 * values derived from the shown month, so code that sets m_nYear or m_nMonth directly must call it
 * afterwards. Paint and OnClick work out the same grid in opposite directions and have to change
 * together.
 */
#include "common/setup_pages/setup_calendar_wnd.h"

#include "platform/ui/dc.h"
#include "platform/win/win_time.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace setup_pages {

using win::LOWORD;
using win::RGB;

namespace {

constexpr int kGridLeft = 5;
constexpr int kGridTop = 30;
constexpr int kColumnWidth = 24;
// The clickable day area (its inside).
constexpr int kAreaLeft = 5, kAreaTop = 40, kAreaRight = 173, kAreaBottom = 165;
constexpr win::RECT kTitleRect{24, 2, 160, 22};

}  // namespace

int CalendarMonthLength(int year, int month) {
    static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The 0 also keeps the table index below within 0 to 11.
    if (month < 1 || month > 12) return 0;
    if (month != 2) return kLengths[month - 1];
    // The order of the tests matters: 2000 is caught here and has 29 days, 1900 by the next test
    // and has 28, and 2024 falls through to the division by 4.
    if (year % 400 == 0) return 29;
    if (year % 100 == 0) return 28;
    return year % 4 == 0 ? 29 : 28;
}

// Counts days modulo 7, with 0 for Sunday. A year of 365 days moves the weekday on by one, so the
// year itself counts once, plus one for each earlier leap day. March 2024: 2024 + 505 - 20 + 5 =
// 2514, plus 31 + 29 is 2574, and 2574 % 7 = 5, a Friday. A year below 1 or a bad month gives 0.
int CalendarFirstWeekday(int year, int month) {
    if (year < 1 || month < 1 || month > 12) return 0;
    // The weekday of 1 January of the year, then the months before.
    int64_t d = int64_t{year} + (year - 1) / 4 - (year - 1) / 100 + (year - 1) / 400;
    for (int m = 1; m < month; ++m) d += CalendarMonthLength(year, m);
    return static_cast<int>(d % 7);
}

int CalendarHeadingHeight(const QString& heading) {
    constexpr int kLargest = 12, kSmallest = 8;
    for (int height = kLargest; height > kSmallest; --height) {
        ui::CFont font;
        font.CreatePixelFont("Tahoma", height, ui::FW_BOLD);
        // Tries heights 12 down to 9 against 22 pixels, the column less 2. Height 8 is returned
        // unmeasured, so a very long heading can still be wider than its column.
        if (QFontMetrics(font.GetQFont()).horizontalAdvance(heading) <= kColumnWidth - 2) return height;
    }
    return kSmallest;
}

CSetupCalendarWnd::~CSetupCalendarWnd() { DestroyWindow(); }

win::BOOL CSetupCalendarWnd::Create(ui::CWnd* parent, int left, int top, int right, int bottom,
                                    const std::array<QString, 7>& headings) {
    if (!parent) return FALSE;
    if (!CWnd::Create("CalendarWnd", ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{left, top, right, bottom}, parent, 0))
        return FALSE;
    m_pNotify = parent;
    m_headings = headings;
    m_font.CreatePixelFont("Tahoma", 15);
    m_boldFont.CreatePixelFont("Tahoma", 14, ui::FW_BOLD);
    SetFont(m_font.GetQFont());
    m_prev.Create("<", ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_PUSHBUTTON, win::RECT{2, 2, 22, 22}, this,
                  IDC_PREV_MONTH);
    m_next.Create(">", ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_PUSHBUTTON, win::RECT{162, 2, 182, 22}, this,
                  IDC_NEXT_MONTH);
    win::GetLocalTime(&m_selected);
    m_nYear = m_selected.wYear;
    m_nMonth = m_selected.wMonth;
    // A step of 0 keeps the month and fills in the values that depend on it.
    MoveMonth(0);
    return TRUE;
}

void CSetupCalendarWnd::EnableCalendar(win::BOOL enable) {
    m_bEnabled = enable != FALSE;
    m_prev.EnableWindow(enable);
    m_next.EnableWindow(enable);
    Invalidate();
}

// Wraps by a single month at most, so delta has to be -1, 0 or 1. December 2024 plus 1 becomes
// month 13 and then January 2025; a larger step past the year's end would land on January too.
void CSetupCalendarWnd::MoveMonth(int delta) {
    m_nMonth += delta;
    if (m_nMonth < 1) {
        m_nMonth = 12;
        --m_nYear;
    } else if (m_nMonth > 12) {
        m_nMonth = 1;
        ++m_nYear;
    }
    // Only February's length depends on the year, so its entry is renewed whenever the shown month
    // is set.
    m_days[1] = CalendarMonthLength(m_nYear, 2);
    m_nFirstWeekday = CalendarFirstWeekday(m_nYear, m_nMonth);
    Invalidate();
}

// Posts no message to the parent, unlike a click. The selection keeps the month as given while the
// shown month is clamped: month 13 shows December, and no day is circled because the two differ.
void CSetupCalendarWnd::ShowDate(int year, int month, int day) {
    m_selected.wYear = static_cast<win::WORD>(year);
    m_selected.wMonth = static_cast<win::WORD>(month);
    m_selected.wDay = static_cast<win::WORD>(day);
    m_nYear = year;
    m_nMonth = std::clamp(month, 1, 12);
    MoveMonth(0);
}

QString CSetupCalendarWnd::Title() const { return QString::asprintf("%02d . %4d", m_nMonth, m_nYear); }

void CSetupCalendarWnd::Paint() {
    ui::CPaintDC dc(this);
    win::RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(win::RECT{client.left + 2, client.top + 25, client.right - 2, client.bottom - 2},
                     RGB(0x8D, 0xCB, 0xED));
    dc.SetBkMode(ui::TRANSPARENT);

    // Title.
    ui::CFont titleFont;
    titleFont.CreatePixelFont("Tahoma", 13, ui::FW_BOLD);
    dc.SelectObject(&titleFont);
    dc.SelectStockObject(ui::NULL_BRUSH);
    dc.Rectangle(kTitleRect);
    dc.SetTextColor(RGB(0, 0, 0));
    win::RECT title = kTitleRect;
    dc.DrawText(Title(), &title, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);

    // Weekday headings, each in a font small enough for its column.
    dc.SetTextColor(m_bEnabled ? RGB(0, 0, 0) : RGB(0x64, 0x64, 0x64));
    for (int c = 0; c < 7; ++c) {
        ui::CFont headingFont;
        headingFont.CreatePixelFont("Tahoma", CalendarHeadingHeight(m_headings[c]), ui::FW_BOLD);
        dc.SelectObject(&headingFont);
        win::RECT cell{kGridLeft + kColumnWidth * c, kGridTop, kGridLeft + kColumnWidth * (c + 1), 45};
        dc.DrawText(m_headings[c], &cell, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
        // The font is local to this pass of the loop and must be out of the context before it is
        // destroyed.
        dc.SelectObject(static_cast<ui::CFont*>(nullptr));
    }

    // Days.
    ui::CFont dayFont;
    dayFont.CreatePixelFont("Tahoma", 13);
    dc.SelectObject(&dayFont);
    ui::CPen circlePen(ui::PS_SOLID, 1, RGB(0, 0, 0xFF));
    ui::CBrush circleBrush(RGB(0xE1, 0xE1, 0xE1));
    // The day number alone is not enough: without this test the same day would be circled in every
    // month.
    const bool selectedMonth = m_selected.wYear == m_nYear && m_selected.wMonth == m_nMonth;
    const int length = DaysInShownMonth();
    int n = 1;
    for (int row = 0; row < 6 && n <= length; ++row) {
        // Only the first row starts at an offset. If a 31-day month starts on weekday 5, row 0
        // holds days 1 and 2, row 1 starts with 3 and row 5 with 31, which is why six rows are
        // needed.
        for (int column = row == 0 ? m_nFirstWeekday : 0; column < 7 && n <= length; ++column, ++n) {
            const int x = kGridLeft + kColumnWidth * column + 5;
            const int y = static_cast<int>(kGridTop + RowHeight() * row + 14);
            if (selectedMonth && n == m_selected.wDay) {
                dc.SelectObject(&circlePen);
                dc.SelectObject(&circleBrush);
                dc.Ellipse(x - 4, y - 2, x + 17, y + 17);
                dc.SelectObject(static_cast<ui::CPen*>(nullptr));
                dc.SelectObject(static_cast<ui::CBrush*>(nullptr));
            }
            // Column 0 is Sunday and drawn red, but the disabled grey takes precedence.
            dc.SetTextColor(!m_bEnabled ? RGB(0x96, 0x96, 0x96) : column == 0 ? RGB(0xFF, 0x28, 0x28) : RGB(0, 0, 0));
            // A single digit is moved 4 pixels right to sit near the middle of the space for two.
            dc.TextOut(n < 10 ? x + 4 : x, y, QString::number(n));
        }
    }
    dc.SelectObject(static_cast<ui::CFont*>(nullptr));
}

void CSetupCalendarWnd::OnClick(int x, int y) {
    if (!m_bEnabled) return;
    // The strict limits keep x within 6 to 172, so the column below is 0 to 6.
    if (x > kAreaLeft && x < kAreaRight && y > kAreaTop && y < kAreaBottom) {
        // floor matters at y = 41, where the quotient is negative: it gives row -1, whose cells
        // all yield n of 0 or less, while a plain cast would give row 0.
        const int row = static_cast<int>(std::floor((y - 42) / RowHeight()));
        const int column = (x - kGridLeft) / kColumnWidth;
        // Reverses the layout in Paint. With first weekday 5, a click at x = 60 in row 1 has
        // column 55 / 24 = 2 and gives 7 + 2 - 5 + 1 = 5. Blank cells before day 1 or after the
        // last day fall outside the check that follows.
        const int n = 7 * row + column - m_nFirstWeekday + 1;
        if (n >= 1 && n <= DaysInShownMonth()) {
            m_selected.wYear = static_cast<win::WORD>(m_nYear);
            m_selected.wMonth = static_cast<win::WORD>(m_nMonth);
            m_selected.wDay = static_cast<win::WORD>(n);
            // The message carries no date, so the selection must be stored before it is posted.
            // Picking the day already selected posts it again.
            if (m_pNotify) m_pNotify->PostMessage(WM_CALENDAR_DAY_PICKED, 0, 0);
        }
    }
    Invalidate();
}

ui::LRESULT CSetupCalendarWnd::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (msg) {
    case win::WM_PAINT: Paint(); return 0;
    case win::WM_LBUTTONDOWN: OnClick(ui::GET_X_LPARAM(lParam), ui::GET_Y_LPARAM(lParam)); return 0;
    case win::WM_COMMAND:
        // The low word of wParam is the control's id. Other commands go on to the base class.
        if (LOWORD(wParam) == IDC_PREV_MONTH) {
            MoveMonth(-1);
            return 0;
        }
        if (LOWORD(wParam) == IDC_NEXT_MONTH) {
            MoveMonth(1);
            return 0;
        }
        break;
    default: break;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

}  // namespace setup_pages
