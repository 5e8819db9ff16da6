/*
 * Runs the shared folder picker and folder check with the viewer's own message texts and reduces
 * their results to the dialog's return codes. DoModal has the picker write the path into
 * m_strPath, where GetFolderPath finds it.
 */
#include "tavelo/ui/folder_dialog.h"

#include "common/controls/folder_picker.h"
#include "platform/ui/ui_defs.h"

namespace tavelo {

namespace {

FolderPickerTexts ViewerPickerTexts() {
    return {QStringLiteral("The folder %s does not exist. Do you want the folder to be created?"),
            QStringLiteral("The folder %s is invalid. Please reenter."),
            QStringLiteral("The folder %s can not be created. Please double check.")};
}

}  // namespace

CFolderDialog::CFolderDialog(const QString& title, const QString& label, const QString& initialPath, ui::CWnd* owner)
    : m_strTitle(title), m_strLabel(label), m_strInitialPath(initialPath), m_pOwner(owner) {}

int CFolderDialog::DoModal() {
    // An empty title is replaced by the label. Only a result of 1 becomes IDOK; every other value
    // becomes -1.
    return PickFolder(m_strTitle.isEmpty() ? m_strLabel : m_strTitle, m_strInitialPath, m_pOwner, ViewerPickerTexts,
                      &m_strPath) == 1
               ? ui::IDOK
               : -1;
}

int CFolderDialog::ValidateOrCreate(const QString& path) {
    return CheckOrCreateFolder(path, ViewerPickerTexts()) == 0 ? 0 : -1;
}

}  // namespace tavelo
