/*
 * Builds the special-day dialog's controls in code and returns the chosen date through m_result.
 * OnInitDialog reads m_input once, so an edit needs it filled before the dialog runs; a non-empty
 * name there switches the captions, the shown date and the name box to editing. Picking a day
 * changes only the calendar's own selection, which OnOK copies out.
 */
#include "libs/sallow/setup_dlg_schedule_special.h"

#include "common/setup_pages/field_text.h"

namespace sallow {

using win::RECT;

namespace {

// Used twice, for the frame and for the calendar laid over it, so the two stay aligned.
constexpr RECT kCalendarRect{22, 70, 207, 247};

}  // namespace

CSetupDlgScheduleSpecial::CSetupDlgScheduleSpecial(ui::CWnd* parent) : CTindraPage(IDD, parent) {
    SetInitialSize(230, 296);
}

ui::BOOL CSetupDlgScheduleSpecial::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    m_fixed.Create(this, {
                             {ControlKind::Label, 5072, {12, 14, 70, 34}},
                             {ControlKind::Label, 5073, {12, 46, 70, 66}},
                         });
    const win::DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    m_name.Create(child | ui::ES_AUTOHSCROLL, RECT{74, 12, 218, 34}, this, IDC_NAME);
    m_calendarFrame.Create(QString(), child, kCalendarRect, this, IDC_CALENDAR_FRAME);
    m_ok.Create(QString(), child | ui::BS_DEFPUSHBUTTON, RECT{30, 260, 110, 286}, this, ui::IDOK);
    m_cancel.Create(QString(), child | ui::BS_PUSHBUTTON, RECT{120, 260, 200, 286}, this, ui::IDCANCEL);

    SetWindowText(LangText(u"SETUP_SCHEDULE", u"ID_SCHEDULE_SPECIAL_DAY_LIST", u"Special Day List"));
    // 5072 and 5073 are the labels created above; an id must match in both lists for a label to
    // get its caption.
    CPageControls::SetCaptions(this, {
                                         {5072, u"SETUP_SCHEDULE", u"ID_SCHEDULE_SPECIAL_NAME", u""},
                                         {5073, u"SETUP_SCHEDULE", u"ID_SCHEDULE_SPECIAL_DATE", u""},
                                         {ui::IDOK, u"SETUP_SCHEDULE", u"ID_SCHEDULE_SPECIAL_ADD", u"Add"},
                                         {ui::IDCANCEL, u"CONNECTION", u"ID_CONN_CANCEL", u"Cancel"},
                                     });
    const std::array<QString, 7> letters = {"S", "M", "T", "W", "T", "F", "S"};
    // Over the frame's client area, which has no border of its own.
    m_calendar.Create(this, kCalendarRect.left, kCalendarRect.top, kCalendarRect.right, kCalendarRect.bottom, letters);
    m_name.SetLimitText(kNameLimit);
    m_name.SetReadOnly(FALSE);
    // Runs after the calendar and the name box exist, since it writes to both.
    if (EditMode()) {
        m_ok.SetWindowText(LangText(u"CONNECTION", u"ID_CONN_EDIT", u"Edit"));
        m_calendar.ShowDate(m_input.date.wYear, m_input.date.wMonth, m_input.date.wDay);
        m_calendar.UpdateWindow();
        m_name.SetWindowText(QString::fromStdU16String(setup_pages::ReadWideFieldText(m_input.name)));
        m_name.SetReadOnly(TRUE);
    }
    m_bInitialized = true;
    return TRUE;
}

void CSetupDlgScheduleSpecial::OnOK() {
    // Taken before the base call ends the dialog; on Cancel m_result keeps its earlier value.
    m_result = m_calendar.m_selected;
    CTindraPage::OnOK();
}

ui::LRESULT CSetupDlgScheduleSpecial::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    // Handled with nothing to do, because the selection is read from the calendar on OK.
    if (msg == setup_pages::WM_CALENDAR_DAY_PICKED) return 0;
    return CTindraPage::WindowProc(msg, wParam, lParam);
}

}  // namespace sallow
