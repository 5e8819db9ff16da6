#include "libs/carvell/export_folder_dialog.h"

#include <QDir>

#include "common/folder_path/folder_check.h"
#include "common/folder_path/folder_path.h"
#include "common/language/language_choice.h"
#include "libs/carvell/disc_destination.h"
#include "libs/sorrel/im_control.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/wnd.h"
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
    const int configured = static_cast<int>(win::GetPrivateProfileIntA("Language", "Language", 0, "config.ini"));
    return zr::LanguageFileFor(zr::EffectiveLangId(configured));
}

int CExportFolderDialog::CheckFolderPath(const QString& path) {
    folder_path::FolderPrompts prompts;
    prompts.text = [this](std::u16string_view key, std::u16string_view defaultText) {
        return m_texts.IniFileReadStringEx(u"MESSAGE", key, defaultText);
    };
    prompts.ask = [](const std::u16string& question) {
        return MessageBox(nullptr, QString::fromStdU16String(question), QString(), MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    prompts.warn = [](const std::u16string& warning) {
        MessageBox(nullptr, QString::fromStdU16String(warning), QString(), MB_OK | MB_ICONEXCLAMATION);
    };
    prompts.disc = [](const std::string& p) {
        if (!IsDiscDestination(p)) return folder_path::DiscAnswer::NotADisc;
        sorrel::CIMControl disc;
        int index = 0, available = 0;
        if (disc.GetWriterIndex(win::Utf8ToUtf16(p).c_str(), &index) != 0) return folder_path::DiscAnswer::NotADisc;
        return disc.IsAvaiableWriterIndex(index, &available) == 0 && available ? folder_path::DiscAnswer::Available
                                                                               : folder_path::DiscAnswer::Unavailable;
    };
    return folder_path::CheckFolderPath(path.toStdString(), prompts);
}

int CExportFolderDialog::DoModal() {
    m_texts.m_strFileName = ConfiguredLanguageFile();
    CWnd* owner = m_pParent ? m_pParent->GetTopLevelParent() : nullptr;
    const bool disabledOwner = owner && owner->IsWindowEnabled();
    if (disabledOwner) owner->EnableWindow(FALSE);
    bool confirmed = false;
    {
        ui::CFolderDialog browser(m_strTitle.isEmpty() ? m_strPrompt : m_strTitle,
                                  m_strInitialFolder.isEmpty() ? QDir::currentPath() : m_strInitialFolder, owner);
        browser.m_validate = [this](const QString& path) { return CheckFolderPath(path) == 0; };
        if (browser.DoModal() == IDOK) {
            m_strPath = browser.GetFolderPath();
            confirmed = true;
        }
    }
    if (disabledOwner) owner->EnableWindow(TRUE);
    return confirmed ? 1 : -1;
}

}  // namespace carvell
