/*
 * Asks for a password and ends with IDOK when it matches the text given to the constructor.
 * OnInitDialog builds the controls in code; OnOK compares, wipes its copy and either closes the
 * dialog or shows a message and waits for another try. The expected text is held as the dialog's
 * own copy until the destructor overwrites it.
 */
#include "libs/quorra/change_pass_dlg.h"

#include "libs/quorra/page_helpers.h"
#include "libs/quorra/quorra_app.h"

#include "platform/win/secret_store.h"

#include <algorithm>

namespace quorra {

namespace {

// Equal texts, compared without stopping at the first difference.
bool SameSecret(std::u16string_view a, std::u16string_view b) {
    // Starts non-zero for unequal lengths, because the shorter text is padded with zeros below and
    // a trailing NUL would otherwise compare equal.
    char16_t differ = a.size() == b.size() ? 0 : 1;
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) differ |= (i < a.size() ? a[i] : 0) ^ (i < b.size() ? b[i] : 0);
    return differ == 0;
}

}  // namespace

CChangePassDlg::CChangePassDlg(CQuorraApp& app, ui::CWnd* parent, std::u16string_view expected)
    : ui::CDialog(IDD, parent), m_app(app), m_expected(expected) {
    SetInitialSize(260, 110);
}

CChangePassDlg::~CChangePassDlg() {
    // Must come before the string member is destroyed, which gives its memory back.
    win::WipeMemory(m_expected.data(), m_expected.size() * sizeof(char16_t));
    DestroyWindow();
}

ui::BOOL CChangePassDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    using namespace ui;
    const win::DWORD child = WS_CHILD | WS_VISIBLE;
    m_label.Create(QString(), child | SS_LEFT, win::RECT{14, 16, 100, 34}, this, IDC_PASSWORD_LABEL);
    m_passwordEdit.Create(child | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, win::RECT{104, 14, 246, 36}, this,
                          IDC_PASSWORD);
    m_passwordEdit.SetPasswordChar(u'*');
    m_passwordEdit.SetLimitText(kPasswordLimit);
    m_passwordEdit.SetWindowText(QString());
    m_ok.Create(QString(), child | WS_TABSTOP | BS_DEFPUSHBUTTON, win::RECT{162, 70, 246, 96}, this, IDOK);
    m_ok.SetWindowText("OK");
    SetWindowText("Password Confirm");
    m_label.SetWindowText(LangText(m_app, u"SETUP_NETWORK", u"ID_NETWORK_DDNS_PASS"));
    m_passwordEdit.SetFocus();
    return TRUE;
}

void CChangePassDlg::OnOK() {
    std::u16string typed = m_passwordEdit.GetWindowText().toStdU16String();
    const bool empty = m_expected.empty();
    // Two empty texts would compare equal, so an empty expected password is refused before the
    // comparison.
    const bool same = !empty && SameSecret(typed, m_expected);
    win::WipeMemory(typed.data(), typed.size() * sizeof(char16_t));
    m_passwordEdit.SetWindowText(QString());
    if (same) {
        EndDialog(ui::IDOK);
        return;
    }
    ShowMessage(m_app, this, empty ? u"ID_MSG_INPUTPASS" : u"ID_MSG_INCORRECTPASS");
    m_passwordEdit.SetFocus();
}

}  // namespace quorra
