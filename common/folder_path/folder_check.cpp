/*
 * Takes a path through a series of gates: the optional disc test, a check-only pass over the
 * names, the existence test, the user's question and finally the pass that makes the folders. The
 * check-only pass comes first so that a bad name is refused before anything is asked or made.
 * Declining ends without a warning.
 */
#include "common/folder_path/folder_check.h"

#include "common/folder_path/folder_path.h"
#include "platform/win/text_codec.h"

namespace folder_path {

namespace {

// The path stands in for the first "%s", as plain text.
std::u16string WithPath(std::u16string text, const std::u16string& path) {
    // The inserted path is not searched again, so a "%s" inside it stays as typed.
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos) text.replace(at, 2, path);
    return text;
}

}  // namespace

int CheckFolderPath(const std::string& path, const FolderPrompts& prompts) {
    // An unavailable disc drive keeps this value and skips the folder steps; it equals
    // FOLDER_INVALID (both 1), so the invalid-name warning follows.
    int result = CHECK_INVALID;
    const DiscAnswer disc = prompts.disc ? prompts.disc(path) : DiscAnswer::NotADisc;
    if (disc == DiscAnswer::Available) return CHECK_USABLE;
    if (disc == DiscAnswer::NotADisc) {
        result = ValidateFolderPath(path, true);
        if (result == FOLDER_OK) {
            if (FolderExists(path)) return CHECK_USABLE;
            const std::u16string question = WithPath(
                prompts.text(u"ID_MSG_FOLDER_CREATE", u"Folder %s does not exist. Do you wish to create it?"),
                win::Utf8ToUtf16(path));
            if (!prompts.ask(question)) return CHECK_DECLINED;
            result = ValidateFolderPath(path, false);
            if (result == FOLDER_OK) return CHECK_USABLE;
        }
    }
    if (result == FOLDER_INVALID) {
        prompts.warn(prompts.text(u"ID_MSG_INVALID_FOLDER_NAME", u"Invalid folder name. Please enter a valid name."));
        return CHECK_INVALID;
    }
    prompts.warn(WithPath(prompts.text(u"ID_MSG_FOLDER_CANNOT_CREATE",
                                       u"Folder %s cannot be created. Please check to make sure you are providing a "
                                       u"valid name."),
                          win::Utf8ToUtf16(path)));
    return CHECK_CANNOT_CREATE;
}

}  // namespace folder_path
