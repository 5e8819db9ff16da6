#pragma once
// CFolderDialog (the viewer's build): the save-folder picker of the still
// export. The browser's typed or chosen folder must pass the folder-name
// rule; a missing one is made after one question. Its texts are built in.
//
//   CFolderDialog dlg(title, label, folder, this);
//   if (dlg.DoModal() == ui::IDOK) folder = dlg.GetFolderPath();
#include <QString>

namespace ui {
class CWnd;
}

namespace tavelo {

class CFolderDialog {
public:
    CFolderDialog(const QString& title, const QString& label, const QString& initialPath, ui::CWnd* owner);

    // IDOK when a valid folder was confirmed, else -1.
    int DoModal();
    QString GetFolderPath() const { return m_strPath; }

    // 0 accepted (made now when it was missing and the user agreed), -1
    // refused; the refusal's reason is shown. The rule is folder_path's, on
    // absolute POSIX paths ("/" is the root).
    static int ValidateOrCreate(const QString& path);

private:
    QString m_strTitle, m_strLabel, m_strInitialPath, m_strPath;
    ui::CWnd* m_pOwner;
};

}  // namespace tavelo
