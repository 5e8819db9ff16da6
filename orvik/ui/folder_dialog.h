#pragma once
// The folder picker of the main program: the window layer's folder browser,
// whose typed or chosen path must pass CheckOrCreateFolder (a missing folder
// is made, with its parents, after one question).
//
//   CFolderDialog dlg(caption, prompt, initialFolder, this);
//   if (dlg.DoModal() == 1) use(dlg.GetFolderPath());
#include <QString>

#include "platform/ui/common_dialogs.h"

namespace orvik {

// 0 valid and present (perhaps made now), -1 the user chose not to make it,
// 1 an invalid path, 2 a folder that cannot be made; the refusals are shown
// in a message box.
int CheckOrCreateFolder(const QString& path);

class CFolderDialog {
public:
    CFolderDialog(const QString& caption, const QString& prompt, const QString& initialFolder, ui::CWnd* parent);

    // 1 when a valid path was confirmed, -1 otherwise.
    int DoModal();
    QString GetFolderPath() const { return m_strPath; }

private:
    QString m_strCaption, m_strPrompt, m_strInitialFolder, m_strPath;
    ui::CWnd* m_pParent;
};

}  // namespace orvik
