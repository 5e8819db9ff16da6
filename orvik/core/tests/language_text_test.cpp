/*
 * Checks how a display language is settled and its texts are read: locale names and menu commands
 * become Windows language ids, ids become files under Language, and files give texts with
 * fallbacks. The configured id goes from config.ini through CSiteInfo into CLanguageText::Choose,
 * where 0 leaves the choice to the locale. A language command changes the id in the store but not
 * the texts in use, so a new CLanguageText has to choose again before they change.
 */
#include "orvik/core/language_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "imports/brindor/ini_file_read.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "common/language/language_table.h"
#include "platform/win/profile_ini.h"
#include "testing/support/scoped_env.h"

#include <cstring>

using namespace orvik;

namespace {

// Sets the locale variables for one test and puts them back afterwards.
class ScopedLocale {
public:
    // LC_ALL and LC_MESSAGES outrank LANG in POSIX, so both are given null and LANG alone carries
    // the name under test.
    explicit ScopedLocale(const char* lang)
        : all_("LC_ALL", nullptr), messages_("LC_MESSAGES", nullptr), lang_("LANG", lang) {}

private:
    testutil::ScopedEnv all_, messages_, lang_;
};

struct LanguageFixture : testing::Test {
    void SetUp() override { storetest::UseTestSettings(); }
    testutil::WorkingFolder folder;
};

}  // namespace

// Encoding and modifier after the country are ignored, and C, POSIX and an empty name give
// English. The country counts: the low ten bits of an id are the language and the rest its
// variant, so de_DE is 1031 (0x0407) and de_LI is 5127 (0x1407).
TEST(LanguageChoice, LocaleNamesGiveWindowsLanguageIds) {
    const std::pair<const char*, int> cases[] = {
        {"en_US.UTF-8", 1033},
        {"C", 1033},
        {"POSIX", 1033},
        {"ko_KR.UTF-8", 1042},
        {"de_DE.UTF-8", 1031},
        {"de_LI.UTF-8", 5127},
        {"zh_CN.GB2312", 2052},
        {"zh_TW.UTF-8", 1028},
        {"pt_BR", 1046},
        {"pt_PT", 2070},
        {"es_ES@euro", 3082},
        {"sv_SE", 1053},
        {"", 1033},
    };
    for (const auto& [locale, id] : cases) EXPECT_EQ(LangIdFromLocaleName(locale), id) << locale;
}

// 3515 is no language command and gives 0. Of the two German ids only 5127 has the German file;
// 1031 gets the English one, as does 0.
TEST(LanguageChoice, CommandsAndFiles) {
    EXPECT_EQ(LangIdForCommand(3500), 1033);
    EXPECT_EQ(LangIdForCommand(3502), 1042);
    EXPECT_EQ(LangIdForCommand(3508), 5127);
    EXPECT_EQ(LangIdForCommand(3515), 0);
    EXPECT_EQ(LanguageFileFor(1031), u"Language\\English.ini");
    EXPECT_EQ(LanguageFileFor(5127), u"Language\\German.ini");
    EXPECT_EQ(LanguageFileFor(0), u"Language\\English.ini");
}

