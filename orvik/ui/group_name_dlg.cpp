/*
 * Builds the name dialog's controls in code and hands the typed name back in two forms, a QString
 * and a zero-terminated buffer. The purpose given to the constructor picks the label, the caption,
 * the warning text and whether the caller's preset name is kept. The buffer is filled only once OK
 * accepts a name, so after a cancel it holds what it held before.
 */
#include "orvik/ui/group_name_dlg.h"

#include "platform/ui/modal_service.h"

namespace orvik {

using namespace ui;

CGroupNameDlg::CGroupNameDlg(CWnd* parent, int purpose, CLanguageText& text)
    : CDialog(IDD, parent), m_nPurpose(purpose), m_text(text) {
    SetInitialSize(250, 96);
}

QString CGroupNameDlg::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) {
    const std::u16string s = m_text.Text(section, key, defaultText);
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

BOOL CGroupNameDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const bool favorite = m_nPurpose == kAddFavorite || m_nPurpose == kEditFavorite;
    m_label.Create(favorite ? Text(u"MENU", u"ID_MENU_NAME_FAVORITE", u"Favorite Name")
                            : Text(u"GROUP", u"ID_GROUP_NAME", u"Group Name"),
                   SS_LEFT | WS_VISIBLE, RECT{10, 14, 100, 32}, this, IDC_LABEL);
    m_edit.Create(ES_AUTOHSCROLL | WS_VISIBLE, RECT{105, 10, 240, 32}, this, IDC_NAME);
    m_edit.LimitText(kMaxTyped);
    m_ok.Create(Text(u"CONNECTION", u"ID_CONN_OK", u""), BS_DEFPUSHBUTTON | WS_VISIBLE, RECT{80, 56, 155, 84}, this,
                IDOK);
    m_cancel.Create(Text(u"CONNECTION", u"ID_CONN_CANCEL", u""), BS_PUSHBUTTON | WS_VISIBLE, RECT{165, 56, 240, 84},
                    this, IDCANCEL);
    switch (m_nPurpose) {
    case kAddFavorite: SetWindowText(Text(u"MENU", u"ID_MENU_ADD_FAVORITE", u"Add Favorite")); break;
    case kEditFavorite: SetWindowText(Text(u"MENU", u"ID_MENU_EDIT_FAVORITE", u"Edit Favorite")); break;
    case kAddGroup: SetWindowText(Text(u"GROUP", u"ID_GROUP_ADD_GROUP", u"Add Group")); break;
    default: SetWindowText(Text(u"GROUP", u"ID_GROUP_EDIT_GROUP", u"Edit Group")); break;
    }
    // The add forms start empty even if the caller preset a name; the edit forms show it.
    if (m_nPurpose == kAddFavorite || m_nPurpose == kAddGroup) m_strName.clear();
    // Cuts a longer preset to the typing limit: a 20-character name shows its first 15.
    m_edit.SetWindowText(m_strName.left(kMaxTyped));
    m_edit.SetFocus();
    return FALSE;  // the focus is set
}

void CGroupNameDlg::OnOK() {
    m_strName = m_edit.GetWindowText();
    if (m_strName.isEmpty()) {
        const bool favorite = m_nPurpose == kAddFavorite || m_nPurpose == kEditFavorite;
        MessageBox(this,
                   favorite ? Text(u"MESSAGE", u"ID_MSG_FAVORITE_NO_NAME", u"Enter a Favorite name.")
                            : Text(u"MESSAGE", u"ID_MSG_GROUP_NO_NAME", u"Enter a Group name."),
                   GetWindowText(), MB_OK | MB_ICONWARNING);
        // Returning before the base OnOK keeps the dialog open for another try.
        return;
    }
    // With the whole buffer zeroed and at most 31 of its 32 units copied, a terminator remains: a
    // 15-unit name leaves indexes 15 to 31 zero.
    std::fill(std::begin(m_szName), std::end(m_szName), u'\0');
    const std::u16string name = m_strName.left(31).toStdU16String();
    std::copy(name.begin(), name.end(), m_szName);
    CDialog::OnOK();
}

}  // namespace orvik
