/*
 * Binds the tray program's name and its language-file check to the shared routine that enters a
 * working folder; the check is handed over as a function, not called here.
 */
#include "pexton/tray/tray_start.h"

#include "pexton/core/tray_language.h"
#include "platform/ui/start_notice.h"

namespace pexton {

std::string MissingTrayLanguageWarning(const std::string& workingFolder) {
    return MissingLanguageFileWarning(workingFolder, 0);
}

bool EnterTrayFolder(const win::SuiteLayout& layout) {
    return ui::EnterWorkingFolderOrSay("pexton", layout, MissingTrayLanguageWarning);
}

}  // namespace pexton
