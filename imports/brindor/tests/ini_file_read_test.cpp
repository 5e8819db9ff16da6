#include "imports/brindor/ini_file_read.h"

#include "common/language/language_table.h"
#include "platform/win/text_codec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs a test inside a fresh working folder, as the programs run in theirs.
class InWorkingFolder : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("zr-brindor-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "language");
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static void Write(const std::string& name, const std::string& bytes) {
        std::ofstream f(name, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path old_, dir_;
};

TEST_F(InWorkingFolder, PromptTextsWithTheirDefaults) {
    // Stored in another case than the table spells them.
    Write("language/english.INI", "[PASSWORD]\r\nID_TITLE=Orvik Password\r\nID_INPUT_PASSWORD=Input Password\r\n");
    std::string korean = "\xFF\xFE";
    korean += win::Utf16ToLeBytes(u"[PASSWORD]\r\nID_TITLE=\uC554\uD638\r\n");
    Write("language/KOREAN.ini", korean);

    struct Case {
        int langId;
        const char16_t* section;
        const char16_t* key;
        const char16_t* def;
        const char16_t* expected;
    } cases[] = {
        {1033, u"PASSWORD", u"ID_TITLE", u"x", u"Orvik Password"},
        {1031, u"PASSWORD", u"ID_INPUT_PASSWORD", u"", u"Input Password"},
        {1033, u"CONNECTION", u"ID_CONN_OK", u"Ok", u"Ok"},
        {1033, u"PASSWORD", u"ID_NONE", u"", u""},
        {1042, u"PASSWORD", u"ID_TITLE", u"", u"\uC554\uD638"},
        {1042, u"PASSWORD", u"ID_INPUT_PASSWORD", u"Input Password", u"Input Password"},
        {5127, u"PASSWORD", u"ID_TITLE", u"Orvik Password", u"Orvik Password"},  // no German file
    };
    CIniFileRead reader;
    for (const Case& c : cases) {
        reader.m_strFileName = win::Utf8ToUtf16(zr::LanguageRowFor(c.langId).file);
        EXPECT_EQ(reader.IniFileReadStringEx(c.section, c.key, c.def), c.expected) << c.langId << " " << win::Utf16ToUtf8(c.key);
    }
}

}  // namespace
