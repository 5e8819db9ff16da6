/*
 * Lets the user choose a folder and accepts only a path that passes the folder rule and exists or
 * could be made. PickFolder runs the browser with CheckOrCreateFolder as its check, so questions
 * and refusals appear while the browser is still open.
 */
#include "common/controls/folder_picker.h"

#include <QDir>

#include "common/folder_path/folder_path.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/modal_service.h"

namespace {

// The path stands in for "%s" as plain text.
QString WithPath(QString text, const QString& path) {
    // Only the first "%s" is replaced, and percent signs in the path itself keep their plain
    // meaning.
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    return at < 0 ? text : text.replace(at, 2, path);
}

}  // namespace

int CheckOrCreateFolder(const QString& path, const FolderPickerTexts& texts) {
    const std::string local = path.toStdString();
    int result = folder_path::ValidateFolderPath(local, true);
    if (result == folder_path::FOLDER_OK) {
        if (folder_path::FolderExists(local)) return 0;
        if (ui::MessageBox(nullptr, WithPath(texts.question, path), QString(), ui::MB_YESNO | ui::MB_ICONQUESTION) !=
            ui::IDYES)
            return -1;
        // The first call only tested the path; this one, with false, makes the folder, and its
        // failure falls through to the message below.
        result = folder_path::ValidateFolderPath(local, false);
        if (result == folder_path::FOLDER_OK) return 0;
    }
    ui::MessageBox(nullptr, WithPath(result == folder_path::FOLDER_INVALID ? texts.invalid : texts.cannotCreate, path),
                   QString(), ui::MB_OK | ui::MB_ICONEXCLAMATION);
    return result;
}

int PickFolder(const QString& title, const QString& initialFolder, ui::CWnd* parent,
               const std::function<FolderPickerTexts()>& texts, QString* chosen) {
    ui::CFolderDialog browser(title, initialFolder.isEmpty() ? QDir::currentPath() : initialFolder, parent);
    // Holding the texts by reference is enough, since the browser lives only within this call.
    browser.m_validate = [&texts](const QString& path) {
        return CheckOrCreateFolder(path, texts ? texts() : FolderPickerTexts{}) == 0;
    };
    if (browser.DoModal() != ui::IDOK) return -1;
    if (chosen) *chosen = browser.GetFolderPath();
    return 1;
}
