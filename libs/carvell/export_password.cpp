/*
 * Asks for a password twice and stores the accepted one as multibyte text in m_password. OnOK
 * tests for an empty entry, then a short one, then a mismatch, and converts last; a refusal
 * returns with the dialog still open, and only a full pass reaches EndDialog. The destructor wipes
 * the result, so a caller must copy it while the dialog object exists.
 */
#include "libs/carvell/export_password.h"

#include "platform/ui/modal_service.h"
#include "platform/win/secret_store.h"
#include "platform/win/text_codec.h"

namespace carvell {

using namespace ui;

namespace {

constexpr int kMinimumChars = 4;
// Fifteen single-byte characters and a NUL fill the 16-byte result. The edits themselves are
// limited to 12 characters.
constexpr int kReadChars = 15;

// Clear text read from an edit, wiped when it goes.
struct WipedText {
    std::u16string text;
    // Being a destructor, this covers each return from OnOK, refusals included.
    ~WipedText() { win::WipeMemory(text.data(), text.size() * sizeof(char16_t)); }
};

}  // namespace

CExportPassword::CExportPassword(CConfigFileIO& texts, CWnd* parent) : CDialog(IDD, parent), m_texts(texts) {
    SetInitialSize(300, 130);
}

CExportPassword::~CExportPassword() { WipePassword(); }

void CExportPassword::WipePassword() { win::WipeMemory(m_password, sizeof m_password); }

QString CExportPassword::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) {
    return QString::fromStdU16String(m_texts.IniFileReadStringEx(section, key, defaultText));
}

win::BOOL CExportPassword::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(Text(u"LOGIN", u"ID_LOGIN_PASSWORD", u"Password"));
    m_newLabel.Create(Text(u"PASSWORD", u"ID_PWSETUP_NEWPW", u"New password"), WS_CHILD | WS_VISIBLE,
                      MakeRect(12, 16, 120, 36), this, IDC_NEW_LABEL);
    m_confirmLabel.Create(Text(u"PASSWORD", u"ID_PWSETUP_CONFIRM", u"Confirm"), WS_CHILD | WS_VISIBLE,
                          MakeRect(12, 50, 120, 70), this, IDC_CONFIRM_LABEL);
    const DWORD editStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL;
    m_edit.Create(editStyle, MakeRect(126, 14, 288, 36), this, IDC_PASSWORD);
    m_confirm.Create(editStyle, MakeRect(126, 48, 288, 70), this, IDC_CONFIRM);
    for (CEdit* e : {&m_edit, &m_confirm}) {
        e->SetWindowText(QString());
        e->SetPasswordChar(u'*');
        e->SetLimitText(kPasswordChars);
    }
    m_ok.Create(Text(u"CONNECTION", u"ID_CONN_OK", u""), BS_DEFPUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                MakeRect(126, 92, 204, 118), this, IDOK);
    m_cancel.Create(Text(u"CONNECTION", u"ID_CONN_CANCEL", u""), BS_PUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                    MakeRect(210, 92, 288, 118), this, IDCANCEL);
    m_edit.SetFocus();
    // FALSE tells the dialog code that the focus has been set here; TRUE would let it choose the
    // control itself.
    return FALSE;
}

win::LRESULT CExportPassword::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Focus that lands on the dialog itself is passed on to the first password field.
    if (msg == WM_SETFOCUS) {
        m_edit.SetFocus();
        return 0;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

void CExportPassword::Refuse(const char16_t* key, const char16_t* defaultText, CEdit& focus) {
    // The message box comes first, so that the focus is on the field to correct once the box has
    // closed.
    AfxMessageBox(Text(u"MESSAGE", key, defaultText));
    focus.SetFocus();
}

void CExportPassword::OnOK() {
    WipedText password{m_edit.GetWindowText().left(kReadChars).toStdU16String()};
    WipedText confirm{m_confirm.GetWindowText().left(kReadChars).toStdU16String()};
    if (password.text.empty()) {
        Refuse(u"ID_MSG_INPUTPASS", u"Enter password.", m_edit);
        return;
    }
    if (password.text.size() < size_t(kMinimumChars)) {
        m_edit.SetWindowText(QString());
        m_confirm.SetWindowText(QString());
        Refuse(u"ID_MSG_SHORT_PASS", u"The password is too short. The minimum number of character is 4.", m_edit);
        return;
    }
    if (password.text != confirm.text) {
        // Only the confirmation is cleared: the first entry is kept, and the user retypes just the
        // second.
        m_confirm.SetWindowText(QString());
        Refuse(u"ID_MSG_FAIL_CONFIRMPASS", u"Fail to confirm the password.", m_confirm);
        return;
    }
    // The multibyte form and its NUL must fit the 16 bytes.
    WipePassword();
    // With an explicit length the conversion writes no NUL, so the terminator comes from the
    // zeroed buffer, whose last byte is kept out of the size passed. Eight characters of two bytes
    // each need 16 bytes, exceed the 15 offered and make the call return 0.
    const int written =
        win::WideCharToMultiByte(win::CP_ACP, 0, password.text.data(), int(password.text.size()),
                                 reinterpret_cast<char*>(m_password), int(kPasswordBytes) - 1, nullptr, nullptr);
    if (written <= 0) {
        // A failed conversion may have written part of the text, and the buffer must be zero
        // unless the dialog ends with IDOK.
        WipePassword();
        Refuse(u"ID_MSG_INPUTPASS", u"Enter password.", m_edit);
        return;
    }
    // The clear text is removed from both edits before the dialog closes.
    m_edit.SetWindowText(QString());
    m_confirm.SetWindowText(QString());
    EndDialog(IDOK);
}

}  // namespace carvell
