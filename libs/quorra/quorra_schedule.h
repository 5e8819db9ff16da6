#pragma once
// CQuorraSchedule: the Schedule page (302). It edits the recording schedule
// of the schedule section: for each weekday and camera the mode of every
// hour (painted in the schedule window), copies of one weekday onto others,
// and up to ten special days with a name, a date and a schedule of their
// own, listed in a grid and dated with the month calendar. It keeps a saved
// and an edited copy of the section; the edits live in the window's working
// copy until the page gathers them.
#include "libs/quorra/quorra_page.h"
#include "libs/quorra/schedule_wnd.h"
#include "libs/quorra/special_days.h"

#include "common/controls/dvr_check_box.h"
#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/controls/special_day_grid.h"
#include "common/setup_pages/setup_calendar_wnd.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

#include <array>
#include <string>
#include <vector>

namespace quorra {

constexpr int kSpecialDayMax = 10;
constexpr int kScheduleModeButtons = 12;

// The calendar's weekday names of a language, Sunday first: the Korean and
// Chinese one-syllable names for 1042 and 2052, else `languageTexts`.
std::array<QString, 7> CalendarDayNames(int langId, const std::array<QString, 7>& languageTexts);

class CQuorraSchedule : public CQuorraPage {
public:
    enum : win::UINT {
        IDC_MODE_FIRST = 1100,  // to 1111, in the order of the mode table
        IDC_DAY_FIRST = 1120,   // to 1126, Sunday first
        IDC_COPY_FROM = 1130,
        IDC_COPY_TO = 1131,
        IDC_COPY = 1132,
        IDC_HOLIDAY = 1133,
        IDC_NAME_LABEL = 1134,
        IDC_NAME = 1135,
        IDC_ADD = 1136,
        IDC_DELETE = 1137,
        IDC_SPECIAL_GRID = 1138,
        IDC_SCHEDULE = 1139,
        IDC_PAGE_GROUP = 1140,
        IDC_COPY_GROUP = 1141,
        IDC_FROM_LABEL = 1142,
        IDC_TO_LABEL = 1143,
    };
    using Section = CScheduleWnd::Section;

    explicit CQuorraSchedule(CQuorraApp& app);
    ~CQuorraSchedule() override;

    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    int IsChanged() override;
    void Save() override;

    // The user's operations, as the controls run them.
    void OnDayButton(int day);
    void OnModeButton(int index);
    void OnHoliday(bool on);
    void OnCopy();
    void OnAddSpecialDay();
    void OnDeleteSpecialDay();
    void OnGridClick();
    void OnGridKey(win::UINT key);

    // What the page shows and holds.
    CScheduleWnd& Window() { return m_schedule; }
    setup_pages::CSetupCalendarWnd& Calendar() { return m_calendar; }
    CSpecialDayGrid& SpecialGrid() { return m_grid; }
    CExtFlatEdit& NameEdit() { return m_name; }
    CExtFComboBox& FromList() { return m_from; }
    CExtFComboBox& ToList() { return m_to; }
    CDvrCheckBox& ModeButton(int index) { return m_modes[index]; }
    CDvrCheckBox& DayButton(int day) { return m_days[day]; }
    CDvrCheckBox& HolidayBox() { return m_holiday; }
    ui::CButton& AddButton() { return m_add; }
    const std::vector<SpecialDay>& SpecialDays() const { return m_special; }
    const Section& Edited() const { return m_edited; }
    const Section& Saved() const { return m_saved; }
    int CurrentWeekday() const { return m_nWeekday; }
    int CopyTarget() const { return m_nCopyTarget; }
    int CurrentMode() const { return m_nMode; }
    bool HolidayMode() const { return m_bHoliday; }
    const win::SYSTEMTIME& PickedDate() const { return m_picked; }
    const std::array<QString, 7>& CalendarNames() const { return m_calendarNames; }

private:
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText);
    void CreateControls();
    void PrepareControls();
    void BuildSpecialDayList();
    // Moves the window's used special-day slots to the front, in order, so
    // that list entry i and window slot i are one special day.
    void PackWindowSlots();
    void RefreshGrid();
    void Gather();
    void EnableForHoliday();
    void CheckOnly(CDvrCheckBox* buttons, int count, int index);
    void OnCommand(win::WORD id, win::WORD code);

    Section m_saved{};
    Section m_edited{};
    std::vector<SpecialDay> m_special;
    int m_nSpecialCount = 0;
    int m_nWeekday = 0;
    int m_nCopyTarget = 7;
    int m_nMode = 0;
    bool m_bHoliday = false;
    win::SYSTEMTIME m_picked{};
    std::array<QString, 7> m_dayTexts;
    std::array<QString, 7> m_calendarNames;
    std::array<std::u16string, 3> m_columnTitles;

    ui::CFont m_boldFont;
    ui::CButton m_pageGroup;
    ui::CButton m_copyGroup;
    std::array<CDvrCheckBox, kScheduleModeButtons> m_modes;
    std::array<CDvrCheckBox, 7> m_days;
    ui::CStatic m_fromLabel;
    ui::CStatic m_toLabel;
    CExtFComboBox m_from;
    CExtFComboBox m_to;
    ui::CButton m_copy;
    CDvrCheckBox m_holiday;
    ui::CStatic m_nameLabel;
    CExtFlatEdit m_name;
    ui::CButton m_add;
    ui::CButton m_delete;
    CSpecialDayGrid m_grid;
    CScheduleWnd m_schedule;
    setup_pages::CSetupCalendarWnd m_calendar;
};

}  // namespace quorra
