/*
 * Runs a small modal dialog that edits two strings, a name and a folder. OnInitDialog creates the
 * controls, with captions read from the BACKUP section of the configuration, and fills them from
 * m_strName and m_strPath. After that WindowProc passes edit and button notifications to
 * OnNameChanged and OnBrowse, which copy the control texts back into the members and let
 * UpdateOkButton judge them. The members thus change while the dialog is open, even if it is then
 * cancelled, so they count only after IDOK.
 */
#include "orvik/panels/b_search_info_setup.h"

#include "imports/yarrik/config_file_io.h"
#include "orvik/panels/panel_host.h"

namespace orvik {

using namespace ui;

namespace {

constexpr int kDialogWidth = 372, kDialogHeight = 124;
constexpr RECT kNameLabelRect{12, 16, 92, 34};
constexpr RECT kNameRect{96, 12, 260, 34};
constexpr RECT kPathLabelRect{12, 48, 92, 66};
constexpr RECT kPathRect{96, 44, 322, 66};
constexpr RECT kBrowseRect{328, 44, 360, 66};
constexpr RECT kOkRect{196, 84, 276, 110};
constexpr RECT kCancelRect{280, 84, 360, 110};

}  // namespace

CBSearchInfoSetup::CBSearchInfoSetup(IPanelHost& host, CWnd* owner) : CDialog(IDD, owner), m_host(host) {
    SetInitialSize(kDialogWidth, kDialogHeight);
}

CBSearchInfoSetup::CBSearchInfoSetup(IPanelHost& host, CWnd* owner, const QString& name, const QString& path)
    : CBSearchInfoSetup(host, owner) {
    m_strName = name;
    m_strPath = path;
}

CBSearchInfoSetup::~CBSearchInfoSetup() = default;

QString CBSearchInfoSetup::Text(const char16_t* key, const char16_t* defaultText) const {
    return QString::fromStdU16String(m_host.GetConfigFileIO().IniFileReadStringEx(u"BACKUP", key, defaultText));
}

BOOL CBSearchInfoSetup::OnInitDialog() {
    CDialog::OnInitDialog();
    const bool edit = m_nMode == MODE_EDIT;
    SetWindowText(edit ? Text(u"ID_EDIT", u"Edit") : Text(u"ID_ADD", u"Add"));
    const DWORD visible = WS_VISIBLE | WS_TABSTOP;
    m_labelName.Create(Text(u"ID_BACKUP_NAME", u"Name"), WS_VISIBLE, kNameLabelRect, this, IDC_NAME_LABEL);
    m_labelPath.Create(Text(u"ID_BACKUP_OPEN", u"Open"), WS_VISIBLE, kPathLabelRect, this, IDC_PATH_LABEL);
    m_editName.Create(visible | (edit ? ES_READONLY : 0), kNameRect, this, IDC_NAME);
    // Only the folder picker fills the path.
    m_editPath.Create(visible | ES_READONLY, kPathRect, this, IDC_PATH);
    m_btnBrowse.Create(QStringLiteral("..."), BS_PUSHBUTTON | visible, kBrowseRect, this, IDC_BROWSE);
    m_btnOk.Create(Text(u"ID_OK", u"OK"), BS_DEFPUSHBUTTON | visible, kOkRect, this, IDOK);
    m_btnCancel.Create(Text(u"ID_CANCEL", u"Cancel"), BS_PUSHBUTTON | visible, kCancelRect, this, IDCANCEL);
    SetDefID(IDOK);
    m_btnOk.EnableWindow(FALSE);
    m_editName.LimitText(kNameLimit);
    // Setting the edit texts can send EN_CHANGE, and OnNameChanged would then overwrite m_strName
    // with the cut text. The copies are put back afterwards: a 20-character name shows 15
    // characters, but m_strName holds all 20 until the next edit, browse or OK.
    const QString name = m_strName, path = m_strPath;
    m_editName.SetWindowText(name.left(kNameLimit));
    m_editPath.SetWindowText(path);
    m_strName = name;
    m_strPath = path;
    return TRUE;
}

void CBSearchInfoSetup::OnOK() {
    // OnOK can be reached without a click on the button, so its enabled state is tested again.
    if (!m_btnOk.IsWindowEnabled()) return;
    m_strName = m_editName.GetWindowText();
    m_strPath = m_editPath.GetWindowText();
    EndDialog(IDOK);
}

LRESULT CBSearchInfoSetup::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        if (id == IDC_NAME && HIWORD(wParam) == EN_CHANGE) {
            OnNameChanged();
            return 0;
        }
        if (id == IDC_BROWSE && HIWORD(wParam) == BN_CLICKED) {
            OnBrowse();
            return 0;
        }
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

void CBSearchInfoSetup::UpdateOkButton() {
    // EN_CHANGE may arrive while OnInitDialog is still creating controls; the OK button comes
    // after the name edit.
    if (m_btnOk.IsWindow()) m_btnOk.EnableWindow(!m_strName.isEmpty() && !m_strPath.isEmpty());
}

void CBSearchInfoSetup::OnNameChanged() {
    m_strName = m_editName.GetWindowText();
    UpdateOkButton();
}

void CBSearchInfoSetup::OnBrowse() {
    QString chosen;
    if (m_host.BrowseFolder(Text(u"ID_BACKUP_OPEN", u"Open"), Text(u"ID_BACKUP_PATH", u"Path"), QString(), this,
                            &chosen))
        m_editPath.SetWindowText(chosen);
    // WindowProc ignores changes of the path edit, so the path is read back here. After a
    // cancelled picker it is the former one.
    m_strName = m_editName.GetWindowText();
    m_strPath = m_editPath.GetWindowText();
    UpdateOkButton();
}

}  // namespace orvik
