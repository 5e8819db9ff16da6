#pragma once
// CSetupCalendarWnd: the month calendar of the special-day dialogs. One
// month as a grid of days under a title "MM . YYYY" with "<" and ">"
// buttons; a click on a day selects it and posts WM_CALENDAR_DAY_PICKED to
// the parent given at creation. The owner reads `m_selected` directly and
// may set year, month and day together with the shown month (then
// MoveMonth(0) and a repaint).
#include "platform/ui/button.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/wnd.h"
#include "platform/win/zr_export.h"

#include <QString>

#include <array>

namespace setup_pages {

constexpr win::UINT WM_CALENDAR_DAY_PICKED = 1124;

// Month arithmetic of the calendar: the weekday (0 Sunday) of the first day
// of a month, and the month's length (February by the Gregorian rule).
ZR_EXPORT int CalendarMonthLength(int year, int month);
ZR_EXPORT int CalendarFirstWeekday(int year, int month);
// The pixel height of the bold font of a weekday heading: 12, or less where
// the text would run into the next column (three-letter names), at least 8.
ZR_EXPORT int CalendarHeadingHeight(const QString& heading);

class ZR_EXPORT CSetupCalendarWnd : public ui::CWnd {
public:
    enum : win::UINT { IDC_PREV_MONTH = 110, IDC_NEXT_MONTH = 111 };

    CSetupCalendarWnd() = default;
    ~CSetupCalendarWnd() override;

    // A child of `parent` at the rectangle, showing and selecting today;
    // `headings` are the weekday texts, Sunday first. 1, or 0 when the
    // window cannot be made.
    win::BOOL Create(ui::CWnd* parent, int left, int top, int right, int bottom,
                     const std::array<QString, 7>& headings);
    void EnableCalendar(win::BOOL enable);
    bool IsCalendarEnabled() const { return m_bEnabled; }
    // Moves the shown month by -1, 0 or +1 and repaints.
    void MoveMonth(int delta);
    // Selects the date and shows its month (a month outside 1..12 shows
    // January or December).
    void ShowDate(int year, int month, int day);

    int ShownYear() const { return m_nYear; }
    int ShownMonth() const { return m_nMonth; }
    int FirstWeekday() const { return m_nFirstWeekday; }
    int DaysInShownMonth() const { return m_days[m_nMonth - 1]; }
    // The title as painted.
    QString Title() const;

    win::SYSTEMTIME m_selected{};

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    void Paint();
    void OnClick(int x, int y);
    double RowHeight() const { return (175.0 - 30.0) / 7.0; }

    ui::CWnd* m_pNotify = nullptr;
    std::array<QString, 7> m_headings;
    std::array<int, 12> m_days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int m_nYear = 1970;
    int m_nMonth = 1;
    int m_nFirstWeekday = 4;
    bool m_bEnabled = true;
    ui::CFont m_font;
    ui::CFont m_boldFont;
    ui::CButton m_prev;
    ui::CButton m_next;
};

}  // namespace setup_pages
