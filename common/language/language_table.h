#pragma once
// The suite's one language list. A row holds everything a program needs to
// offer a language: the Windows language identifier the main program stores
// (config.ini), the index the viewer and the tray program store (Tavelo.ini,
// Env/config.txt), each program's language file and menu entry, the
// language's Windows character set, the font family its script is drawn with
// here, and the locale of Qt's own translations. Each program derives its
// menu, its command range and its count from these rows; adding a language is
// one row and its files. Identifiers that are not listed (German is 5127, not
// 1031) select English.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zr {

struct LanguageRow {
    uint16_t langId;       // Windows language identifier
    const char* name;      // English name, the menus' text before a language file is read
    const char* file;      // main program's, relative to the working folder, Windows spelling
    int command;           // main program's language-menu command
    const char* textKey;   // main program's MENU key of that entry's text
    uint32_t index;        // viewer's and tray program's language index
    const char* ownFile;   // viewer's (res folder) and tray program's (working folder) file
    const char* ownKey;    // viewer's and tray program's MENU key of the entry's text
    uint32_t trayCommand;  // tray program's Language menu command
    uint8_t charset;       // Windows character set of the language's texts
    const char* font;      // family with the glyphs of the language's script
    const char* qtLocale;  // name of Qt's translation files ("qtbase_<name>.qm")
};

namespace lang_charset {
constexpr uint8_t kAnsi = 0, kShiftJis = 128, kHangul = 129, kGb2312 = 134, kTurkish = 162, kRussian = 204,
                  kEastEurope = 238;
}

inline constexpr char kLatinFont[] = "DejaVu Sans";
inline constexpr char kCjkFont[] = "WenQuanYi Micro Hei";

// In the main program's menu order (Spanish before Portuguese).
inline constexpr LanguageRow kLanguageRows[] = {
    {1033, "English", "Language\\English.ini", 3500, "ID_MENU_VIEW_LANG_ENGLISH", 0, "english.ini", "ENGLISH", 32829,
     lang_charset::kAnsi, kLatinFont, "en"},
    {1041, "Japanese", "Language\\Japanese.ini", 3501, "ID_MENU_VIEW_LANG_JAPANESE", 1, "japanese.ini", "JAPANESE",
     32830, lang_charset::kShiftJis, kCjkFont, "ja"},
    {1042, "Korean", "Language\\Korean.ini", 3502, "ID_MENU_VIEW_LANG_KOREAN", 2, "korean.ini", "KOREAN", 32831,
     lang_charset::kHangul, kCjkFont, "ko"},
    {2052, "Chinese", "Language\\Chinese.ini", 3503, "ID_MENU_VIEW_LANG_CHINESE", 3, "chinese.ini", "CHINESE", 32834,
     lang_charset::kGb2312, kCjkFont, "zh_CN"},
    {3082, "Spanish", "Language\\spanish.ini", 3505, "ID_MENU_VIEW_LANG_SPANISH", 5, "spanish.ini", "SPANISH", 32838,
     lang_charset::kAnsi, kLatinFont, "es"},
    {1046, "Portuguese", "Language\\portuguese.ini", 3504, "ID_MENU_VIEW_LANG_PORTUGUESE", 4, "portuguese.ini",
     "PORTUGUESE", 32836, lang_charset::kAnsi, kLatinFont, "pt_BR"},
    {1049, "Russian", "Language\\russian.ini", 3506, "ID_MENU_VIEW_LANG_RUSSIAN", 7, "russian.ini", "RUSSIAN", 32841,
     lang_charset::kRussian, kLatinFont, "ru"},
    {1055, "Turkish", "Language\\turkish.ini", 3507, "ID_MENU_VIEW_LANG_TURKIYE", 6, "turkish.ini", "TURKISH", 32842,
     lang_charset::kTurkish, kLatinFont, "tr"},
    {5127, "German", "Language\\German.ini", 3508, "ID_MENU_VIEW_LANG_GERMAN", 9, "german.ini", "GERMAN", 32846,
     lang_charset::kAnsi, kLatinFont, "de"},
    {1036, "French", "Language\\French.ini", 3509, "ID_MENU_VIEW_LANG_FRENCH", 11, "french.ini", "FRENCH", 32850,
     lang_charset::kAnsi, kLatinFont, "fr"},
    {1045, "Polish", "Language\\Polish.ini", 3510, "ID_MENU_VIEW_LANG_POLISH", 10, "polish.ini", "POLISH", 32848,
     lang_charset::kEastEurope, kLatinFont, "pl"},
    {1040, "Italian", "Language\\Italian.ini", 3511, "ID_MENU_VIEW_LANG_ITALIAN", 8, "italian.ini", "ITALIAN", 32844,
     lang_charset::kAnsi, kLatinFont, "it"},
    {1043, "Dutch", "Language\\Dutch.ini", 3512, "ID_MENU_VIEW_LANG_HOLLAND", 12, "dutch.ini", "DUTCH", 32852,
     lang_charset::kAnsi, kLatinFont, "nl"},
    {1053, "Swedish", "Language\\Svenska.ini", 3513, "ID_MENU_VIEW_LANG_SVENSKA", 13, "swedish.ini", "SWEDISH", 32854,
     lang_charset::kAnsi, kLatinFont, "sv"},
    {1054, "Czech", "Language\\Czech.ini", 3514, "ID_MENU_VIEW_LANG_CZECH", 14, "czech.ini", "CZECH", 32856,
     lang_charset::kEastEurope, kLatinFont, "cs"},
};

