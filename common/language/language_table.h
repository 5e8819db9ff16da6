#pragma once
// The language table: which language file, language-menu command and menu
// text key belong to a Windows language identifier. Identifiers that are not
// listed (German is 5127, not 1031) select English.
#include <cstdint>
#include <span>

namespace zr {

struct LanguageRow {
    uint16_t langId;
    const char* file;     // relative to the working folder, Windows spelling
    int command;          // entry of the language menu
    const char* textKey;  // MENU key of that entry's own text
};

std::span<const LanguageRow> LanguageTable();

// The row of a language identifier; the English row for any other value.
const LanguageRow& LanguageRowFor(int langId);

}  // namespace zr
