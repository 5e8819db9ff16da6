#pragma once
// CCalendar: the small month calendar of the search tabs (dialog 301). It
// marks the days that have recordings, pages through months, and tells its
// owner by posting WM_CAL_DATE_PICKED when a recorded day or "Go to today"
// is chosen and WM_CAL_MONTH_CHANGED when the shown month changes (also
// once when it opens), after which the owner supplies the month's recorded
// days with SetMonthInfo. It ignores every key while it has the focus.
//
//   m_calendar = std::make_unique<CCalendar>(this, langId);
//   m_calendar->SetPosition(x, y, x + 183, y + 185);
//   m_calendar->SetDate(date);
//   m_calendar->DoModal();
#include "common/play_records/month_info.h"
#include "imports/yarrik/config_file_io.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/static_ctrl.h"

#include <cstdint>

constexpr win::UINT WM_CAL_DATE_PICKED = 1124;
constexpr win::UINT WM_CAL_MONTH_CHANGED = 1125;

class CCalendar : public ui::CDialog {
public:
    enum : win::UINT {
        IDD = 301,
        IDC_TODAY = 1029,
        IDC_CLOSE = 1030,
        IDC_PREV_MONTH = 1031,
        IDC_NEXT_MONTH = 1032,
        IDC_TITLE = 1033,
    };
    static constexpr int kWidth = 183;
    static constexpr int kHeight = 185;
    // The day grid, in client coordinates.
    static constexpr int kGridLeft = 5, kGridTop = 30, kGridRight = 173, kGridBottom = 155;

    // `owner` receives the two messages; `langId` chooses the language file.
    CCalendar(ui::CWnd* owner, win::WORD langId);

    // Where the calendar opens (screen coordinates).
    void SetPosition(int left, int top, int right, int bottom);
    // The selected date: year, month, day of week, day, hour, minute,
    // second, milliseconds as four 32-bit words; shows its month. A month
    // outside 1..12 keeps the shown month.
    void SetDate(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);
    void SetDate(const win::SYSTEMTIME& date);
    void GetDate(uint32_t* w0, uint32_t* w1, uint32_t* w2, uint32_t* w3) const;
    win::SYSTEMTIME GetDate() const { return m_selected; }
    void SetMonthInfo(tagMonthInfo info) { m_monthInfo = info; }
    const tagMonthInfo& GetMonthInfo() const { return m_monthInfo; }
    // Ends the dialog as its Close button does.
    win::BOOL Close();

    // The shown month.
    win::WORD GetYear() const { return m_wYear; }
    win::WORD GetMonth() const { return m_wMonth; }
    // 0 Sunday .. 6 Saturday.
    int GetFirstWeekday() const { return m_nFirstWeekday; }
    int DaysInMonth() const { return m_daysPerMonth[m_wMonth]; }
    // Pages by `delta` months and tells the owner.
    void ChangeMonth(int delta);
    // Paging back stops at this month ("<<" there does nothing); no limit
    // unless set.
    void SetEarliestMonth(int year, int month) { m_nEarliestMonth = year * 12 + month - 1; }

    // Weekday (0 Sunday) of the first day of a month, and its length.
    static int FirstWeekday(int year, int month);
    static int MonthLength(int year, int month);

    ui::BOOL OnInitDialog() override;
    ui::BOOL PreTranslateMessage(ui::MSG* msg) override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    void ShowMonth(int year, int month);
    void OnPaint();
    void OnLButtonDown(int x, int y);
    void GoToToday();
    void Notify(win::UINT msg);

    ui::CWnd* m_pOwner;
    win::WORD m_langId;
    CConfigFileIO m_lang;
    ui::CButton m_prev, m_next, m_today, m_close;
    ui::CStatic m_title;
    ui::CFont m_boldFont;
    ui::CFont m_textFont;
    win::SYSTEMTIME m_selected{};
    win::WORD m_wYear = 2000;
    win::WORD m_wMonth = 1;
    int m_nFirstWeekday = 6;
    int m_daysPerMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    tagMonthInfo m_monthInfo{};
    double m_cellWidth = (kGridRight - kGridLeft) / 7.0;
    double m_cellHeight = (kGridBottom - kGridTop) / 7.0;
    int m_nEarliestMonth = -1;  // year * 12 + month - 1
    ui::RECT m_popup{0, 0, 0, 0};
    bool m_bPositioned = false;
};
