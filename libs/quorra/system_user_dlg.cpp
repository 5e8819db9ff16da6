/*
 * Edits one user's ID, password and level. SetUser must be called before the dialog opens, because
 * OnInitDialog fills the fields from the members it sets. OnOK checks the fields in turn and
 * changes the members only when every check has passed; a failed check goes through Refuse and
 * leaves the dialog open. The password members are overwritten before they are replaced or
 * destroyed.
 */
#include "libs/quorra/system_user_dlg.h"

#include "libs/quorra/page_helpers.h"
#include "libs/quorra/quorra_app.h"

#include "platform/win/secret_store.h"

namespace quorra {

using win::RECT;

namespace {

constexpr const char16_t* kNetwork = u"SETUP_NETWORK";
constexpr const char16_t* kSystem = u"SETUP_SYSTEM";

// Rows are 30 pixels apart, and a field is 2 pixels taller than its label at top and bottom: in
// row 2 the label runs from 76 to 94 and the field from 74 to 96.
constexpr RECT LabelRect(int row) { return {14, 16 + 30 * row, 120, 34 + 30 * row}; }
constexpr RECT EditRect(int row) { return {124, 14 + 30 * row, 286, 36 + 30 * row}; }

// Overwriting has to come first: clear() only sets the length to 0 and leaves the characters in
// the buffer, and afterwards size() would give nothing to wipe.
void Wipe(std::u16string& text) {
    win::WipeMemory(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}

}  // namespace

// The order is the stored level: 0 administrator, 1 power user, 2 normal user. OnOK saves the list
// position directly as the level.
QStringList UserLevelTexts(CQuorraApp& app) {
    return {LangText(app, u"VARROW", u"ID_STATUS_USER_ADMIN"), LangText(app, u"VARROW", u"ID_STATUS_USER_POWER"),
            LangText(app, u"VARROW", u"ID_STATUS_USER_NORMAL")};
}

CSystemUserDlg::CSystemUserDlg(CQuorraApp& app, ui::CWnd* parent) : ui::CDialog(IDD, parent), m_app(app) {
    SetInitialSize(300, 180);
}

CSystemUserDlg::~CSystemUserDlg() {
    Wipe(m_password);
    DestroyWindow();
}

void CSystemUserDlg::SetUser(std::u16string_view id, std::u16string_view password, uint32_t level) {
    m_id = id;
    // Wiped before the assignment, which may move to a larger buffer and free the old one with its
    // text still in it.
    Wipe(m_password);
    m_password = password;
    m_nLevel = level;
}

ui::BOOL CSystemUserDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    using namespace ui;
    const win::DWORD child = WS_CHILD | WS_VISIBLE;
    const win::DWORD edit = child | WS_TABSTOP | ES_AUTOHSCROLL;
    const win::UINT labelIds[4] = {IDC_ID_LABEL, IDC_PASSWORD_LABEL, IDC_CONFIRM_LABEL, IDC_LEVEL_LABEL};
    for (int row = 0; row < 4; ++row)
        m_labels[static_cast<size_t>(row)].Create(QString(), child | SS_LEFT, LabelRect(row), this, labelIds[row]);
    m_idEdit.Create(edit, EditRect(0), this, IDC_ID);
    m_passwordEdit.Create(edit | ES_PASSWORD, EditRect(1), this, IDC_PASSWORD);
    m_confirmEdit.Create(edit | ES_PASSWORD, EditRect(2), this, IDC_CONFIRM);
    m_levelList.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, EditRect(3), this, IDC_LEVEL);
    m_ok.Create(QString(), child | WS_TABSTOP | BS_DEFPUSHBUTTON, RECT{112, 140, 196, 166}, this, IDOK);
    m_cancel.Create(QString(), child | WS_TABSTOP, RECT{202, 140, 286, 166}, this, IDCANCEL);

