#include "imports/cadwen/lang_manager.h"

#include "testing/support/temp_folder.h"
#include "platform/win/text_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs a test inside a fresh working folder holding a few language files.
class LangManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        testutil::WriteBytes("Language/English.ini",
                             "[SETUP_RECORD]\nID_RECORD_TITLE=Record\n[MESSAGE]\nID_MSG_SPECIALDATE=Same date\n");
        testutil::WriteBytes("Language/korean.ini",
                             "[SETUP_RECORD]\nID_RECORD_TITLE=\xEB\xA0\x88\xEC\xBD\x94\xEB\x93\x9C\n");
        std::string chinese = "\xFF\xFE";
        chinese += win::Utf16ToLeBytes(u"[SETUP_RECORD]\r\nID_RECORD_TITLE=\u5F55\u50CF\r\n");
        testutil::WriteBytes("Language/CHINESE.INI", chinese);
    }
    void TearDown() override { CLangManager::init(1033, 0); }
    testutil::WorkingFolder work_;
};

TEST_F(LangManagerTest, LookupsInTheSelectedLanguage) {
    struct Case {
        int langId;
        int expectedId;
        const char16_t* section;
        const char16_t* key;
        const char16_t* def;
        const char16_t* expected;
    } cases[] = {
        {1033, 1033, u"SETUP_RECORD", u"ID_RECORD_TITLE", u"", u"Record"},
        {1033, 1033, u"message", u"id_msg_specialdate", u"", u"Same date"},
        {1033, 1033, u"SETUP_RECORD", u"ID_NONE", u"Default", u"Default"},
        {1033, 1033, u"SETUP_RECORD", u"ID_NONE", u"", u""},
        {1042, 1042, u"SETUP_RECORD", u"ID_RECORD_TITLE", u"", u"\uB808\uCF54\uB4DC"},
        {2052, 2052, u"SETUP_RECORD", u"ID_RECORD_TITLE", u"", u"\u5F55\u50CF"},
        {2052, 2052, u"MESSAGE", u"ID_MSG_SPECIALDATE", u"d", u"Same date"},  // the English file's text
        {1031, 1033, u"SETUP_RECORD", u"ID_RECORD_TITLE", u"", u"Record"},
        {0, 1033, u"SETUP_RECORD", u"ID_RECORD_TITLE", u"", u"Record"},
        {5127, 5127, u"SETUP_RECORD", u"ID_RECORD_TITLE", u"Record", u"Record"},  // no German file
    };
    EXPECT_EQ(CLangManager::GetID(), 1033);
    for (const Case& c : cases) {
        CLangManager::init(c.langId, 0);
        EXPECT_EQ(CLangManager::GetID(), c.expectedId) << c.langId;
        EXPECT_EQ(CLangManager::LoadStr(c.section, c.key, c.def), c.expected) << c.langId;
    }
}

}  // namespace
