#include "orvik/ui/password_dlg.h"

#include <algorithm>
#include <filesystem>

#include "orvik/core/client_password.h"
#include "orvik/core/language_text.h"
#include "platform/ui/modal_service.h"

namespace orvik {

using namespace ui;

void WipeTypedText(QString& text) {
    text.fill(QChar(u'\0'));
    text.clear();
}

void WipeTypedText(std::u16string& text) {
    std::fill(text.begin(), text.end(), u'\0');
    text.clear();
}

CPasswordDlg::CPasswordDlg(std::string configFile)
    : CDialog(IDD, nullptr),
      m_strConfigFile(configFile.empty() ? (std::filesystem::current_path() / "config.ini").string() : std::move(configFile)) {
    SetInitialSize(280, 122);
}

QString CPasswordDlg::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) {
    const std::u16string s = m_reader.IniFileReadStringEx(section, key, defaultText);
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

BOOL CPasswordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    PrepareStartupReader(m_reader, m_strConfigFile);
    SetWindowText(Text(u"PASSWORD", u"ID_TITLE", u"Orvik Password"));
    m_label.Create(Text(u"PASSWORD", u"ID_INPUT_PASSWORD", u"Input Password"), SS_LEFT | WS_VISIBLE, RECT{12, 16, 110, 34},
                   this, IDC_LABEL);
    m_edit.Create(ES_AUTOHSCROLL | ES_PASSWORD | WS_VISIBLE, RECT{115, 12, 268, 34}, this, IDC_PASSWORD);
    m_edit.SetPasswordChar(u'*');
    m_edit.LimitText(kMaxTyped);
    m_autoConnect.Create(Text(u"PASSWORD", u"ID_AUTO_CONNECTION", u"Auto Connection"),
                         BS_AUTOCHECKBOX | WS_VISIBLE, RECT{115, 44, 268, 62}, this, IDC_AUTO_CONNECT);
    m_ok.Create(Text(u"CONNECTION", u"ID_CONN_OK", u"Ok"), BS_DEFPUSHBUTTON | WS_VISIBLE, RECT{108, 80, 184, 108}, this, IDOK);
    m_cancel.Create(Text(u"CONNECTION", u"ID_CONN_CANCEL", u"Cancel"), BS_PUSHBUTTON | WS_VISIBLE, RECT{192, 80, 268, 108},
                    this, IDCANCEL);
    m_edit.SetFocus();
    return FALSE;  // the focus is set
}

void CPasswordDlg::OnOK() {
    QString typed = m_edit.GetWindowText();
    std::u16string candidate = typed.left(kMaxRead).toStdU16String();
    WipeTypedText(typed);
    const bool right = CheckClientPasswordInConfig(m_strConfigFile, candidate) == 1;
    const bool longEnough = candidate.size() >= kMinLength;
    WipeTypedText(candidate);
    if (right && longEnough) {
        m_nAutoConnect = m_autoConnect.GetCheck() == BST_CHECKED ? 1 : 0;
        m_edit.SetWindowText(QString());
        CDialog::OnOK();
        return;
    }
    // A stored password shorter than six characters can never be entered.
    const QString message = right ? Text(u"MESSAGE", u"ID_MSG_PASS_MAXCHAR", u"Password must be at least six.")
                                  : Text(u"MESSAGE", u"ID_MSG_PASS_INCORRECT", u"The password you typed is incorrected.");
    MessageBox(this, message, GetWindowText(), MB_OK | MB_ICONWARNING);
    m_edit.SetWindowText(QString());
    m_edit.SetFocus();
}

}  // namespace orvik
