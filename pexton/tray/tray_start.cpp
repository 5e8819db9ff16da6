#include "pexton/tray/tray_start.h"

#include "pexton/core/tray_language.h"
#include "platform/ui/start_notice.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

#include <filesystem>

namespace pexton {

std::string MissingTrayLanguageWarning(const std::string& workingFolder) {
    const std::string english = win::Utf16ToUtf8(LanguageFilePath(win::Utf8ToUtf16(workingFolder), 0));
    std::error_code ec;
    if (const auto found = win::FindPathNoCase(win::MapWindowsPath(english)); found && std::filesystem::is_regular_file(*found, ec))
        return std::string();
    return "The tray program's language files (english.ini and the others) are missing from \"" + workingFolder +
           "\": its menu and notices stay empty until they are put back.";
}

bool EnterTrayFolder(const win::SuiteLayout& layout) {
    return ui::EnterWorkingFolderOrSay("pexton", layout, MissingTrayLanguageWarning);
}

}  // namespace pexton
