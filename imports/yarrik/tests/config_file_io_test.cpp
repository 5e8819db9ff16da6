#include "imports/yarrik/config_file_io.h"

#include "platform/win/text_codec.h"
#include "yarrik_test_util.h"

#include <gtest/gtest.h>

namespace {

using yarrik_test::TempFolder;
using yarrik_test::WriteBytes;

std::u16string W(const std::string& s) { return win::Utf8ToUtf16(s); }

TEST(ConfigFileIO, ReadsTheFileItsOwnerNames) {
    TempFolder dir;
    WriteBytes(dir / "Language/English.ini",
               "[EXPORT]\nID_EXPORT_COMPLETE=Complete\n[MESSAGE]\nID_MSG_X=Saved to %s\n");
    WriteBytes(dir / "Language/German.ini", "[EXPORT]\nID_EXPORT_COMPLETE=Fertig\n");

    CConfigFileIO reader;
    EXPECT_EQ(reader.IniFileReadStringEx(u"EXPORT", u"ID_NONE", u"dflt"), u"dflt") << "no file yet";

    struct Case {
        std::string file;
        const char16_t* section;
        const char16_t* key;
        const char16_t* def;
        const char16_t* expected;
    } cases[] = {
        {dir / "Language\\English.ini", u"EXPORT", u"ID_EXPORT_COMPLETE", u"", u"Complete"},
        {dir / "Language\\English.ini", u"MESSAGE", u"ID_MSG_X", u"", u"Saved to %s"},
        {dir / "Language\\English.ini", u"EXPORT", u"ID_NONE", u"Fail", u"Fail"},
        {dir / "Language\\English.ini", u"EXPORT", u"ID_NONE", u"", u""},
        // A key of the built-in English texts that the file lacks.
        {dir / "Language\\English.ini", u"EXPORT", u"ID_EXPORT_FAIL", u"Fail", u"Failed"},
        {dir / "language\\german.ini", u"EXPORT", u"ID_EXPORT_COMPLETE", u"", u"Fertig"},
        {dir / "Language\\Czech.ini", u"EXPORT", u"ID_EXPORT_COMPLETE", u"Complete", u"Complete"},
    };
    for (const Case& c : cases) {
        reader.m_strFileName = W(c.file);
        EXPECT_EQ(reader.IniFileReadStringEx(c.section, c.key, c.def), c.expected) << c.file;
    }

    reader.m_strFileName = W(dir / "Language\\English.ini");
    CConfigFileIO copy(reader);
    EXPECT_EQ(copy.IniFileReadStringEx(u"EXPORT", u"ID_EXPORT_COMPLETE", u""), u"Complete");
    CConfigFileIO assigned;
    assigned = reader;
    EXPECT_EQ(assigned.IniFileReadStringEx(u"EXPORT", u"ID_EXPORT_COMPLETE", u""), u"Complete");
}

}  // namespace
