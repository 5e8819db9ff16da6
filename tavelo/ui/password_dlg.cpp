/*
 * Asks for a password and compares its MD5 digest with the one handed over by SetDigest. OnOK
 * converts the typed text into a 16-byte buffer, checks the length and lets MatchesDigest decide.
 * A match ends the dialog with IDOK; otherwise a message appears, the field is emptied and the
 * dialog stays open for another try.
 */
#include "tavelo/ui/password_dlg.h"

#include "common/md5/md5.h"
#include "platform/ui/modal_service.h"
#include "platform/win/secret_store.h"
#include "platform/win/text_codec.h"
#include "tavelo/ui/viewer_texts.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tavelo {

namespace {

constexpr char kShortDefault[] = "The password is too short. The minimum number of character is 4.";
constexpr char kWrongDefault[] = "Invalid password !  Please enter a valid password.";

}  // namespace

CPasswordDlg::CPasswordDlg(CViewerTexts& texts, ui::CWnd* parent) : ui::CDialog(IDD_PASSWORD, parent), m_texts(texts) {
    SetInitialSize(260, 110);
}

CPasswordDlg::~CPasswordDlg() { win::WipeMemory(m_digest, sizeof(m_digest)); }

void CPasswordDlg::SetDigest(const uint8_t digest[16]) { std::memcpy(m_digest, digest, sizeof(m_digest)); }

win::BOOL CPasswordDlg::MatchesDigest(const char text[16]) const {
    static const uint8_t kNone[16] = {};
    // An all-zero digest counts as none set, so no text matches it.
    if (std::memcmp(m_digest, kNone, sizeof(kNone)) == 0) return FALSE;
    uint8_t typed[16];
    // strnlen stops at 16, so a text that fills the whole array without a terminator is still read
    // within bounds.
    g_md5.Digest(text, strnlen(text, 16), typed);
    const bool same = std::memcmp(typed, m_digest, sizeof(typed)) == 0;
    win::WipeMemory(typed, sizeof(typed));
    return same ? TRUE : FALSE;
}

win::BOOL CPasswordDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    SetWindowText(m_texts.Text("PASSWORD", "PASSWORD", "Password"));
    m_prompt.Create(m_texts.Text("PASSWORD", "INPUT_PASSWORD", "Enter password"), ui::WS_CHILD | ui::WS_VISIBLE,
                    win::RECT{14, 12, 246, 30}, this, IDC_PASSWORD_PROMPT);
    m_edit.Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP, win::RECT{14, 34, 246, 58}, this, IDC_PASSWORD_EDIT);
    m_edit.SetPasswordChar(u'*');
    m_edit.SetLimitText(kPasswordMaxChars);
    m_ok.Create(m_texts.Text("JPEGPREVIEW", "OK", "Ok"), ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_DEFPUSHBUTTON,
                win::RECT{80, 72, 160, 98}, this, ui::IDOK);
    m_cancel.Create(m_texts.Text("JPEGPREVIEW", "CANCEL", "Cancel"), ui::WS_CHILD | ui::WS_VISIBLE,
                    win::RECT{166, 72, 246, 98}, this, ui::IDCANCEL);
    m_edit.SetFocus();
    return TRUE;
}

void CPasswordDlg::OnOK() {
    const std::u16string typed = m_edit.GetWindowText().left(15).toStdU16String();
    std::string ansi = win::Utf16ToAnsi(typed);
    char text[16] = {};
    // One character may become several bytes in the ANSI encoding, so the bytes are capped at 15
    // as well; text[15] stays zero as the terminator.
    std::memcpy(text, ansi.data(), std::min<size_t>(ansi.size(), 15));
    win::WipeMemory(ansi.data(), ansi.size());
    // Length is counted in UTF-16 units of the typed text, not in converted bytes, so multi-byte
    // characters do not help a short password pass.
    const bool tooShort = typed.size() < static_cast<size_t>(kPasswordMinChars);
    const bool matches = !tooShort && MatchesDigest(text);
    // Cleared before the message box below, which can stay open for any length of time.
    win::WipeMemory(text, sizeof(text));
    if (matches) {
        m_edit.SetWindowText(QString());
        EndDialog(ui::IDOK);
        return;
    }
    const QString message = tooShort ? m_texts.Text("PASSWORD", "SHORT_PASS", kShortDefault)
                                     : m_texts.Text("PASSWORD", "INCORRECTPASS", kWrongDefault);
    ui::MessageBox(this, message, QString(), ui::MB_OK);
    m_edit.SetWindowText(QString());
    m_edit.SetFocus();
}

}  // namespace tavelo
