#include "orvik/ui/folder_dialog.h"

#include <QDir>

#include "common/folder_path/folder_path.h"
#include "imports/brindor/ini_file_read.h"
#include "orvik/core/language_text.h"
#include "platform/ui/modal_service.h"

namespace orvik {

using namespace ui;

namespace {

// The pickers' own language reader, on the language chosen at each showing.
CIniFileRead& PickerReader() {
    static CIniFileRead reader;
    return reader;
}

QString PickerText(const char16_t* key, const char16_t* defaultText) {
    const std::u16string s = PickerReader().IniFileReadStringEx(u"MESSAGE", key, defaultText);
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

// The path stands in for "%s" as plain text.
QString WithPath(QString text, const QString& path) {
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    return at < 0 ? text : text.replace(at, 2, path);
}

}  // namespace

int CheckOrCreateFolder(const QString& path) {
    const std::string local = path.toStdString();
    int result = folder_path::ValidateFolderPath(local, true);
    if (result == folder_path::FOLDER_OK) {
        if (folder_path::FolderExists(local)) return 0;
        const QString question =
            WithPath(PickerText(u"ID_MSG_FOLDER_CREATE", u"Folder %s does not exist. Do you wish to create it?"), path);
        if (MessageBox(nullptr, question, QString(), MB_YESNO | MB_ICONQUESTION) != IDYES) return -1;
        result = folder_path::ValidateFolderPath(local, false);
        if (result == folder_path::FOLDER_OK) return 0;
    }
    if (result == folder_path::FOLDER_INVALID) {
        MessageBox(nullptr, PickerText(u"ID_MSG_INVALID_FOLDER_NAME", u"Invalid folder name. Please enter a valid name."),
                   QString(), MB_OK | MB_ICONEXCLAMATION);
    } else {
        MessageBox(nullptr,
                   WithPath(PickerText(u"ID_MSG_FOLDER_CANNOT_CREATE",
                                       u"Folder %s cannot be created. Please check to make sure you are providing a "
                                       u"valid name."),
                            path),
                   QString(), MB_OK | MB_ICONEXCLAMATION);
    }
    return result;
}

CFolderDialog::CFolderDialog(const QString& caption, const QString& prompt, const QString& initialFolder, CWnd* parent)
    : m_strCaption(caption), m_strPrompt(prompt), m_strInitialFolder(initialFolder), m_pParent(parent) {}

int CFolderDialog::DoModal() {
    PrepareStartupReader(PickerReader());
    ui::CFolderDialog browser(m_strCaption.isEmpty() ? m_strPrompt : m_strCaption,
                              m_strInitialFolder.isEmpty() ? QDir::currentPath() : m_strInitialFolder, m_pParent);
    browser.m_validate = [](const QString& path) { return CheckOrCreateFolder(path) == 0; };
    if (browser.DoModal() != IDOK) return -1;
    m_strPath = browser.GetFolderPath();
    return 1;
}

}  // namespace orvik
