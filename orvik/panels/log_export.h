#pragma once
// The log export dialog (11006): writes the entries the log page lists, in
// its order, into a UTF-16LE text file with a byte order mark, one
// "YYYY-MM-DD hh:mm:ss <text>" line per entry ending in CR LF. The file is
// "<name>.txt" in the chosen folder (the export folder at first), or
// "<name> (n).txt" for the lowest free n of 2..99 when that is taken; a
// name that cannot be written, or with every numbered name taken, is
// refused with a message and the dialog stays open.
#include <string>
#include <vector>

#include <QString>

#include "common/controls/flat_edit.h"
#include "orvik/panels/log_records.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class CTabLogDlgEx;
class IPanelHost;

// The file's content: the byte order mark and the entries' lines.
std::u16string LogExportText(const std::vector<LogPageEntry>& entries, const CLogTextTable& table,
                             const CLogTextTableEx& tableEx);

// Writes `text` as UTF-16LE into `folder`/`name`.txt or its first free
// numbered form; the path written, or empty when the name is not a plain
// file name, every name is taken, or the file cannot be written.
std::string WriteLogExportFile(const std::string& folder, const QString& name, const std::u16string& text);

class CLogExport : public ui::CDialog {
public:
    enum : ui::UINT {
        IDD = 11006,
        IDC_BROWSE = 2501,
        IDC_SAVE_PATH = 2577,
        IDC_FILE_NAME = 2578,
        IDC_SAVE_PATH_LABEL = 2581,
        IDC_FILE_NAME_LABEL = 2582,
        IDC_SAVE = 2583,
        IDC_CANCEL = 2584,
    };
    static constexpr int kFileNameLimit = 32;

    CLogExport(IPanelHost& host, ui::CWnd* parent);

    void SetSource(CTabLogDlgEx* source) { m_pSource = source; }

    ui::BOOL OnInitDialog() override;
    void OnBrowse();
    void OnSave();
    // Writes the file; true when written.
    bool WriteFile();

    QString GetFolder() const { return m_strFolder; }
    CExtFlatEdit& GetPathField() { return m_path; }
    CExtFlatEdit& GetNameField() { return m_name; }
    // The file the last WriteFile wrote.
    const std::string& GetWrittenPath() const { return m_strWritten; }

protected:
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) const;

    IPanelHost& m_host;
    CTabLogDlgEx* m_pSource = nullptr;
    QString m_strFolder;
    std::string m_strWritten;
    ui::CStatic m_pathLabel, m_nameLabel;
    CExtFlatEdit m_path, m_name;
    ui::CButton m_browse, m_save, m_cancel;
};

}  // namespace orvik
