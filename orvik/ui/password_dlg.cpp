/*
 * Asks for the client password before the main window exists and closes with OK only when the
 * typed text matches the configuration and is long enough. OnInitDialog prepares the INI reader,
 * builds the controls from its texts and lets FitTexts widen the layout for longer translations.
 * OnOK takes the text from the box, checks it, wipes its own copies and either stores the
 * auto-connect choice or asks again.
 */
#include "orvik/ui/password_dlg.h"

#include <algorithm>
#include <filesystem>

#include "orvik/core/client_password.h"
#include "orvik/core/language_text.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/text_fit.h"

#include <QWidget>

namespace orvik {

using namespace ui;

// The characters are overwritten first, because clear alone gives up the text without erasing it
// from memory.
void WipeTypedText(QString& text) {
    text.fill(QChar(u'\0'));
    text.clear();
}

void WipeTypedText(std::u16string& text) {
    std::fill(text.begin(), text.end(), u'\0');
    text.clear();
}

// The default path is made absolute here, so a later change of the working folder does not
// redirect the dialog to another config.ini.
CPasswordDlg::CPasswordDlg(std::string configFile)
    : CDialog(IDD, nullptr),
      m_strConfigFile(configFile.empty() ? (std::filesystem::current_path() / "config.ini").string()
                                         : std::move(configFile)) {
    SetInitialSize(280, 122);
}

QString CPasswordDlg::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) {
    const std::u16string s = m_reader.IniFileReadStringEx(section, key, defaultText);
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

BOOL CPasswordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Text reads through m_reader, so the reader must be ready before the first caption is
    // fetched.
    PrepareStartupReader(m_reader, m_strConfigFile);
    SetWindowText(Text(u"PASSWORD", u"ID_TITLE", u"Orvik Password"));
    const QString label = Text(u"PASSWORD", u"ID_INPUT_PASSWORD", u"Input Password");
    const QString autoConnect = Text(u"PASSWORD", u"ID_AUTO_CONNECTION", u"Auto Connection");
    m_label.Create(label, SS_LEFT | WS_VISIBLE, RECT{12, 16, 110, 34}, this, IDC_LABEL);
    m_edit.Create(ES_AUTOHSCROLL | ES_PASSWORD | WS_VISIBLE, RECT{115, 12, 268, 34}, this, IDC_PASSWORD);
    m_edit.SetPasswordChar(u'*');
    m_edit.LimitText(kMaxTyped);
    m_autoConnect.Create(autoConnect, BS_AUTOCHECKBOX | WS_VISIBLE, RECT{115, 44, 268, 62}, this, IDC_AUTO_CONNECT);
    m_ok.Create(Text(u"CONNECTION", u"ID_CONN_OK", u"Ok"), BS_DEFPUSHBUTTON | WS_VISIBLE, RECT{108, 80, 184, 108}, this,
                IDOK);
    m_cancel.Create(Text(u"CONNECTION", u"ID_CONN_CANCEL", u"Cancel"), BS_PUSHBUTTON | WS_VISIBLE,
                    RECT{192, 80, 268, 108}, this, IDCANCEL);
    FitTexts(label, autoConnect);
    m_edit.SetFocus();
    return FALSE;  // the focus is set
}

void CPasswordDlg::FitTexts(const QString& label, const QString& autoConnect) {
    // The English layout, widened where a translation needs more room.
    const int labelWidth = std::max(98, TextWidthIn(m_label, label) + 2);
    // The unwidened layout gives 12 + 98 + 5 = 115 and a right edge of 115 + 153 = 268, which
    // needs no move. A label text 120 wide gives labelWidth 122, fieldLeft 139 and right 292; the
    // buttons then start at 132 and 216 and the dialog becomes 304 wide.
    const int fieldLeft = 12 + labelWidth + 5;
    const int fieldWidth = std::max(153, CheckBoxWidthFor(m_autoConnect, autoConnect));
    const int right = fieldLeft + fieldWidth;
    if (right == 268) return;
    m_label.MoveWindow(12, 16, labelWidth, 18);
    m_edit.MoveWindow(fieldLeft, 12, fieldWidth, 22);
    m_autoConnect.MoveWindow(fieldLeft, 44, fieldWidth, 18);
    m_ok.MoveWindow(right - 160, 80, 76, 28);
    m_cancel.MoveWindow(right - 76, 80, 76, 28);
    SetInitialSize(right + 12, 122);
    if (QWidget* window = GetWidget()) window->resize(right + 12, 122);
}

void CPasswordDlg::OnOK() {
    QString typed = m_edit.GetWindowText();
    std::u16string candidate = typed.left(kMaxRead).toStdU16String();
    WipeTypedText(typed);
    // Both results are taken before the candidate is wiped, since its size is lost with it. The
    // wipe comes before the branches, so it happens on success and on failure alike.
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
    const QString message = right
                                ? Text(u"MESSAGE", u"ID_MSG_PASS_MAXCHAR", u"Password must be at least six.")
                                : Text(u"MESSAGE", u"ID_MSG_PASS_INCORRECT", u"The password you typed is incorrected.");
    // The base OnOK is not called on this path, so the dialog stays open for another try. A wrong
    // password gets the "incorrect" text whatever its length; the length text appears only for a
    // matching one.
    MessageBox(this, message, GetWindowText(), MB_OK | MB_ICONWARNING);
    m_edit.SetWindowText(QString());
    m_edit.SetFocus();
}

}  // namespace orvik
