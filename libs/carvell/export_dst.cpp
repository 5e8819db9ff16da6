/*
 * Shows a small dialog with a two-entry drop-down list and an OK button, and turns the chosen
 * entry into the value GetAnswer returns. The language file name must be set in the constructor,
 * because OnInitDialog reads the texts from it when it builds the controls.
 */
#include "libs/carvell/export_dst.h"

namespace carvell {

using namespace ui;

CExportDST::CExportDST(CWnd* parent, const std::u16string& languageFile) : CDialog(IDD, parent) {
    m_texts.m_strFileName = languageFile;
    SetInitialSize(220, 84);
}

win::BOOL CExportDST::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(QStringLiteral("DST"));
    m_choice.Create(CBS_DROPDOWNLIST | WS_CHILD | WS_VISIBLE | WS_TABSTOP, MakeRect(12, 14, 208, 38), this,
                    IDC_DST_CHOICE);
    m_choice.AddString(QString::fromStdU16String(m_texts.IniFileReadStringEx(u"MENU", u"ID_DST_OFF", u"DST off")));
    m_choice.AddString(QString::fromStdU16String(m_texts.IniFileReadStringEx(u"MENU", u"ID_DST_ON", u"DST on")));
    // Entry 0 is "DST off", which agrees with the initial m_nAnswer, so OK without touching the
    // list gives DST_OFF.
    m_choice.SetCurSel(0);
    m_ok.Create(QString::fromStdU16String(m_texts.IniFileReadStringEx(u"CONNECTION", u"ID_CONN_OK", u"")),
                BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP, MakeRect(130, 48, 208, 74), this, IDOK);
    return TRUE;
}

win::LRESULT CExportDST::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_DST_CHOICE && HIWORD(wParam) == CBN_SELCHANGE) {
        // List positions run opposite to the answer values: index 0 gives 1 and index 1 gives 0.
        // Changing the order of the AddString calls means changing this test.
        m_nAnswer = m_choice.GetCurSel() == 0 ? DST_OFF : DST_ON;
        return 0;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace carvell
