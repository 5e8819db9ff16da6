/*
 * Looks in the start folder for the first listed language's file and supplies that check as the
 * warning for entering the working folder.
 */
#include "tavelo/app/viewer_start.h"

#include "platform/ui/start_notice.h"
#include "tavelo/ui/viewer_language.h"

namespace tavelo {

std::string MissingViewerLanguageWarning(const std::string& startFolder) {
    // An empty search result is what brings the warning.
    if (!FindViewerLanguageFile(startFolder, ViewerLanguages()[0].ownFile).empty()) return std::string();
    return "The viewer's language files (res/english.ini and the others) are missing from \"" + startFolder +
           "\": its menu, labels and messages stay empty until they are put back.";
}

bool EnterViewerFolder(const win::SuiteLayout& layout) {
    return ui::EnterWorkingFolderOrSay("tavelo", layout, MissingViewerLanguageWarning);
}

}  // namespace tavelo
