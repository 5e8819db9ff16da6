#pragma once
// CSetupDlgScheduleSpecial (3243): the date of a special day, picked on the
// month calendar. Empty input adds a day (the name the user types is not
// used: the page names the day after its date); an input entry with a name
// edits that day, its date shown and its name read-only. On OK the result
// is the calendar's selected date.
#include "libs/sallow/page_controls.h"
#include "libs/sallow/schedule_area.h"
#include "libs/sallow/tindra_page.h"

#include "common/controls/flat_edit.h"
#include "common/setup_pages/setup_calendar_wnd.h"
#include "platform/ui/button.h"
#include "platform/ui/static_ctrl.h"

namespace sallow {

class CSetupDlgScheduleSpecial : public CTindraPage {
public:
    enum : win::UINT { IDD = 3243, IDC_NAME = 5075, IDC_CALENDAR_FRAME = 5455 };
    static constexpr int kNameLimit = 21;

    explicit CSetupDlgScheduleSpecial(ui::CWnd* parent);

    ui::BOOL OnInitDialog() override;
    void OnOK() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

    // Filled by the page before the run for an edit.
    SpecialDayEntry m_input{};
    // The picked date, set on OK.
    win::SYSTEMTIME m_result{};

    bool EditMode() const { return m_input.name[0] != u'\0'; }
    setup_pages::CSetupCalendarWnd& Calendar() { return m_calendar; }

private:
    CPageControls m_fixed;
    ui::CStatic m_calendarFrame;
    CExtFlatEdit m_name;
    ui::CButton m_ok;
    ui::CButton m_cancel;
    setup_pages::CSetupCalendarWnd m_calendar;
};

}  // namespace sallow
