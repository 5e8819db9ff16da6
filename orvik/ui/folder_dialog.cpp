#include "orvik/ui/folder_dialog.h"

#include <QDir>

#include "common/folder_path/folder_check.h"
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

}  // namespace

int CheckOrCreateFolder(const QString& path) {
    folder_path::FolderPrompts prompts;
    prompts.text = [](std::u16string_view key, std::u16string_view defaultText) {
        return PickerReader().IniFileReadStringEx(u"MESSAGE", key, defaultText);
    };
    prompts.ask = [](const std::u16string& question) {
        return MessageBox(nullptr, QString::fromStdU16String(question), QString(), MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    prompts.warn = [](const std::u16string& warning) {
        MessageBox(nullptr, QString::fromStdU16String(warning), QString(), MB_OK | MB_ICONEXCLAMATION);
    };
    return folder_path::CheckFolderPath(path.toStdString(), prompts);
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
