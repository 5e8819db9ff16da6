/*
 * Turns the log page's listed entries into a text file. LogExportText joins the entries' lines,
 * and WriteLogExportFile finds a free name and writes the bytes; neither needs the dialog.
 * CLogExport puts them together: WriteFile takes the list and both text tables from the page given
 * to SetSource, which must therefore be set before Save. An empty path means failure, and OnSave
 * then keeps the dialog open.
 */
#include "orvik/panels/log_export.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "imports/yarrik/config_file_io.h"
#include "orvik/panels/log_text_table.h"
#include "orvik/panels/panel_host.h"
#include "orvik/panels/tab_log_dlg.h"
#include "platform/ui/modal_service.h"
#include "platform/win/log_category.h"
#include "platform/win/user_file.h"
#include "platform/win/win_paths.h"

namespace orvik {

using namespace ui;

namespace {

// Export texts cut to 63 characters (the QD texts each).
constexpr int kExportTextLimit = 63;

}  // namespace

std::u16string LogExportText(const std::vector<LogPageEntry>& entries, const CLogTextTable& table,
                             const CLogTextTableEx& tableEx) {
    // The mark is in the text from the start, so even an empty list gives a file, of two bytes.
    QString text(QChar(0xFEFF));
    for (const LogPageEntry& entry : entries)
        text += LogEntryTime(entry) + QLatin1Char(' ') + LogEntryText(entry, table, tableEx, kExportTextLimit) +
                QStringLiteral("\r\n");
    return text.toStdU16String();
}

std::string WriteLogExportFile(const std::string& folder, const QString& name, const std::u16string& text) {
    const std::string plain = name.toStdString() + ".txt";
    // Refused before the folder is looked at. The NUL is tested apart because a C-style path would
    // end there, and the plain-name test sees the name with its extension.
    if (name.isEmpty() || name.contains(QChar(0)) || !win::IsPlainFileName(plain)) return {};
    // Base and extension go in separately so that the number can stand between them, as in
    // "System_Log (2).txt".
    const std::optional<std::string> path = win::FreeNumberedName(win::PathInside(folder, name.toStdString()), ".txt");
    if (!path) return {};
    std::string bytes;
    bytes.reserve(text.size() * 2);
    // Low byte first makes UTF-16LE on a host of either byte order: the mark 0xFEFF becomes FF FE
    // and "A" becomes 41 00.
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    // Written whole beside its place: a failure leaves no part of it.
    win::UserFileError error;
    if (!win::WriteUserFile(*path, bytes, &error)) {
        // The reason goes to the log only; the caller just sees an empty path.
        ZR_LOG(win::kLogFile, "not saved: %s", error.text.c_str());
        return {};
    }
    return *path;
}

CLogExport::CLogExport(IPanelHost& host, ui::CWnd* parent) : CDialog(IDD, parent), m_host(host) {
    SetInitialSize(360, 110);
}

QString CLogExport::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) const {
    return QString::fromStdU16String(m_host.GetConfigFileIO().IniFileReadStringEx(section, key, defaultText));
}

BOOL CLogExport::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(Text(u"EXPORT", u"ID_EXPORT_LOG", u"Log Export"));
    m_pathLabel.Create(Text(u"JPEGPREVIEW", u"SAVEPATH", u"Save Path:"), SS_LEFT | WS_VISIBLE, RECT{10, 13, 90, 31},
                       this, IDC_SAVE_PATH_LABEL);
    m_path.Create(ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP, RECT{95, 10, 315, 32}, this, IDC_SAVE_PATH);
    m_browse.Create(QStringLiteral("..."), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, RECT{320, 10, 350, 32}, this,
                    IDC_BROWSE);
    m_nameLabel.Create(Text(u"JPEGPREVIEW", u"FILENAME", u"File Name:"), SS_LEFT | WS_VISIBLE, RECT{10, 45, 90, 63},
                       this, IDC_FILE_NAME_LABEL);
    m_name.Create(ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP, RECT{95, 42, 350, 64}, this, IDC_FILE_NAME);
    m_save.Create(Text(u"JPEGPREVIEW", u"SAVE", u"Save"), BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                  RECT{190, 76, 265, 100}, this, IDC_SAVE);
    m_cancel.Create(Text(u"JPEGPREVIEW", u"CANCEL", u"Cancel"), BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP,
                    RECT{275, 76, 350, 100}, this, IDC_CANCEL);

    // The export folder, made when it is missing.
    m_strFolder = QString::fromStdString(win::ExportRootFolder());
    std::error_code ec;
    // A folder that already exists is no error here. The check after it looks at the folder
    // itself, not at this call's result, so the message appears only when there is no folder to
    // use.
    std::filesystem::create_directories(m_strFolder.toStdString(), ec);
    if (!std::filesystem::is_directory(m_strFolder.toStdString(), ec))
        MessageBox(this, Text(u"EXPORT", u"ID_MSG_EXPORTNODIRECTORY", u""), GetWindowText(), MB_OK);
    m_path.SetWindowText(m_strFolder);
    // Proposed without an extension, because WriteLogExportFile adds ".txt" itself.
    m_name.SetWindowText(QStringLiteral("System_Log"));
    m_name.LimitText(kFileNameLimit);
    CenterWindow();
    return TRUE;
}

void CLogExport::OnBrowse() {
    QString chosen;
    // The path field can be typed into, so browsing starts from its present text and not from
    // m_strFolder. WriteFile reads the field too.
    if (!m_host.BrowseFolder(Text(u"EXPORT", u"ID_EXPORT_LOG", u"Log Export"),
                             Text(u"JPEGPREVIEW", u"SAVEPATH", u"Save Path"), m_path.GetWindowText(), this, &chosen))
        return;
    m_strFolder = chosen;
    m_path.SetWindowText(chosen);
}

bool CLogExport::WriteFile() {
    // The source and both tables are dereferenced below, so without any one of them nothing is
    // written.
    if (!m_pSource || !m_pSource->GetTextTable() || !m_pSource->GetTextTableEx()) return false;
    const std::u16string text =
        LogExportText(m_pSource->GetPageList(), *m_pSource->GetTextTable(), *m_pSource->GetTextTableEx());
    m_strWritten = WriteLogExportFile(m_path.GetWindowText().toStdString(), m_name.GetWindowText(), text);
    return !m_strWritten.empty();
}

void CLogExport::OnSave() {
    if (WriteFile()) {
        EndDialog(IDOK);
        return;
    }
    // The typed folder and name stay as they are, so the user can correct them and save again.
    MessageBox(this, Text(u"MESSAGE", u"ID_MSG_EXPORTFLIECREATE", u"The file cannot be created."), GetWindowText(),
               MB_OK | MB_ICONWARNING);
}

LRESULT CLogExport::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_SAVE: OnSave(); return 0;
        case IDC_BROWSE: OnBrowse(); return 0;
        // IDC_CANCEL is this dialog's own id, so it is turned into the IDCANCEL result here.
        case IDC_CANCEL: EndDialog(IDCANCEL); return 0;
        default: break;
        }
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