    const QStringList levels = UserLevelTexts(m_app);
    FillList(m_levelList, levels);
    ShowStoredChoice(m_levelList, m_nLevel);
    m_idEdit.SetLimitText(kIdLimit);
    m_passwordEdit.SetLimitText(kPasswordLimit);
    m_confirmEdit.SetLimitText(kPasswordLimit);
    m_passwordEdit.SetPasswordChar(u'*');
    m_confirmEdit.SetPasswordChar(u'*');
    m_idEdit.SetWindowText(QString::fromStdU16String(m_id));
    m_passwordEdit.SetWindowText(QString::fromStdU16String(m_password));
    m_confirmEdit.SetWindowText(QString::fromStdU16String(m_password));
    for (CExtFlatEdit* e : {&m_idEdit, &m_passwordEdit, &m_confirmEdit}) e->SetImeEnabled(FALSE);
    SetWindowText("User Setting");
    const CaptionRow captions[] = {
        {IDC_ID_LABEL, kNetwork, u"ID_NETWORK_DDNS_ID"},
        {IDC_PASSWORD_LABEL, kNetwork, u"ID_NETWORK_DDNS_PASS"},
        {IDC_CONFIRM_LABEL, kSystem, u"ID_SYSTEM_USER_CONFIRMPASS"},
        {IDC_LEVEL_LABEL, kSystem, u"ID_SYSTEM_USER_LEVEL"},
        {IDOK, u"CONNECTION", u"ID_CONN_OK"},
        {IDCANCEL, u"CONNECTION", u"ID_CONN_CANCEL"},
    };
    SetCaptions(m_app, this, captions);
    // The built-in administrator keeps its ID and level.
    if (!levels.isEmpty() && !levels[0].isEmpty() && QString::fromStdU16String(m_id) == levels[0].toUpper()) {
        m_idEdit.EnableWindow(FALSE);
        m_levelList.EnableWindow(FALSE);
    }
    m_idEdit.SetFocus();
    return TRUE;
}

// Shows the message, then empties the fields named by the flags. Returning void lets OnOK leave
// with `return Refuse(...)`.
void CSystemUserDlg::Refuse(const char16_t* key, bool id, bool passwords) {
    ShowMessage(m_app, this, key);
    if (id) m_idEdit.SetWindowText(QString());
    if (passwords) {
        m_passwordEdit.SetWindowText(QString());
        m_confirmEdit.SetWindowText(QString());
    }
}

// The order of the checks decides which message appears when several things are wrong. A refused
// character keeps what was typed, while the other password errors empty both password fields.
void CSystemUserDlg::OnOK() {
    const QString id = m_idEdit.GetWindowText();
    const QString password = m_passwordEdit.GetWindowText();
    if (id.isEmpty()) return Refuse(u"ID_MSG_INPUTUSER", true, true);
    if (password.isEmpty()) return Refuse(u"ID_MSG_INPUTPASS", false, true);
    if (password.size() < kMinPassword) return Refuse(u"ID_MSG_SHORT_PASS", false, true);
    for (QChar c : password)
        if (kRefusedPasswordCharacters.find(c.unicode()) != std::u16string_view::npos)
            return Refuse(u"ID_MSG_INCORRECTPASS", false, false);
    if (m_confirmEdit.GetWindowText() != password) return Refuse(u"ID_MSG_FAIL_CONFIRMPASS", false, true);
    // From here on everything has passed, so the members change together. The texts are cut to the
    // same limits that the edit fields were given.
    m_id = id.left(kIdLimit).toStdU16String();
    Wipe(m_password);
    m_password = password.left(kPasswordLimit).toStdU16String();
    // Without a choice (a stored level the list does not hold) the level stays.
    if (const int level = m_levelList.GetCurSel(); level >= 0) m_nLevel = static_cast<uint32_t>(level);
    // Empties the edit controls so that they do not keep the password after the dialog ends.
    m_passwordEdit.SetWindowText(QString());
    m_confirmEdit.SetWindowText(QString());
    EndDialog(ui::IDOK);
}

}  // namespace quorra
