/*
 * Runs a folder browser as a modal dialog and keeps the path the user confirms. DoModal first sets
 * the language file, then builds the browser and installs CheckFolderPath as its validator, so the
 * check runs while the browser is still open. A path naming a usable disc writer is accepted by
 * asking the writer, and other paths go to the ordinary folder check, which may create them.
 */
#include "libs/carvell/export_folder_dialog.h"

#include <QDir>

#include "common/controls/folder_picker.h"
#include "common/folder_path/folder_path.h"
#include "common/language/language_choice.h"
#include "libs/carvell/disc_destination.h"
#include "libs/sorrel/im_control.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/wnd.h"
#include "platform/win/install_settings.h"
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"

namespace carvell {

using namespace ui;

int MakeFolderPath(const std::string& path, bool checkOnly) { return folder_path::ValidateFolderPath(path, checkOnly); }

bool IsValidFolderName(const std::string& name) { return folder_path::IsValidFolderName(name); }

CExportFolderDialog::CExportFolderDialog(const QString& title, const QString& prompt, const QString& initialFolder,
                                         CWnd* parent)
    : m_strTitle(title), m_strPrompt(prompt), m_strInitialFolder(initialFolder), m_pParent(parent) {}

std::u16string CExportFolderDialog::ConfiguredLanguageFile() {
    // A missing entry gives 0, and EffectiveLangId turns the setting into the language id that
    // selects the file.
    const int configured = static_cast<int>(win::GetPrivateProfileIntA("Language", "Language", 0, "config.ini"));
    return zr::LanguageFileFor(zr::EffectiveLangId(configured));
}

QString CExportFolderDialog::Text(const char16_t* key, const char16_t* defaultText) {
    return QString::fromStdU16String(m_texts.IniFileReadStringEx(u"MESSAGE", key, defaultText));
}

// The messages come through m_texts, whose file name is set in DoModal, so a direct call before
// DoModal does not use the configured language.
int CExportFolderDialog::CheckFolderPath(const QString& path) {
    const FolderPickerTexts texts{
        Text(u"ID_MSG_FOLDER_CREATE", u"Folder %s does not exist. Do you wish to create it?"),
        Text(u"ID_MSG_INVALID_FOLDER_NAME", u"Invalid folder name. Please enter a valid name."),
        Text(u"ID_MSG_FOLDER_CANNOT_CREATE",
             u"Folder %s cannot be created. Please check to make sure you are providing a valid name.")};
    const std::string local = path.toStdString();
    if (IsDiscDestination(local)) {
        // A drive address of the disc writer: taken while its writer can be
        // used, refused as an invalid name when the drive is gone.
        sorrel::CIMControl disc;
        int index = -1, available = 0;
        // The index starts at -1, so a lookup that reports success without setting it still counts
        // as no writer. In that case the path falls through to the folder check below.
        if (disc.GetWriterIndex(win::Utf8ToUtf16(local).c_str(), &index) == 0 && index >= 0) {
            if (disc.IsAvaiableWriterIndex(index, &available) == 0 && available) return 0;
            MessageBox(nullptr, texts.invalid, QString(), MB_OK | MB_ICONEXCLAMATION);
            return 1;
        }
    }
    return CheckOrCreateFolder(path, texts);
}

int CExportFolderDialog::DoModal() {
    m_texts.m_strFileName = ConfiguredLanguageFile();
    CWnd* owner = m_pParent ? m_pParent->GetTopLevelParent() : nullptr;
    // Only an owner that was enabled is disabled here and enabled again afterwards, so one that
    // was already disabled stays that way.
    const bool disabledOwner = owner && owner->IsWindowEnabled();
    if (disabledOwner) owner->EnableWindow(FALSE);
    bool confirmed = false;
    {
        // The enclosing block destroys the browser before the owner is enabled again. An empty
        // title is replaced by the prompt, and an empty initial folder by the current directory.
        ui::CFolderDialog browser(m_strTitle.isEmpty() ? m_strPrompt : m_strTitle,
                                  m_strInitialFolder.isEmpty() ? QDir::currentPath() : m_strInitialFolder, owner);
        // Any nonzero result refuses the path, including -1 when the user declines to create the
        // folder.
        browser.m_validate = [this](const QString& path) { return CheckFolderPath(path) == 0; };
        // The disc-writer drives are listed beside the folders.
        for (const std::string& drive : win::DiscDriveAddresses()) browser.m_places << QString::fromStdString(drive);
        browser.m_strPlacesLabel =
            QString::fromStdU16String(m_texts.IniFileReadStringEx(u"EXPORT", u"ID_EXPORT_DISC_DRIVES", u"Disc drives"));
        if (browser.DoModal() == IDOK) {
            // Written only on IDOK: after a cancel, GetFolderPath still returns the path of an
            // earlier confirmed run, or an empty string if there was none.
            m_strPath = browser.GetFolderPath();
            confirmed = true;
        }
    }
    if (disabledOwner) owner->EnableWindow(TRUE);
    return confirmed ? 1 : -1;
}

}  // namespace carvell
