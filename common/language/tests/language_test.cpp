/*
 * Checks the language table's row lookups and the order in which the text reader looks for a text.
 * Table tests hold the rows found by identifier, index and command against fixed values. Reader
 * tests write small ini files into a temporary folder and read them through LanguageFile, which
 * turns from the asked file to the English file beside it, to English texts that need no file, and
 * at last to the caller's default. Within a test one reader serves all reads, so later reads run
 * against whatever it kept from earlier ones.
 */
#include "common/language/language_file.h"
#include "common/language/language_table.h"

#include "testing/support/temp_folder.h"
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <utility>
#include <string>

namespace {

namespace fs = std::filesystem;
using testutil::TempFolder;
using testutil::WriteBytes;

// Paths are put together as UTF-8 strings, while Read takes UTF-16.
std::u16string U(const std::string& s) { return win::Utf8ToUtf16(s); }

// Identifiers without a row of their own (1031, 0 and -1 here) must give the English row, so a
// caller gets a usable row for a stored value that is out of date or damaged.
TEST(LanguageTable, RowsByIdentifier) {
    struct Case {
        int langId;
        const char* file;
        int command;
    } cases[] = {
        {1033, "Language\\English.ini", 3500}, {1031, "Language\\English.ini", 3500},
        {0, "Language\\English.ini", 3500},    {-1, "Language\\English.ini", 3500},
        {5127, "Language\\German.ini", 3508},  {3082, "Language\\spanish.ini", 3505},
        {2052, "Language\\Chinese.ini", 3503}, {1042, "Language\\Korean.ini", 3502},
        {1054, "Language\\Czech.ini", 3514},   {1046, "Language\\portuguese.ini", 3504},
    };
    for (const Case& c : cases) {
        const zr::LanguageRow& row = zr::LanguageRowFor(c.langId);
        // The comparison is exact in letter case: "spanish.ini" and "portuguese.ini" are lower
        // case in the table, while "German.ini" is not.
        EXPECT_STREQ(row.file, c.file) << c.langId;
        EXPECT_EQ(row.command, c.command) << c.langId;
    }
    // The two bounds enclose the menu commands of the cases above: English has 3500 and Czech
    // 3514.
    EXPECT_EQ(zr::FirstLanguageCommand(), 3500);
    EXPECT_EQ(zr::LastLanguageCommand(), 3514);
}

// The values each program stores keep their meaning: the main program's
// identifier, the viewer's and tray program's index.
TEST(LanguageTable, StoredValuesOfEachProgram) {
    struct Case {
        int langId;
        uint32_t index;
        // A bare lower-case name without a folder, unlike the row's file member, which starts with
        // "Language\".
        const char* ownFile;
        uint32_t trayCommand;
        const char* qtLocale;
    } cases[] = {
        {1033, 0, "english.ini", 32829, "en"},    {1041, 1, "japanese.ini", 32830, "ja"},
        {2052, 3, "chinese.ini", 32834, "zh_CN"}, {1046, 4, "portuguese.ini", 32836, "pt_BR"},
        {1055, 6, "turkish.ini", 32842, "tr"},    {1049, 7, "russian.ini", 32841, "ru"},
        {5127, 9, "german.ini", 32846, "de"},     {1053, 13, "swedish.ini", 32854, "sv"},
        {1054, 14, "czech.ini", 32856, "cs"},
    };
    for (const Case& c : cases) {
        const zr::LanguageRow& row = zr::LanguageRowOfIndex(c.index);
        EXPECT_EQ(row.langId, c.langId) << c.index;
        EXPECT_STREQ(row.ownFile, c.ownFile) << c.index;
        EXPECT_EQ(row.trayCommand, c.trayCommand) << c.index;
        EXPECT_STREQ(row.qtLocale, c.qtLocale) << c.index;
        // Compares addresses: both lookups must lead to the very same table row, not to two rows
        // with equal contents.
        EXPECT_EQ(zr::LanguageRowOfTrayCommand(c.trayCommand), &zr::LanguageRowFor(c.langId)) << c.index;
        // A row's place in this array is its stored index, so reordering the rows would change the
        // language that saved settings select.
        EXPECT_EQ(zr::kLanguageRowsByIndex[c.index].langId, c.langId) << c.index;
    }
    // An index past the last language falls back to English, whereas the two command lookups below
    // answer null for a command that belongs to no language. 32832 lies between the tray commands
    // 32830 and 32834, so a mere range check would not be enough.
    EXPECT_EQ(zr::LanguageRowOfIndex(15).langId, 1033);
    EXPECT_EQ(zr::LanguageRowOfCommand(3515), nullptr);
    EXPECT_EQ(zr::LanguageRowOfTrayCommand(32832), nullptr);
}

TEST(LanguageFile, LookupsWithDefaults) {
    TempFolder dir;
    WriteBytes(dir / "Language/English.ini",
               "[MESSAGE]\r\nID_MSG_A=Disk full: %s\r\nID_EMPTY=\r\n[MENU]\r\nID_MENU_FILE=  File  \r\n");
    // The first three bytes are the UTF-8 byte order mark. It stands directly before the section
    // header, so a reader that kept it would not recognise [MESSAGE].
    WriteBytes(dir / "Language/Korean.ini", "\xEF\xBB\xBF[MESSAGE]\nID_MSG_A=\xED\x95\x9C\xEA\xB8\x80\n");
    // These two bytes are the byte order mark that announces UTF-16LE.
    std::string utf16 = "\xFF\xFE";
    utf16 += win::Utf16ToLeBytes(u"[MESSAGE]\r\nID_MSG_A=\u00C9t\u00E9\r\n");
    WriteBytes(dir / "Language/French.ini", utf16);
    WriteBytes(dir / "Language/Chinese.ini", "[MESSAGE]\nID_MSG_A=\xE4\xB8\xAD\xE6\x96\x87\n");
    // A translation with a key left out, a damaged line and a broken header.
    WriteBytes(dir / "Language/German.ini", "[MESSAGE]\nID_MSG_A Platte voll\n[MENU\nID_MENU_FILE=Datei\n");
    // This folder has no English file, so a key missing here can only end at the caller's default.
    WriteBytes(dir / "NoEnglish/German.ini", "[MESSAGE]\nID_MSG_A=Platte voll\n");

    struct Case {
        const char* what;
        // Holds backslashes, and in one case other capitals than the file on disk, so where the
        // file system tells these apart the reader itself has to match the names.
        std::string file;
        const char16_t* section;
        const char16_t* key;
        const char16_t* def;
        std::u16string expected;
    } cases[] = {
        {"value kept with its %s", dir / "Language\\English.ini", u"MESSAGE", u"ID_MSG_A", u"x", u"Disk full: %s"},
        {"names without regard to case", dir / "LANGUAGE\\english.INI", u"message", u"id_msg_a", u"", u"Disk full: %s"},
        {"blanks around the value dropped", dir / "Language\\English.ini", u"MENU", u"ID_MENU_FILE", u"", u"File"},
        {"present empty value", dir / "Language\\English.ini", u"MESSAGE", u"ID_EMPTY", u"dflt", u""},
        {"missing key", dir / "Language\\English.ini", u"MESSAGE", u"ID_NONE", u"Backup", u"Backup"},
        {"missing key, empty default", dir / "Language\\English.ini", u"MESSAGE", u"ID_NONE", u"", u""},
        {"missing section", dir / "Language\\English.ini", u"NOPE", u"ID_MSG_A", u"d", u"d"},
        {"missing file: the English file beside it", dir / "Language\\Italian.ini", u"MESSAGE", u"ID_MSG_A", u"d",
         u"Disk full: %s"},
        {"damaged line: English", dir / "Language\\German.ini", u"MESSAGE", u"ID_MSG_A", u"", u"Disk full: %s"},
        {"under a broken header: English", dir / "Language\\German.ini", u"MENU", u"ID_MENU_FILE", u"", u"File"},
        {"in no file: the default", dir / "Language\\German.ini", u"MESSAGE", u"ID_NONE", u"d", u"d"},
        {"no English file beside: the default", dir / "NoEnglish\\German.ini", u"MESSAGE", u"ID_NONE", u"d", u"d"},
        {"UTF-8 with BOM", dir / "Language\\Korean.ini", u"MESSAGE", u"ID_MSG_A", u"", u"\uD55C\uAE00"},
        {"UTF-16LE with BOM", dir / "Language\\French.ini", u"MESSAGE", u"ID_MSG_A", u"", u"\u00C9t\u00E9"},
        {"UTF-8 without BOM", dir / "Language\\Chinese.ini", u"MESSAGE", u"ID_MSG_A", u"", u"\u4E2D\u6587"},
    };
    // One reader takes all cases in turn, so a text kept from one file must not turn up as the
    // answer for the next.
    zr::LanguageFile reader;
    for (const Case& c : cases) EXPECT_EQ(reader.Read(U(c.file), c.section, c.key, c.def), c.expected) << c.what;
}

// Without any language folder the texts of the shipped English file still show.
TEST(LanguageFile, FallsBackToTheBuiltInEnglishTexts) {
    TempFolder dir;
    const char* root = std::getenv("ZR_SOURCE_DIR");
    // Stops the test here, because building a std::string from a null pointer below would be
    // undefined.
    ASSERT_NE(root, nullptr);
    const win::ProfileSnapshot shipped =
        win::ProfileSnapshot::Load(std::string(root) + "/data/Language/English.ini", win::ProfileEncoding::Utf8);
    zr::LanguageFile reader;
    // The temporary folder stays empty, so neither the asked file nor an English file beside it
    // can supply the text.
    for (const char* file : {"Language\\German.ini", "Language\\English.ini"}) {
        for (const auto& [section, key] :
             {std::pair{u"MESSAGE", u"ID_MSG_NOCHANNEL"}, {u"SETUP_EVENT", u"ID_SETUP_EVENT"}}) {
            // With an empty default, any text that comes back must be a built-in one.
            const std::u16string text = reader.Read(U(dir / file), section, key, u"");
            EXPECT_FALSE(text.empty()) << file;
            // A key gone from the shipped file turns into "-", so the built-in copy and the file
            // cannot drift apart unnoticed.
            EXPECT_EQ(text, shipped.Get(section, key).value_or(u"-")) << file;
        }
    }
}

TEST(LanguageFile, FollowsChangesOfTheFile) {
    TempFolder dir;
    const std::string file = dir / "lang.ini";
    zr::LanguageFile reader;
    // Asked before the file exists: this miss must not be remembered once the file is written.
    EXPECT_EQ(reader.Read(U(file), u"S", u"K", u"none"), u"none");
    WriteBytes(file, "[S]\nK=first\n");
    EXPECT_EQ(reader.Read(U(file), u"S", u"K", u"none"), u"first");
    // The new text also changes the file's length, so the change shows even if both writes carry
    // the same file time.
    WriteBytes(file, "[S]\nK=second, longer\n");
    EXPECT_EQ(reader.Read(U(file), u"S", u"K", u"none"), u"second, longer");
    fs::remove(file);
    // After the removal the default returns, not the last text read.
    EXPECT_EQ(reader.Read(U(file), u"S", u"K", u"none"), u"none");
}

// The reader keeps the path it found for a name and, while the file is
// absent, the look of the nearest folder on its path: what is added,
// renamed (in another case too) or removed there is still seen. Before each
// step the folders' times are set back to one time long past, as for
// folders nobody changed for a while, and the text is read once.
TEST(LanguageFile, FollowsAFileThatComesGoesAndChangesCase) {
    TempFolder dir;
    const fs::file_time_type longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // With the time an hour back, a later change to a folder's entries moves it clearly forward.
    // The "sub" folder appears only in a later step, and setting the time of a missing folder
    // would throw, hence the check.
    const auto settle = [&] {
        for (const std::string& folder : {dir.path(), dir / "sub"})
            if (fs::exists(folder)) fs::last_write_time(folder, longAgo);
    };
    // The steps build on one another: each finds the files as the step before left them, so their
    // order matters.
    struct Step {
        const char* what;
        std::function<void()> change;
        // The name handed to Read, which may differ in case from the one on disk: "Sub\lang.ini"
        // is asked while the file is sub/LANG.ini.
        std::string asked;
        std::u16string expected;
    } steps[] = {
        {"absent", [] {}, "lang.ini", u"none"},
        {"absent again", [] {}, "lang.ini", u"none"},
        {"written", [&] { WriteBytes(dir / "lang.ini", "[S]\nK=first\n"); }, "lang.ini", u"first"},
        {"renamed in another case", [&] { fs::rename(dir / "lang.ini", dir / "LANG.INI"); }, "lang.ini", u"first"},
        {"removed", [&] { fs::remove(dir / "LANG.INI"); }, "lang.ini", u"none"},
        {"written again", [&] { WriteBytes(dir / "Lang.ini", "[S]\nK=second\n"); }, "lang.ini", u"second"},
        {"in a folder not there yet", [] {}, "Sub\\lang.ini", u"none"},
        {"the folder made in another case",
         [&] {
             fs::create_directory(dir / "sub");
             WriteBytes(dir / "sub/LANG.ini", "[S]\nK=third\n");
         },
         "Sub\\lang.ini", u"third"},
        {"its file removed", [&] { fs::remove(dir / "sub/LANG.ini"); }, "Sub\\lang.ini", u"none"},
        {"its file back", [&] { WriteBytes(dir / "sub/lang.ini", "[S]\nK=fourth\n"); }, "Sub\\lang.ini", u"fourth"},
    };
    zr::LanguageFile reader;
    for (const Step& step : steps) {
        settle();
        // The result is dropped on purpose: this read makes the reader store what it knows of the
        // state before the change.
        reader.Read(U(dir / step.asked), u"S", u"K", u"none");
        step.change();
        EXPECT_EQ(reader.Read(U(dir / step.asked), u"S", u"K", u"none"), step.expected) << step.what;
        // The second read is answered from what the reader stored after the change, which must
        // agree with the first.
        EXPECT_EQ(reader.Read(U(dir / step.asked), u"S", u"K", u"none"), step.expected) << step.what << ", read again";
    }
}

}  // namespace
