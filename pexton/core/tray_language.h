#pragma once
// The tray program's fifteen languages (language index -> file in the
// working folder and Language menu command) and the 94 texts it reads from
// the chosen language file: the 92 of its windows and the Yes and No of its
// question boxes.
#include "pexton/core/tray_texts.h"

#include <array>
#include <cstdint>
#include <string>

namespace zr {
class CLangIniReader;
}

namespace pexton {

struct TrayLanguage {
    const char* file;     // "\english.ini": appended to the working folder
    uint32_t command;     // the Language menu command
    const char* menuKey;  // MENU/<key>: the menu item's text
};

constexpr size_t kTrayLanguageCount = 15;
extern const std::array<TrayLanguage, kTrayLanguageCount> kTrayLanguages;

// The index of a Language menu command; -1 for any other command.
int LanguageIndexOfCommand(uint32_t command);

// The language file of an index below 15 in the working folder (an absolute
// folder, "\file" appended as the settings name it); empty for any other.
std::u16string LanguageFilePath(const std::u16string& workingFolder, uint32_t languageIndex);

struct TrayTextKey {
    const char* section;
    const char* key;
};
constexpr size_t kTrayTextCount = 94;
extern const std::array<TrayTextKey, kTrayTextCount> kTrayTextKeys;

// The About label's default; it, "Yes", "No" and the notice's "Subject : "
// and "From : " labels are the texts that are not empty without a file.
inline constexpr const char16_t* kDefaultVersionLabel = u"Pexton Version";

// Every text of the table through the reader (whose path may be empty).
CTrayTexts LoadTrayTexts(zr::CLangIniReader& reader);

// The warning for a working folder (absolute) without the language file of
// the index, or for an index without a file; empty when the file is there.
std::string MissingLanguageFileWarning(const std::string& workingFolder, uint32_t languageIndex);

}  // namespace pexton