inline constexpr size_t kLanguageCount = std::size(kLanguageRows);

// The main program's command range.
constexpr int FirstLanguageCommand() {
    int first = kLanguageRows[0].command;
    for (const LanguageRow& row : kLanguageRows) first = row.command < first ? row.command : first;
    return first;
}
constexpr int LastLanguageCommand() {
    int last = kLanguageRows[0].command;
    for (const LanguageRow& row : kLanguageRows) last = row.command > last ? row.command : last;
    return last;
}

// Each index, command and identifier belongs to one row; indexes run 0 .. count - 1 and the main
// program's commands fill their range.
constexpr bool LanguageRowsAreConsistent() {
    for (size_t a = 0; a < kLanguageCount; ++a) {
        if (kLanguageRows[a].index >= kLanguageCount) return false;
        for (size_t b = a + 1; b < kLanguageCount; ++b) {
            const LanguageRow &x = kLanguageRows[a], &y = kLanguageRows[b];
            if (x.langId == y.langId || x.index == y.index || x.command == y.command || x.trayCommand == y.trayCommand)
                return false;
        }
    }
    return LastLanguageCommand() - FirstLanguageCommand() + 1 == static_cast<int>(kLanguageCount) &&
           kLanguageRows[0].index == 0;
}
static_assert(LanguageRowsAreConsistent());

// The rows in the viewer's and tray program's order (by index).
constexpr std::array<LanguageRow, kLanguageCount> SortLanguageRowsByIndex() {
    std::array<LanguageRow, kLanguageCount> rows{};
    for (const LanguageRow& row : kLanguageRows) rows[row.index] = row;
    return rows;
}
inline constexpr std::array<LanguageRow, kLanguageCount> kLanguageRowsByIndex = SortLanguageRowsByIndex();

std::span<const LanguageRow> LanguageTable();

// The row of a language identifier; the English row for any other value.
const LanguageRow& LanguageRowFor(int langId);
// The row of the viewer's and tray program's index; the English row for any other value.
const LanguageRow& LanguageRowOfIndex(uint32_t index);
// The row of a main-program or tray-program language command; nullptr for any other.
const LanguageRow* LanguageRowOfCommand(int command);
const LanguageRow* LanguageRowOfTrayCommand(uint32_t command);

}  // namespace zr
