/*
 * Asks for the user ID and password of one site and leaves them in two fixed buffers for the
 * caller to read after DoModal. OnInitDialog builds the controls from the language texts and puts
 * the focus in the user ID box. OnOK refuses to close without a site name and a user ID; otherwise
 * it copies both texts and ends the dialog.
 */
#include "orvik/ui/remote_login_dlg.h"

#include <algorithm>

#include "orvik/ui/dialog_text.h"
#include "platform/ui/modal_service.h"

namespace orvik {

using namespace ui;

namespace {

// At most 31 characters are copied into 32 zeroed places, so the result is always terminated and
// nothing of a longer earlier text remains behind it.
void CopyText(const QString& text, char16_t (&out)[32]) {
    std::fill(std::begin(out), std::end(out), u'\0');
    const std::u16string s = text.left(31).toStdU16String();
    std::copy(s.begin(), s.end(), out);
}

}  // namespace

// The site name is copied, but the language texts are kept by reference and must outlive the
// dialog.
CRemoteLoginDlg::CRemoteLoginDlg(const QString& siteName, int protocol, CWnd* parent, CLanguageText& text)
    : CDialog(IDD, parent), m_strSiteName(siteName), m_nProtocol(protocol), m_text(text) {
    SetInitialSize(260, 130);
}

BOOL CRemoteLoginDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(DialogText(m_text, u"LOGIN", u"ID_LOGIN_TITLE"));
    m_siteLabel.Create(DialogText(m_text, u"LOGIN", u"ID_LOGIN_SITENAME"), SS_LEFT | WS_VISIBLE, RECT{10, 13, 90, 31},
                       this, IDC_SITE_LABEL);
    m_site.Create(m_strSiteName, SS_LEFT | WS_VISIBLE, RECT{95, 13, 250, 31}, this, IDC_SITE);
    m_userLabel.Create(DialogText(m_text, u"LOGIN", u"ID_LOGIN_USERID"), SS_LEFT | WS_VISIBLE, RECT{10, 41, 90, 59},
                       this, IDC_USER_LABEL);
    m_user.Create(ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP, RECT{95, 38, 250, 60}, this, IDC_USER);
    m_passwordLabel.Create(DialogText(m_text, u"LOGIN", u"ID_LOGIN_PASSWORD"), SS_LEFT | WS_VISIBLE,
                           RECT{10, 69, 90, 87}, this, IDC_PASSWORD_LABEL);
    m_password.Create(ES_AUTOHSCROLL | ES_PASSWORD | WS_VISIBLE | WS_TABSTOP, RECT{95, 66, 250, 88}, this,
                      IDC_PASSWORD);
    m_ok.Create(DialogText(m_text, u"CONNECTION", u"ID_CONN_OK"), BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                RECT{90, 98, 165, 122}, this, IDOK);
    m_cancel.Create(DialogText(m_text, u"CONNECTION", u"ID_CONN_CANCEL"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                    RECT{175, 98, 250, 122}, this, IDCANCEL);

    m_user.SetWindowText(QString());
    // Both limits, 23 here and 12 for the password, lie below the 31 characters CopyText takes, so
    // typed text is not cut there.
    m_user.LimitText(kMaxUserID);
    m_password.SetPasswordChar(u'*');
    m_password.LimitText(kMaxPassword);
    m_user.SetFocus();
    return FALSE;  // the focus is set
}

LRESULT CRemoteLoginDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The dialog hands its own focus on to the user ID box.
    if (msg == WM_SETFOCUS && m_user.m_hWnd) {
        // The handle test covers a focus message that comes before the box has been created; that
        // one goes to the base class.
        m_user.SetFocus();
        return 0;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

void CRemoteLoginDlg::OnOK() {
    const QString user = m_user.GetWindowText();
    const QString password = m_password.GetWindowText();
    if (m_strSiteName.isEmpty() || user.isEmpty()) {
        // The dialog stays open and the output buffers are left as they were.
        MessageBox(this, DialogText(m_text, u"MESSAGE", u"ID_MSG_INPUTUSER"), GetWindowText(), MB_OK | MB_ICONWARNING);
        return;
    }
    // An empty password is taken for every family: recorders have users
    // without one, and the recorder is the one to refuse it.
    CopyText(user, m_szUserID);
    CopyText(password, m_szPassword);
    CDialog::OnOK();
}

}  // namespace orvik
