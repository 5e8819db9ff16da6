#include "pexton/tray/tray_start.h"

#include "pexton/core/tray_language.h"
#include "platform/ui/start_notice.h"
#include "platform/ui/ui_defs.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

#include <filesystem>

namespace pexton {

namespace {

constexpr char kProgram[] = "pexton";

}  // namespace

std::string MissingTrayLanguageWarning(const std::string& workingFolder) {
    const std::string english = win::Utf16ToUtf8(LanguageFilePath(win::Utf8ToUtf16(workingFolder), 0));
    std::error_code ec;
    if (const auto found = win::FindPathNoCase(win::MapWindowsPath(english)); found && std::filesystem::is_regular_file(*found, ec))
        return std::string();
    return "The tray program's language files (english.ini and the others) are missing from \"" + workingFolder +
           "\": its menu and notices stay empty until they are put back.";
}

bool EnterTrayFolder(const win::SuiteLayout& layout) {
    if (!ui::EnterWorkingFolderOrSay(kProgram, layout)) return false;
    std::error_code ec;
    const std::string here = std::filesystem::current_path(ec).string();
    if (const std::string warning = MissingTrayLanguageWarning(here); !warning.empty())
        ui::SayAtStart(kProgram, warning, ui::MB_ICONWARNING);
    return true;
}

}  // namespace pexton
