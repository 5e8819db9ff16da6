#include "common/language/lang_ini_reader.h"

#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zr::CLangIniReader;

TEST(LangIniReader, ChoosesTheFileByIdentifierAndReadsItsTexts) {
    testutil::WorkingFolder work;
    const std::string longText(300, 'x');
    testutil::WriteBytes(
        work / "Language/English.ini",
        "[MESSAGE]\r\nID_MSG_SETUPCHANGE=Save the changes?\r\nID_EMPTY=\r\nID_LONG=" + longText + "\r\n");
    testutil::WriteBytes(work / "Language/German.ini",
                         "[MESSAGE]\r\nID_MSG_SETUPCHANGE=\xC3\x84nderungen speichern?\r\n");

    CLangIniReader reader;
    std::u16string out = u"left over";
    // No path yet: the default of the call.
    EXPECT_EQ(reader.GetString(out, u"MESSAGE", u"ID_MSG_SETUPCHANGE", u"default"), u"default");

    struct Case {
        int langId;
        const char16_t* key;
        const char16_t* def;
        std::u16string expected;
    } cases[] = {
        {1033, u"ID_MSG_SETUPCHANGE", u"", u"Save the changes?"},
        {1031, u"ID_MSG_SETUPCHANGE", u"", u"Save the changes?"},  // German (Germany) is not listed
        {5127, u"ID_MSG_SETUPCHANGE", u"", u"\u00C4nderungen speichern?"},
        {5127, u"ID_EMPTY", u"Default", u""},  // German has no such key: the English file's (empty) text
        {1033, u"ID_EMPTY", u"Default", u""},  // present and empty: empty, not the default
        {1033, u"ID_MISSING", u"English default", u"English default"},
        {1033, u"ID_LONG", u"", std::u16string(260, u'x')},
        {1036, u"ID_MSG_SETUPCHANGE", u"fallback", u"Save the changes?"},  // French.ini is missing: English
        {1036, u"ID_MISSING", u"fallback", u"fallback"},                   // in no file at all
    };
    for (const Case& c : cases) {
        reader.SelectLanguage(c.langId);
        EXPECT_EQ(reader.GetString(out, u"MESSAGE", c.key, c.def), c.expected) << c.langId;
    }
    reader.SelectLanguage(5127);
    EXPECT_EQ(reader.GetPath(), u"Language\\German.ini");
}

TEST(LangIniReader, CutsLongTextsOnACharacterBoundary) {
    testutil::WorkingFolder work;
    // 259 letters, then a character outside the basic plane (a surrogate pair), then more.
    testutil::WriteBytes(work / "Language/English.ini",
                         "[COMMON]\r\nID_TEXT=" + std::string(259, 'a') + "\xF0\x9F\x93\xB7" + "bbb\r\n");
    CLangIniReader reader;
    reader.SelectLanguage(1033);
    std::u16string out;
    EXPECT_EQ(reader.GetString(out, u"COMMON", u"ID_TEXT", u""), std::u16string(259, u'a'));
}

}  // namespace
