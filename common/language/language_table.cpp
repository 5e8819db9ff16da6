/*
 * Finds language rows by searching the shared constant table for a matching field. Lookups by
 * identifier or index fall back to the first row, English, while command lookups return null.
 */
#include "common/language/language_table.h"

namespace zr {

std::span<const LanguageRow> LanguageTable() { return kLanguageRows; }

const LanguageRow& LanguageRowFor(int langId) {
    for (const LanguageRow& row : kLanguageRows)
        if (row.langId == langId) return row;
    return kLanguageRows[0];
}

const LanguageRow& LanguageRowOfIndex(uint32_t index) {
    // Searched, not subscripted, because rows stand in menu order: Spanish is at position 4 but
    // has index 5.
    for (const LanguageRow& row : kLanguageRows)
        if (row.index == index) return row;
    return kLanguageRows[0];
}

const LanguageRow* LanguageRowOfCommand(int command) {
    for (const LanguageRow& row : kLanguageRows)
        if (row.command == command) return &row;
    return nullptr;
}

const LanguageRow* LanguageRowOfTrayCommand(uint32_t command) {
    for (const LanguageRow& row : kLanguageRows)
        if (row.trayCommand == command) return &row;
    return nullptr;
}

}  // namespace zr
