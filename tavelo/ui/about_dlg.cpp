/*
 * Fills the About box from the viewer's text table when the dialog opens. The constructor sets the
 * template, parent and size and keeps a reference to the texts, which must outlive the dialog;
 * OnInitDialog then creates the child controls at fixed positions, with built-in English defaults
 * for the version label and licence.
 */
#include "tavelo/ui/about_dlg.h"

#include "tavelo/ui/viewer_ids.h"
#include "tavelo/ui/viewer_texts.h"

namespace tavelo {

namespace {

constexpr char kDefaultVersionLabel[] = "Tavelo Version";
constexpr char kDefaultLicense[] =
    "This software uses libraries of the FFmpeg project under the GNU Lesser General Public License version 2.1.";
constexpr char kCompanyLine[] = "ZR Security Systems. All rights reserved.";

}  // namespace

CAboutDlg::CAboutDlg(CViewerTexts& texts, ui::CWnd* parent) : ui::CDialog(IDD_ABOUTBOX, parent), m_texts(texts) {
    SetInitialSize(420, 150);
}

win::BOOL CAboutDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    SetWindowText(m_texts.Text("ABOUT", "INFO"));
    const QString label = m_texts.Text("ABOUT", "TAVELO_VERSION", kDefaultVersionLabel);
    // The default label gives "Tavelo Version : 3.0.9.0077" plus a space and newline. asprintf
    // reads %s as UTF-8, hence toUtf8(), whose temporary lives until the call ends.
    const QString version = QString::asprintf("%s : %s \n", label.toUtf8().constData(), kViewerVersion);
    m_version.Create(version, ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{60, 14, 406, 34}, this, IDC_ABOUT_VERSION);
    m_company.Create(QString::fromLatin1(kCompanyLine), ui::WS_CHILD | ui::WS_VISIBLE, win::RECT{60, 38, 406, 56},
                     this);
    m_license.Create(m_texts.Text("ABOUT", "ID_INFO_LGPL_LICENSE", kDefaultLicense), ui::WS_CHILD | ui::WS_VISIBLE,
                     win::RECT{60, 60, 406, 100}, this, IDC_ABOUT_LICENSE);
    m_ok.Create("OK", ui::WS_CHILD | ui::WS_VISIBLE | ui::BS_DEFPUSHBUTTON, win::RECT{326, 110, 406, 136}, this,
                ui::IDOK);
    return TRUE;
}

}  // namespace tavelo
