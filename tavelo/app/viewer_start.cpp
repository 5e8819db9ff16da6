#include "tavelo/app/viewer_start.h"

#include "platform/ui/start_notice.h"
#include "platform/ui/ui_defs.h"
#include "tavelo/ui/viewer_language.h"

#include <filesystem>

namespace tavelo {

namespace {

constexpr char kProgram[] = "tavelo";

}  // namespace

std::string MissingViewerLanguageWarning(const std::string& startFolder) {
    if (!FindViewerLanguageFile(startFolder, ViewerLanguages()[0].file).empty()) return std::string();
    return "The viewer's language files (res/english.ini and the others) are missing from \"" + startFolder +
           "\": its menu, labels and messages stay empty until they are put back.";
}

bool EnterViewerFolder(const win::SuiteLayout& layout) {
    if (!ui::EnterWorkingFolderOrSay(kProgram, layout)) return false;
    std::error_code ec;
    const std::string here = std::filesystem::current_path(ec).string();
    if (const std::string warning = MissingViewerLanguageWarning(here); !warning.empty())
        ui::SayAtStart(kProgram, warning, ui::MB_ICONWARNING);
    return true;
}

}  // namespace tavelo
