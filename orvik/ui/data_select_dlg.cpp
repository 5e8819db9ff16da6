/*
 * Builds the dialog's controls in code when it opens, fills the drop-down list with the numbers
 * from 1 up to m_nCount and, on OK, hands the choice back in m_nSelected. The list accepts no
 * typed text, so a choice is one of its entries.
 */
#include "orvik/ui/data_select_dlg.h"

#include "orvik/ui/dialog_text.h"

namespace orvik {

using namespace ui;

CDataSelectDlg::CDataSelectDlg(CWnd* parent, CLanguageText& text) : CDialog(IDD, parent), m_text(text) {
    SetInitialSize(300, 130);
    SetResizable(TRUE);
}

CDataSelectDlg::~CDataSelectDlg() = default;

BOOL CDataSelectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(DialogText(m_text, u"MESSAGE", u"ID_MSG_DUPLICATE_DATA_SEL", u"Duplicate data select"));
    m_message.Create(
        DialogText(m_text, u"MESSAGE", u"ID_MSG_DUPLICATE_DATA_EXISTON",
                   u"Duplicate data exist on the specified time. Use the data to select from the list below:"),
        SS_LEFT | WS_VISIBLE, RECT{10, 10, 290, 46}, this, IDC_MESSAGE);
    m_listCaption.Create(DialogText(m_text, u"MESSAGE", u"ID_MSG_DUPLICATE_DATE_LIST", u"Duplicate data list :"),
                         SS_LEFT | WS_VISIBLE, RECT{10, 59, 140, 77}, this, IDC_LIST_CAPTION);
    m_list.Create(CBS_DROPDOWNLIST | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, RECT{145, 56, 290, 78}, this, IDC_LIST);
    m_ok.Create(QStringLiteral("OK"), BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, RECT{215, 96, 290, 120}, this, IDOK);
    AddAnchor(IDC_MESSAGE, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDC_LIST, TOP_LEFT, TOP_RIGHT);
    AddAnchor(IDOK, BOTTOM_RIGHT);

    m_list.ResetContent();
    // Added in ascending order, so an entry's list position is its number less one; a count of 0
    // leaves the list empty.
    for (int i = 1; i <= m_nCount; ++i) m_list.AddString(QString::number(i));
    m_list.SetCurSel(0);
    return TRUE;
}

void CDataSelectDlg::OnOK() {
    // Stored before the base class handles OK; choosing "3" gives 2.
    m_nSelected = m_list.GetCurSel();
    CDialog::OnOK();
}

}  // namespace orvik
