// The tray program's language table and its 94 texts, and the language
// files the working folder gets from data/.
#include "common/language/lang_ini_reader.h"
#include "pexton/core/tray_language.h"
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace pexton {
namespace {

TEST(TrayLanguage, CommandsAndFilesFollowTheIndex) {
    struct Case {
        uint32_t command;
        int index;
    };
    const Case cases[] = {{32829, 0},  {32830, 1},  {32831, 2},  {32834, 3},  {32836, 4},  {32838, 5},
                          {32842, 6},  {32841, 7},  {32844, 8},  {32846, 9},  {32848, 10}, {32850, 11},
                          {32852, 12}, {32854, 13}, {32856, 14}, {32832, -1}, {32786, -1}, {32832 + 100, -1}};
    for (const Case& c : cases) EXPECT_EQ(LanguageIndexOfCommand(c.command), c.index) << c.command;
    EXPECT_EQ(LanguageFilePath(u"/work", 0), u"/work\\english.ini");
    EXPECT_EQ(LanguageFilePath(u"/work", 12), u"/work\\dutch.ini");
    EXPECT_EQ(LanguageFilePath(u"/work", 14), u"/work\\czech.ini");
    EXPECT_TRUE(LanguageFilePath(u"/work", 15).empty());
    EXPECT_TRUE(LanguageFilePath(u"/work", 0xFFFFFFFF).empty());
}

TEST(TrayLanguage, TextKeysAreDistinct) {
    std::set<std::string> seen;
    for (const TrayTextKey& k : kTrayTextKeys)
        EXPECT_TRUE(seen.insert(std::string(k.section) + "/" + k.key).second) << k.section << "/" << k.key;
}

TEST(TrayLanguage, MissingFileGivesEmptyTextsButTheVersionLabelTheAnswersAndTheNoticeLabels) {
    testutil::TempFolder folder("pexton-texts");
    zr::CLangIniReader reader;
    for (const std::u16string& path : {std::u16string(), win::Utf8ToUtf16(folder.path()) + u"\\english.ini"}) {
        reader.SetPath(path);
        const CTrayTexts texts = LoadTrayTexts(reader);
        for (const TrayTextKey& k : kTrayTextKeys) {
            const std::string name = std::string(k.section) + "/" + k.key;
            const std::u16string expected = name == "ABOUT/PEXTON_VERSION" ? u"Pexton Version"
                                            : name == "MESSAGE/YES"        ? u"Yes"
                                            : name == "MESSAGE/NO"         ? u"No"
                                            : name == "NOTIFYDLG/SUBJECT"  ? u"Subject : "
                                            : name == "NOTIFYDLG/FROM"     ? u"From : "
                                                                           : u"";
            EXPECT_EQ(texts.Get(k.section, k.key), expected) << name;
        }
    }
}

TEST(TrayLanguage, TextsComeFromTheChosenFile) {
    testutil::TempFolder folder("pexton-texts");
    testutil::WriteBytes(folder / "dutch.ini",
                         "[MENU]\nEXIT=Afsluiten\n[MESSAGE]\nONLINE=Pexton: online\n[ABOUT]\nPEXTON_VERSION=Versie\n");
    zr::CLangIniReader reader;
    reader.SetPath(LanguageFilePath(win::Utf8ToUtf16(folder.path()), 12));
    const CTrayTexts texts = LoadTrayTexts(reader);
    EXPECT_EQ(texts.Get("MENU", "EXIT"), u"Afsluiten");
    EXPECT_EQ(texts.Get("MESSAGE", "ONLINE"), u"Pexton: online");
    EXPECT_EQ(texts.Get("ABOUT", "PEXTON_VERSION"), u"Versie");
    EXPECT_EQ(texts.Get("MENU", "CHECK"), u"");
}

TEST(TrayLanguage, EveryDataFileHasEveryKey) {
    const std::filesystem::path data = std::filesystem::path(ZR_SOURCE_DIR) / "data";
    for (const zr::LanguageRow& language : kTrayLanguages) {
        const std::string file = (data / language.ownFile).string();
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        for (const TrayTextKey& k : kTrayTextKeys) {
            const std::string value = win::GetProfileTextUtf8(file, k.section, k.key, "\x01missing");
            EXPECT_NE(value, "\x01missing") << file << ": " << k.section << "/" << k.key;
            EXPECT_FALSE(value.empty()) << file << ": " << k.section << "/" << k.key;
        }
    }
}

}  // namespace
}  // namespace pexton
