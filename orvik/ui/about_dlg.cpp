/*
 * Builds the about box when the dialog is initialised: a version line, a licence note and a
 * default OK button. Their captions, except for OK, go through Text, which reads the language
 * object held by reference, so that object must outlive the dialog.
 */
#include "orvik/ui/about_dlg.h"

namespace orvik {

using namespace ui;

CAboutDlg::CAboutDlg(CWnd* parent, CLanguageText& text) : CDialog(IDD, parent), m_text(text) {
    SetInitialSize(380, 132);
}

QString CAboutDlg::Text(const char16_t* key, const char16_t* defaultText) {
    const std::u16string s = m_text.Text(u"INFORMATION", key, defaultText);
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(Text(u"ID_INFO_TITLE", u""));
    // Both arguments go in at one pass, so a percent sign in the translated label is not taken for
    // a placeholder.
    m_version.Create(QStringLiteral("%1 : %2").arg(Text(u"ID_INFO_VERSION", u""), QString::fromUtf16(kClientVersion)),
                     SS_LEFT | WS_VISIBLE, RECT{14, 14, 366, 34}, this, IDC_VERSION);
    m_license.Create(
        Text(u"ID_INFO_LGPL_LICENSE", u"This software uses libraries from the FFmpeg project under the LGPLv2.1"),
        SS_LEFT | WS_VISIBLE, RECT{14, 40, 366, 80}, this, IDC_LICENSE);
    m_ok.Create(QStringLiteral("OK"), BS_DEFPUSHBUTTON | WS_VISIBLE, RECT{290, 92, 366, 120}, this, IDOK);
    return TRUE;
}

}  // namespace orvik
