// The demo's backup copy of a new working folder: written by the given
// program beside its place and renamed into it; a program that fails takes
// the list of backup sets away, so the list never names a missing set.
#include "platform/win/demo_backup_layout.h"

#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(DemoBackupLayout, WrittenByTheProgramElseTheListGoes) {
    struct Case {
        const char* name;
        const char* program;  // run with the folder to write as its argument
        bool laidOut;
    };
    const Case cases[] = {
        {"written", "/bin/mkdir", true},
        {"program fails", "/bin/false", false},
        {"no such program", "/nonexistent/demo-backup", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempFolder work("demo-backup-layout");
        testutil::WriteBytes(work / "backup.ini", "list");
        std::string problem;
        EXPECT_EQ(win::LayOutDemoBackup(work.path(), c.program, &problem), c.laidOut);
        EXPECT_EQ(fs::is_directory(work / win::kDemoBackupFolder), c.laidOut);
        EXPECT_EQ(fs::exists(work / "backup.ini"), c.laidOut);
        EXPECT_FALSE(fs::exists(work / "DemoBackup.part"));
        EXPECT_EQ(problem.empty(), c.laidOut) << problem;
    }
}

TEST(DemoBackupLayout, AFolderThereIsKept) {
    testutil::TempFolder work("demo-backup-layout");
    fs::create_directories(work / win::kDemoBackupFolder);
    testutil::WriteBytes(work / "DemoBackup/mine", "kept");
    EXPECT_TRUE(win::LayOutDemoBackup(work.path(), "/bin/false", nullptr));
    EXPECT_EQ(testutil::ReadBytes(work / "DemoBackup/mine"), "kept");
}

}  // namespace
