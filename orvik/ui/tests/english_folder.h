#pragma once
// A scratch working folder holding the English language file, and the main
// window's language on it: dialogs under test show their real texts.
#include <string>

#include "orvik/core/language_text.h"
#include "testing/support/language_folder.h"
#include "testing/support/temp_folder.h"

namespace testutil {

struct EnglishFolder {
    explicit EnglishFolder(const std::string& tag) : dir(tag), here(dir.path()) {
        InstallEnglishLanguage(dir.path());
        text.Choose(1033);
    }
    TempFolder dir;
    ScopedWorkingFolder here;
    orvik::CLanguageText text;
};

}  // namespace testutil
