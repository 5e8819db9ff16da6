#include "common/language/language_table.h"

namespace zr {

namespace {

constexpr LanguageRow kRows[] = {
    {1033, "Language\\English.ini", 3500, "ID_MENU_VIEW_LANG_ENGLISH"},
    {1041, "Language\\Japanese.ini", 3501, "ID_MENU_VIEW_LANG_JAPANESE"},
    {1042, "Language\\Korean.ini", 3502, "ID_MENU_VIEW_LANG_KOREAN"},
    {2052, "Language\\Chinese.ini", 3503, "ID_MENU_VIEW_LANG_CHINESE"},
    {1046, "Language\\portuguese.ini", 3504, "ID_MENU_VIEW_LANG_PORTUGUESE"},
    {3082, "Language\\spanish.ini", 3505, "ID_MENU_VIEW_LANG_SPANISH"},
    {1049, "Language\\russian.ini", 3506, "ID_MENU_VIEW_LANG_RUSSIAN"},
    {1055, "Language\\turkish.ini", 3507, "ID_MENU_VIEW_LANG_TURKIYE"},
    {5127, "Language\\German.ini", 3508, "ID_MENU_VIEW_LANG_GERMAN"},
    {1036, "Language\\French.ini", 3509, "ID_MENU_VIEW_LANG_FRENCH"},
    {1045, "Language\\Polish.ini", 3510, "ID_MENU_VIEW_LANG_POLISH"},
    {1040, "Language\\Italian.ini", 3511, "ID_MENU_VIEW_LANG_ITALIAN"},
    {1043, "Language\\Dutch.ini", 3512, "ID_MENU_VIEW_LANG_HOLLAND"},
    {1053, "Language\\Svenska.ini", 3513, "ID_MENU_VIEW_LANG_SVENSKA"},
    {1054, "Language\\Czech.ini", 3514, "ID_MENU_VIEW_LANG_CZECH"},
};

}  // namespace

std::span<const LanguageRow> LanguageTable() { return kRows; }

const LanguageRow& LanguageRowFor(int langId) {
    for (const LanguageRow& row : kRows)
        if (row.langId == langId) return row;
    return kRows[0];
}

}  // namespace zr
