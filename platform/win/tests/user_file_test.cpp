// User files: written whole or not at all, failures reported with the file's
// name, damaged files kept aside once.
#include "platform/win/user_file.h"

#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct FaultGuard {
    ~FaultGuard() { win::SetUserFileFault({}); }
};

size_t FilesIn(const fs::path& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
    return n;
}

TEST(UserFile, ReplacesTheWholeFileAndKeepsItsPermissions) {
    testutil::TempFolder work;
    const std::string path = (work / "connect.ini");
    testutil::WriteBytes(path, std::string(200, 'x'));
    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(win::WriteUserFile(path, {"\xEF\xBB\xBF", "[Site]\r\n"}));
    EXPECT_EQ(testutil::ReadBytes(path), "\xEF\xBB\xBF[Site]\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(FilesIn(work.path()), 1u);  // no temporary file left
}

TEST(UserFile, AFailedWriteLeavesTheOldBytesAndNamesTheFile) {
    testutil::TempFolder work;
    FaultGuard guard;
    const std::string path = (work / "grouplist.ini");
    testutil::WriteBytes(path, "old groups");
    win::SetUserFileFault([](const std::string&) { return ENOSPC; });
    win::UserFileError error;
    EXPECT_FALSE(win::WriteUserFile(path, "new groups", &error));
    EXPECT_EQ(error.code, ENOSPC);
    EXPECT_NE(error.text.find("grouplist.ini"), std::string::npos);
    EXPECT_EQ(testutil::ReadBytes(path), "old groups");
    EXPECT_EQ(FilesIn(work.path()), 1u);
}

TEST(UserFile, AMissingFolderIsReportedNotCreated) {
    testutil::TempFolder work;
    win::UserFileError error;
    EXPECT_FALSE(win::WriteUserFile(work / "no-such/a.ini", "x", &error));
    EXPECT_EQ(error.code, ENOENT);
}

// A real full disc, where the machine lets the test mount a small tmpfs.
TEST(UserFile, AFullDiscLeavesTheOldFileWhole) {
    testutil::TempFolder work;
    const fs::path disc = fs::path(work / "disc");
    fs::create_directory(disc);
    if (::mount("tmpfs", disc.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << std::strerror(errno) << ")";
    const std::string path = (disc / "config.ini").string();
    testutil::WriteBytes(path, std::string(20000, 'a'));
    win::UserFileError error;
    const bool written = win::WriteUserFile(path, std::string(60000, 'b'), &error);
    const std::string after = testutil::ReadBytes(path);
    const size_t left = FilesIn(disc);
    ::umount2(disc.c_str(), MNT_DETACH);
    EXPECT_FALSE(written);
    EXPECT_EQ(error.code, ENOSPC);
    EXPECT_EQ(after, std::string(20000, 'a'));
    EXPECT_EQ(left, 1u);
}

TEST(UserFile, DamagedCopiesAreKeptOncePerStartAndTheNewestFew) {
    testutil::TempFolder work;
    const std::string path = (work / "favorites.ini");
    const std::string kept = path + ".damaged";
    win::TakeDamagedFileNotices();
    for (int n = 0; n < win::kDamagedCopiesKept + 2; ++n) {
        testutil::WriteBytes(kept + (n == 0 ? "" : "." + std::to_string(n)), "older " + std::to_string(n));
    }
    testutil::WriteBytes(path, std::string("\x01\x02garbage", 9));
    ASSERT_TRUE(win::KeepDamagedFile(path, "not a profile"));
    EXPECT_TRUE(win::KeepDamagedFile(path, "again"));                         // once per path and process
    EXPECT_EQ(testutil::ReadBytes(path), std::string("\x01\x02garbage", 9));  // untouched
    EXPECT_EQ(testutil::ReadBytes(kept), std::string("\x01\x02garbage", 9));
    EXPECT_EQ(testutil::ReadBytes(kept + ".1"), "older 0");
    EXPECT_EQ(testutil::ReadBytes(kept + ".2"), "older 1");
    const auto notices = win::TakeDamagedFileNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].path, path);
    EXPECT_EQ(notices[0].keptAs, kept);
    EXPECT_EQ(notices[0].why, "not a profile");
    EXPECT_TRUE(win::TakeDamagedFileNotices().empty());
}

}  // namespace
