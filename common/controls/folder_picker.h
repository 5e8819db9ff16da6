#pragma once
// The folder pickers of the programs: the window layer's folder browser
// whose confirmed path must pass the folder-name rule (common/folder_path)
// and, when it does not exist yet, is made after one question. Each program
// gives its own texts; "%s" in them stands for the path.
#include <QString>

#include <functional>

namespace ui {
class CWnd;
}

struct FolderPickerTexts {
    QString question;      // Yes/No: make the missing folder?
    QString invalid;       // the path breaks the rule
    QString cannotCreate;  // a folder could not be made
};

// 0 valid and present (perhaps made now), -1 the user chose not to make it,
// 1 an invalid path, 2 a folder that cannot be made; the refusals are shown
// in a message box.
int CheckOrCreateFolder(const QString& path, const FolderPickerTexts& texts);

// Runs the browser at `initialFolder` (the current folder when empty); a
// refused path keeps it open. 1 with the confirmed folder in `chosen`, -1
// when it was cancelled. `texts` is asked for at each check.
int PickFolder(const QString& title, const QString& initialFolder, ui::CWnd* parent,
               const std::function<FolderPickerTexts()>& texts, QString* chosen);
