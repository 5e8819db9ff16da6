/*
 * Maps the locale named in the environment to a Windows language identifier, unless a nonzero
 * configured one takes its place. LanguageFileFor then turns an identifier into the path held by
 * its row of the language table.
 */
#include "common/language/language_choice.h"

#include <cstdlib>

#include "common/language/language_table.h"

namespace zr {

namespace {

struct LocaleRow {
    const char* name;  // language, or language_COUNTRY
    int langId;
};

// Countries first so that they win over the language alone.
constexpr LocaleRow kLocales[] = {
    {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_SG", 4100},
    {"pt_BR", 1046}, {"es_MX", 2058}, {"de_AT", 3079}, {"de_CH", 2055}, {"de_LU", 4103}, {"de_LI", 5127},
    {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108}, {"it_CH", 2064}, {"nl_BE", 2067}, {"sv_FI", 2077},
    {"en", 1033},    {"ja", 1041},    {"ko", 1042},    {"zh", 2052},    {"pt", 2070},    {"es", 3082},
    {"ru", 1049},    {"tr", 1055},    {"de", 1031},    {"fr", 1036},    {"pl", 1045},    {"it", 1040},
    {"nl", 1043},    {"sv", 1053},    {"cs", 1029},    {"th", 1054},
};

}  // namespace

int LangIdFromLocaleName(std::string_view locale) {
    // "de_LI.UTF-8" gives the base "de_LI" and the language "de"; without a separator the whole
    // text serves as both.
    const size_t end = locale.find_first_of(".@");
    const std::string_view base = locale.substr(0, end);
    const std::string_view language = base.substr(0, base.find('_'));
    // The full name is tried against every row before the language alone, so "de_CH" gives 2055
    // while "de_DE" falls back to "de" and 1031.
    for (const LocaleRow& row : kLocales)
        if (base == row.name) return row.langId;
    for (const LocaleRow& row : kLocales)
        if (language == row.name) return row.langId;
    return 1033;
}

int GetUserDefaultLangID() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // The first variable that is not empty decides, even when its locale is unknown: LC_ALL=C
        // gives 1033 without a look at LANG.
        if (v && *v) return LangIdFromLocaleName(v);
    }
    return 1033;
}

int EffectiveLangId(int configuredLangId) { return configuredLangId != 0 ? configuredLangId : GetUserDefaultLangID(); }

std::u16string LanguageFileFor(int langId) {
    std::u16string out;
    // Widens byte by byte, which is enough for the table's ASCII paths; the backslash stays.
    for (const char* c = LanguageRowFor(langId).file; *c; ++c)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    return out;
}

}  // namespace zr
