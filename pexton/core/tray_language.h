#pragma once
// The tray program's languages (the suite's, by language index: the file in
// the working folder and the Language menu command) and the texts it reads
// from the chosen language file: those of its windows, one menu entry per
// language, and the Yes and No of its question boxes.
#include "common/language/language_table.h"
#include "pexton/core/tray_texts.h"

#include <array>
#include <cstdint>
#include <string>

namespace zr {
class CLangIniReader;
}

namespace pexton {

constexpr size_t kTrayLanguageCount = zr::kLanguageCount;
// By index, English first.
inline constexpr const std::array<zr::LanguageRow, kTrayLanguageCount>& kTrayLanguages = zr::kLanguageRowsByIndex;

// The index of a Language menu command; -1 for any other command.
int LanguageIndexOfCommand(uint32_t command);

// The language file of a listed index in the working folder (an absolute
// folder, "\file" appended as the settings name it); empty for any other.
std::u16string LanguageFilePath(const std::u16string& workingFolder, uint32_t languageIndex);

struct TrayTextKey {
    const char* section;
    const char* key;
};
// The texts of the windows and the answers, then the languages' menu entries.
constexpr size_t kTrayFixedTextCount = 79;
constexpr size_t kTrayTextCount = kTrayFixedTextCount + kTrayLanguageCount;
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