TEST_F(LanguageFixture, ConfiguredLanguageOrTheUsersDecides) {
    struct Case {
        const char* config;  // nullptr: no config.ini
        const char* locale;
        int effective;
        int command;
        const char16_t* file;
    };
    const Case cases[] = {
        {"[Language]\nLanguage=1031\n", "ko_KR.UTF-8", 1031, 3500, u"Language\\English.ini"},
        {"[Language]\nLanguage=5127\n", "en_US.UTF-8", 5127, 3508, u"Language\\German.ini"},
        {"[Language]\nLanguage=0\n", "ko_KR.UTF-8", 1042, 3502, u"Language\\Korean.ini"},
        {nullptr, "ja_JP.UTF-8", 1041, 3501, u"Language\\Japanese.ini"},
        {"[Language]\nLanguage=abc\n", "pt_BR.UTF-8", 1046, 3504, u"Language\\portuguese.ini"},
        {"[Language]\nLanguage=1033\n", "ko_KR.UTF-8", 1033, 3500, u"Language\\English.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedLocale locale(c.locale);
        // All cases share one folder, and the store of the case before wrote config.ini when it
        // was destroyed. Without the removal the case with no config would read that file.
        std::filesystem::remove(folder / "config.ini");
        if (c.config) testutil::WriteBytes(folder / "config.ini", c.config);

        CSiteInfo store;
        store.Load();
        CLanguageText text;
        text.Choose(store.GetLanguage());
        EXPECT_EQ(text.GetEffectiveLangId(), c.effective);
        EXPECT_EQ(text.GetCurrentCommand(), c.command);
        EXPECT_TRUE(text.IsCurrentCommand(c.command));
        EXPECT_EQ(text.GetFileName(), c.file);

        CIniFileRead prompt;
        // The startup reader is given no store and finds the language by itself; it must come to
        // the same id and file as the store's way above.
        EXPECT_EQ(PrepareStartupReader(prompt), c.effective);
        EXPECT_EQ(prompt.m_strFileName, c.file);
    }
}

TEST_F(LanguageFixture, LookupsFindFilesWithoutRegardToCaseAndFallBackToDefaults) {
    ScopedLocale locale("en_US.UTF-8");
    testutil::WriteBytes(folder / "language/ENGLISH.INI",
                         "[MENU]\nID_MENU_VIEW_LANG_KOREAN=Korean\n[MESSAGE]\nID_MSG_CHANGE_LANGUAGE=Restart\n");
    CLanguageText text;
    // With 0 the locale set above decides, which gives the English file; it is found although its
    // folder and name are written in another case.
    text.Choose(0);
    EXPECT_EQ(text.Text(u"MENU", u"ID_MENU_VIEW_LANG_KOREAN", u"x"), u"Korean");
    EXPECT_EQ(text.Text(u"menu", u"id_menu_view_lang_korean"), u"Korean");
    EXPECT_EQ(text.Text(u"MENU", u"ID_MISSING", u"Fallback"), u"Fallback");
    EXPECT_EQ(text.Text(u"MENU", u"ID_MISSING"), u"");
    EXPECT_EQ(text.Text(u"NO_SECTION", u"ID_MENU_VIEW_LANG_KOREAN", u"Default"), u"Default");

    CLanguageText german;
    german.Choose(5127);  // no German file here: the English file's text
    EXPECT_EQ(german.Text(u"MENU", u"ID_MENU_VIEW_LANG_KOREAN", u"Default"), u"Korean");
    EXPECT_EQ(german.Text(u"MENU", u"ID_MISSING", u"Default"), u"Default");
}

TEST_F(LanguageFixture, LanguageCommandTakesEffectAtTheNextStart) {
    ScopedLocale locale("en_US.UTF-8");
    testutil::WriteBytes(folder / "Language/English.ini", "[MESSAGE]\nID_MSG_CHANGE_LANGUAGE=Restart please\n");
    {
        // The braces end this store before the id is read from config.ini, because its destructor
        // is what writes it.
        CSiteInfo store;
        store.Load();
        CLanguageText text;
        text.Choose(store.GetLanguage());
        EXPECT_EQ(text.OnLanguageCommand(3502, store), u"Restart please");
        EXPECT_EQ(store.GetLanguage(), 1042);
        // The marked menu command follows the id just stored, while the effective id and the file
        // below stay with the texts in use.
        EXPECT_TRUE(text.IsCurrentCommand(3502));
        EXPECT_FALSE(text.IsCurrentCommand(3500));
        EXPECT_EQ(text.GetEffectiveLangId(), 1033);  // texts stay until the next start
        EXPECT_EQ(text.GetFileName(), u"Language\\English.ini");
        EXPECT_EQ(text.OnLanguageCommand(2120, store), u"");  // not a language command
        EXPECT_EQ(store.GetLanguage(), 1042);
    }
    EXPECT_EQ(ReadConfiguredLangId(), 1042);  // written at shutdown
    CSiteInfo store;
    store.Load();
    CLanguageText text;
    text.Choose(store.GetLanguage());
    EXPECT_EQ(text.GetCurrentCommand(), 3502);
    EXPECT_EQ(text.GetFileName(), u"Language\\Korean.ini");

    // English stores 1033, so the user's language no longer decides.
    text.OnLanguageCommand(3500, store);
    EXPECT_EQ(store.GetLanguage(), 1033);
}

TEST(LanguageFile, OurEnglishFileHoldsTheLanguageTexts) {
    const std::string file = std::string(ZR_SOURCE_DIR) + "/data/Language/English.ini";
    for (const zr::LanguageRow& row : zr::LanguageTable()) {
        // Widens the key byte by byte, which holds for ASCII keys only.
        const std::u16string key(row.textKey, row.textKey + std::strlen(row.textKey));
        EXPECT_TRUE(win::ReadProfileValue(file, u"MENU", key).has_value()) << row.textKey;
    }
    EXPECT_FALSE(win::GetProfileText(file, u"MESSAGE", u"ID_MSG_CHANGE_LANGUAGE").empty());
}
