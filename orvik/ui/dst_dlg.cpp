/*
 * Shows a modal two-entry list and turns the chosen position into the number that RunDstDialog
 * hands back after OK.
 */
#include "orvik/ui/dst_dlg.h"

#include "orvik/ui/dialog_text.h"

namespace orvik {

using namespace ui;

CDSTDlg::CDSTDlg(CWnd* parent, CLanguageText& text) : CDialog(IDD, parent), m_text(text) { SetInitialSize(200, 76); }

BOOL CDSTDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(QStringLiteral("DST"));
    m_choice.Create(CBS_DROPDOWNLIST | WS_VISIBLE | WS_TABSTOP, RECT{10, 10, 190, 32}, this, IDC_CHOICE);
    m_ok.Create(DialogText(m_text, u"CONNECTION", u"ID_CONN_OK"), BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                RECT{115, 44, 190, 68}, this, IDOK);
    m_choice.AddString(DialogText(m_text, u"MENU", u"ID_DST_OFF", u"DST off"));
    m_choice.AddString(DialogText(m_text, u"MENU", u"ID_DST_ON", u"DST on"));
    m_choice.SetCurSel(0);
    // Matches the entry preselected above, so OK without touching the list gives 1.
    m_nResult = 1;
    return TRUE;
}

LRESULT CDSTDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_CHOICE && HIWORD(wParam) == CBN_SELCHANGE) {
        // Depends on the order of the AddString calls: position 0 gives 1, position 1 gives 0.
        m_nResult = m_choice.GetCurSel() == 0 ? 1 : 0;
        return 0;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

int RunDstDialog(CLanguageText& text) {
    CDSTDlg dlg(nullptr, text);
    // The choice counts only with OK; after Cancel the caller gets the same 0 as for the second
    // entry.
    return dlg.DoModal() == IDOK ? dlg.m_nResult : 0;
}

}  // namespace orvik
