// The settings file Env/config.txt: made when missing, rewritten when its
// length is not 8, read and written over its first 8 bytes.
#include "pexton/core/tray_config.h"
#include "pexton/tests/test_support.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"
#include "platform/win/user_file.h"

#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include <string>

namespace pexton {
namespace {

TEST(TrayConfig, LoadMakesOrMendsTheFile) {
    struct Case {
        const char* name;
        bool exists;
        std::string bytes;
        ConfigLoad expected;
        uint32_t port;
        uint32_t language;
        std::string after;
    };
    const Case cases[] = {
        {"missing", false, "", ConfigLoad::Created, 9002, 0, test::ConfigFileBytes(9002, 0)},
        {"eight bytes", true, test::ConfigFileBytes(7001, 12), ConfigLoad::Read, 7001, 12,
         test::ConfigFileBytes(7001, 12)},
        {"index 15 kept", true, test::ConfigFileBytes(9002, 15), ConfigLoad::Read, 9002, 15,
         test::ConfigFileBytes(9002, 15)},
        {"empty", true, "", ConfigLoad::Rewritten, 9002, 0, test::ConfigFileBytes(9002, 0)},
        {"four bytes", true, "\x10\x27\0\0", ConfigLoad::Rewritten, 9002, 0, test::ConfigFileBytes(9002, 0)},
        {"twelve bytes keep their tail", true, test::ConfigFileBytes(7001, 3) + "TAIL", ConfigLoad::Rewritten, 9002, 0,
         test::ConfigFileBytes(9002, 0) + "TAIL"},
    };
    for (const Case& c : cases) {
        testutil::TempFolder folder("pexton-config");
        if (c.exists) testutil::WriteBytes(folder / "Env/config.txt", c.bytes);
        CTrayConfig config;
        EXPECT_EQ(LoadTrayConfig(folder.path(), &config), c.expected) << c.name;
        EXPECT_EQ(config.port, c.port) << c.name;
        EXPECT_EQ(config.languageIndex, c.language) << c.name;
        EXPECT_EQ(testutil::ReadBytes(folder / "Env/config.txt"), c.after) << c.name;
        // A file of another length is kept as it was before it is mended.
        EXPECT_EQ(std::filesystem::exists(folder / "Env/config.txt.damaged"), c.expected == ConfigLoad::Rewritten)
            << c.name;
        if (c.expected == ConfigLoad::Rewritten) {
            EXPECT_EQ(testutil::ReadBytes(folder / "Env/config.txt.damaged"), c.bytes) << c.name;
        }
    }
}

// A write that fails leaves the old bytes and says which file and why.
TEST(TrayConfig, FailedWritesKeepTheOldBytesAndSaySo) {
    testutil::TempFolder folder("pexton-config");
    testutil::WriteBytes(folder / "Env/config.txt", test::ConfigFileBytes(7001, 3) + "TAIL");
    // The settings file's own writes fail; its damaged copy can be made.
    win::SetUserFileFault([](const std::string& path) { return path.ends_with("/config.txt") ? EIO : 0; });
    std::string problem;
    CTrayConfig config;
    EXPECT_EQ(LoadTrayConfig(folder.path(), &config, &problem), ConfigLoad::Rewritten);
    EXPECT_NE(problem.find("Env/config.txt\" could not be written: Input/output error"), std::string::npos) << problem;
    problem.clear();
    EXPECT_FALSE(SaveTrayConfig(folder.path(), 7002, 4, &problem));
    win::SetUserFileFault({});
    EXPECT_NE(problem.find("config.txt\" could not be written"), std::string::npos) << problem;
    EXPECT_EQ(testutil::ReadBytes(folder / "Env/config.txt"), test::ConfigFileBytes(7001, 3) + "TAIL");
}

TEST(TrayConfig, TwelveByteFileIsRewrittenAtEveryStart) {
    testutil::TempFolder folder("pexton-config");
    testutil::WriteBytes(folder / "Env/config.txt", test::ConfigFileBytes(7001, 3) + "TAIL");
    CTrayConfig config;
    EXPECT_EQ(LoadTrayConfig(folder.path(), &config), ConfigLoad::Rewritten);
    ASSERT_TRUE(SaveTrayConfig(folder.path(), 7002, 4));
    EXPECT_EQ(testutil::ReadBytes(folder / "Env/config.txt"), test::ConfigFileBytes(7002, 4) + "TAIL");
    EXPECT_EQ(LoadTrayConfig(folder.path(), &config), ConfigLoad::Rewritten);
    EXPECT_EQ(config.port, 9002u);
}

TEST(TrayConfig, FileFoundWhateverTheCaseOfItsNames) {
    testutil::TempFolder folder("pexton-config");
    testutil::WriteBytes(folder / "env/CONFIG.TXT", test::ConfigFileBytes(7005, 2));
    CTrayConfig config;
    EXPECT_EQ(LoadTrayConfig(folder.path(), &config), ConfigLoad::Read);
    EXPECT_EQ(config.port, 7005u);
    ASSERT_TRUE(SaveTrayConfig(folder.path(), 7006, 5));
    EXPECT_EQ(testutil::ReadBytes(folder / "env/CONFIG.TXT"), test::ConfigFileBytes(7006, 5));
}

TEST(TrayConfig, SaveMakesFolderAndFile) {
    testutil::TempFolder folder("pexton-config");
    ASSERT_TRUE(SaveTrayConfig(folder.path(), 9100, 14));
    EXPECT_EQ(testutil::ReadBytes(folder / "Env/config.txt"), test::ConfigFileBytes(9100, 14));
}

TEST(TrayConfig, FileThatCannotBeMadeIsReported) {
    testutil::TempFolder folder("pexton-config");
    // A file where the folder Env should be: neither folder nor file can be made.
    testutil::WriteBytes(folder / "Env", "not a folder");
    CTrayConfig config;
    EXPECT_EQ(LoadTrayConfig(folder.path(), &config), ConfigLoad::CreationFailed);
    EXPECT_EQ(config.port, 9002u);
    EXPECT_EQ(config.languageIndex, kNoLanguageIndex);
    EXPECT_FALSE(SaveTrayConfig(folder.path(), 9002, 0));
    EXPECT_EQ(testutil::ReadBytes(folder / "Env"), "not a folder");
}

}  // namespace
}  // namespace pexton
