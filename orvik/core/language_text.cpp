#include "orvik/core/language_text.h"

#include <cstdlib>

#include "common/language/language_table.h"
#include "imports/brindor/ini_file_read.h"
#include "orvik/core/config_values.h"
#include "orvik/core/site_info.h"
#include "platform/win/profile_ini.h"

namespace orvik {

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

std::u16string Widen(const char* text) {
    std::u16string out;
    for (; *text; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return out;
}

}  // namespace

int LangIdFromLocaleName(std::string_view locale) {
    const size_t end = locale.find_first_of(".@");
    const std::string_view base = locale.substr(0, end);
    const std::string_view language = base.substr(0, base.find('_'));
    for (const LocaleRow& row : kLocales)
        if (base == row.name) return row.langId;
    for (const LocaleRow& row : kLocales)
        if (language == row.name) return row.langId;
    return 1033;
}

int GetUserDefaultLangID() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return LangIdFromLocaleName(v);
    }
    return 1033;
}

int ReadConfiguredLangId(const std::string& configFile) {
    const win::ProfileSnapshot snap = win::ProfileSnapshot::Load(configFile);
    return ProfileInt(snap, u"Language", u"Language", 0);
}

int EffectiveLangId(int configuredLangId) {
    return configuredLangId != 0 ? configuredLangId : GetUserDefaultLangID();
}

int LangIdForCommand(int command) {
    for (const zr::LanguageRow& row : zr::LanguageTable())
        if (row.command == command) return row.langId;
    return 0;
}

std::u16string LanguageFileFor(int langId) { return Widen(zr::LanguageRowFor(langId).file); }

int PrepareStartupReader(CIniFileRead& reader, const std::string& configFile) {
    const int effective = EffectiveLangId(ReadConfiguredLangId(configFile));
    reader.m_strFileName = LanguageFileFor(effective);
    return effective;
}

void CLanguageText::Choose(int configuredLangId) {
    m_effective = EffectiveLangId(configuredLangId);
    const zr::LanguageRow& row = zr::LanguageRowFor(m_effective);
    m_reader.m_strFileName = Widen(row.file);
    m_command = row.command;
}

std::u16string CLanguageText::Text(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view defaultText) {
    return m_reader.IniFileReadStringEx(section, key, defaultText);
}

std::u16string CLanguageText::OnLanguageCommand(int command, CSiteInfo& store) {
    const int langId = LangIdForCommand(command);
    if (langId == 0) return {};
    store.SetLanguage(langId);
    m_command = command;
    return Text(u"MESSAGE", u"ID_MSG_CHANGE_LANGUAGE", u"");
}

}  // namespace orvik
