/*
 * Writes the connection list to a file whose folder and name the user chooses. The caller passes
 * the two stores through SetSource before DoModal; OnInitDialog then proposes the export folder
 * and a name made from today's date. OnSave checks the folder, cleans the name, builds the text
 * and writes it, and closes the dialog only on success. After any refusal the dialog stays open
 * with the typed values, so the user can correct them and try again.
 */
#include "orvik/ui/connection_info_export.h"

#include <QDate>

#include <filesystem>
#include <system_error>

#include "orvik/core/connection_list_file.h"
#include "orvik/core/group_list_store.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/dialog_text.h"
#include "orvik/ui/folder_dialog.h"
#include "platform/ui/modal_service.h"
#include "platform/win/win_paths.h"

namespace orvik {

using namespace ui;

namespace {

QString FromU16(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

CConnectionInfoExport::CConnectionInfoExport(CLanguageText& text) : CDialog(IDD, nullptr), m_text(text) {
    SetInitialSize(360, 110);
}

// Only pointers are kept, so both stores must outlive the dialog. Without this call OnSave returns
// without doing anything.
void CConnectionInfoExport::SetSource(CSiteInfo& sites, CGroupListStore& groups) {
    m_pSites = &sites;
    m_pGroups = &groups;
}

QString CConnectionInfoExport::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) {
    return DialogText(m_text, section, key, defaultText);
}

void CConnectionInfoExport::Warn(const QString& text) {
    MessageBox(this, text, GetWindowText(), MB_OK | MB_ICONWARNING);
}

BOOL CConnectionInfoExport::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(Text(u"CONNECTION", u"ID_CONN_EXPORT_TITLE", u"Connection List Export"));
    m_pathLabel.Create(Text(u"JPEGPREVIEW", u"SAVEPATH", u"Save Path:"), SS_LEFT | WS_VISIBLE, RECT{10, 13, 90, 31},
                       this, IDC_SAVE_PATH_LABEL);
    m_path.Create(ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP, RECT{95, 10, 315, 32}, this, IDC_SAVE_PATH);
    m_browse.Create(QStringLiteral("..."), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, RECT{320, 10, 350, 32}, this,
                    IDC_BROWSE);
    m_nameLabel.Create(Text(u"JPEGPREVIEW", u"FILENAME", u"File Name:"), SS_LEFT | WS_VISIBLE, RECT{10, 45, 90, 63},
                       this, IDC_FILE_NAME_LABEL);
    m_name.Create(ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP, RECT{95, 42, 350, 64}, this, IDC_FILE_NAME);
    m_name.LimitText(kMaxFileName);
    m_save.Create(Text(u"JPEGPREVIEW", u"SAVE", u"Save"), BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                  RECT{190, 76, 265, 100}, this, IDC_SAVE);
    m_cancel.Create(Text(u"JPEGPREVIEW", u"CANCEL", u"Cancel"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                    RECT{275, 76, 350, 100}, this, IDC_CANCEL);

    // The installation's export folder, made when it is missing.
    m_strFolder = QString::fromStdString(win::ExportRootFolder());
    // With an error code the call reports failure without throwing. The test below looks at the
    // result itself, so it also catches a plain file lying under that name. The dialog stays open
    // after the warning, and another folder can be chosen.
    std::error_code ec;
    std::filesystem::create_directories(m_strFolder.toStdString(), ec);
    if (!std::filesystem::is_directory(m_strFolder.toStdString(), ec))
        Warn(Text(u"EXPORT", u"ID_MSG_EXPORTNODIRECTORY", u"The export folder cannot be created."));
    m_path.SetWindowText(m_strFolder);
    const QDate today = QDate::currentDate();
    m_name.SetWindowText(FromU16(DefaultConnectionListName(today.year(), today.month(), today.day())));
    CenterWindow();
    return TRUE;
}

void CConnectionInfoExport::OnBrowse() {
    CFolderDialog picker(GetWindowText(), Text(u"JPEGPREVIEW", u"SAVEPATH", u"Save Path"), m_path.GetWindowText(),
                         this);
    // 1 is the value of IDOK; any other result keeps the folder shown so far.
    if (picker.DoModal() != 1) return;
    m_strFolder = picker.GetFolderPath();
    m_path.SetWindowText(m_strFolder);
}

void CConnectionInfoExport::OnSave() {
    if (!m_pSites || !m_pGroups) return;
    // The edit field counts here, not m_strFolder, since the user may have typed over the picked
    // folder.
    QString folder = m_path.GetWindowText();
    // A typed folder passes the picker's rule (and is made after a question).
    if (CheckOrCreateFolder(folder) != 0) return;
    // The sanitised name holds no separator, so the file lies directly in the folder.
    const QString name = FromU16(SanitizeConnectionListName(m_name.GetWindowText().toStdU16String()));
    // Adds the separator only when it is missing: both "exports" and "exports/" with the name
    // "sites" give "exports/sites".
    if (!folder.endsWith('/')) folder += '/';
    const QString path = folder + name;
    const std::u16string text = ConnectionListText(m_pSites->GetConnectList(), *m_pGroups);
    switch (WriteConnectionList(path.toStdString(), text)) {
    case ListWriteResult::Exists:
        Warn(Text(u"MESSAGE", u"ID_MSG_HOLLIN_DUPLICATENAME", u"Same file name already exist."));
        return;
    case ListWriteResult::Failed: {
        QString message = Text(u"MESSAGE", u"ID_MSG_FILE_CANNOT_CREATE", u"The file %s cannot be created.");
        // The text can come from the language file, so %s is replaced by search rather than used
        // as a format string. A translation without it is shown unchanged, without the path.
        const qsizetype at = message.indexOf(QStringLiteral("%s"));
        if (at >= 0) message.replace(at, 2, path);
        Warn(message);
        return;
    }
    case ListWriteResult::Written: break;
    }
    // Set only after a successful write, so an earlier failed attempt leaves no path here.
    m_strWritten = path;
    EndDialog(IDOK);
}

// Return presses Save.
void CConnectionInfoExport::OnOK() { OnSave(); }

// Save and Cancel carry their own ids and are handled here, while other commands go on to the base
// class. Cancel ends the dialog without writing a file.
LRESULT CConnectionInfoExport::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_BROWSE: OnBrowse(); return 0;
        case IDC_SAVE: OnSave(); return 0;
        case IDC_CANCEL: EndDialog(IDCANCEL); return 0;
        default: break;
        }
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
