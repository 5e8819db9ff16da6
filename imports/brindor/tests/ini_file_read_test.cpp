#include "imports/brindor/ini_file_read.h"

#include "common/language/language_table.h"
#include "testing/support/temp_folder.h"
#include "platform/win/text_codec.h"

#include <gtest/gtest.h>

namespace {

TEST(IniFileRead, PromptTextsWithTheirDefaults) {
    testutil::WorkingFolder work;
    // Stored in another case than the table spells them.
    testutil::WriteBytes("language/english.INI",
                         "[PASSWORD]\r\nID_TITLE=Orvik Password\r\nID_INPUT_PASSWORD=Input Password\r\n");
    std::string korean = "\xFF\xFE";
    korean += win::Utf16ToLeBytes(u"[PASSWORD]\r\nID_TITLE=\uC554\uD638\r\n");
    testutil::WriteBytes("language/KOREAN.ini", korean);

    struct Case {
        int langId;
        const char16_t* section;
        const char16_t* key;
        const char16_t* def;
        const char16_t* expected;
    } cases[] = {
        {1033, u"PASSWORD", u"ID_TITLE", u"x", u"Orvik Password"},
        {1031, u"PASSWORD", u"ID_INPUT_PASSWORD", u"", u"Input Password"},
        {1033, u"CONNECTION", u"ID_CONN_OK", u"Ok", u"OK"},  // the built-in English text
        {1033, u"PASSWORD", u"ID_NONE", u"", u""},
        {1042, u"PASSWORD", u"ID_TITLE", u"", u"\uC554\uD638"},
        {1042, u"PASSWORD", u"ID_INPUT_PASSWORD", u"Input Password", u"Input Password"},
        {5127, u"PASSWORD", u"ID_TITLE", u"Orvik Password", u"Orvik Password"},  // no German file
    };
    CIniFileRead reader;
    for (const Case& c : cases) {
        reader.m_strFileName = win::Utf8ToUtf16(zr::LanguageRowFor(c.langId).file);
        EXPECT_EQ(reader.IniFileReadStringEx(c.section, c.key, c.def), c.expected)
            << c.langId << " " << win::Utf16ToUtf8(c.key);
    }
}

}  // namespace
