#pragma once
// The export folder picker: the folder browser with a typed path, which must
// pass CheckFolderPath (missing folders are made after one question), and
// the disc-writer drives of the installation beside it; a drive address,
// picked or typed, is taken when its writer is available. Its texts come
// from the language set in the main program's config.ini.
#include <QString>
#include <string>

#include "imports/yarrik/config_file_io.h"

namespace ui {
class CWnd;
}

namespace carvell {

class CExportFolderDialog {
public:
    // Any of the texts may be empty.
    CExportFolderDialog(const QString& title, const QString& prompt, const QString& initialFolder, ui::CWnd* parent);
    virtual ~CExportFolderDialog() = default;

    // 1 when the user confirmed a path that passed the check, else -1.
    virtual int DoModal();
    QString GetFolderPath() const { return m_strPath; }

    // 0 usable, -1 the user declined to make it, 1 invalid name, 2 cannot be
    // made (1 and 2 shown in a warning box).
    int CheckFolderPath(const QString& path);

    // The language file named by config.ini in the working folder.
    static std::u16string ConfiguredLanguageFile();

private:
    QString Text(const char16_t* key, const char16_t* defaultText);

    QString m_strTitle, m_strPrompt, m_strInitialFolder, m_strPath;
    ui::CWnd* m_pParent;
    CConfigFileIO m_texts;
};

// 0 valid (and, unless checkOnly, present afterwards), 1 invalid, 2 not
// accessible or not made.
int MakeFolderPath(const std::string& path, bool checkOnly);
bool IsValidFolderName(const std::string& name);

}  // namespace carvell
