#include "platform/win/user_dirs.h"

#include "testing/support/scoped_env.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

TEST(UserDirs, ConfigDirFollowsOverrideAndIsPrivate) {
    const testutil::TempFolder root("zr-dirs");
    const std::string wanted = root / "a/b";
    const testutil::ScopedEnv env("ZR_CONFIG_DIR", wanted.c_str());
    EXPECT_EQ(win::UserConfigDir(), wanted);
    struct stat st {};
    ASSERT_EQ(stat(wanted.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(UserDirs, FolderCreationFailsOnAFile) {
    const testutil::TempFolder root("zr-file");
    const std::string file = root / "file";
    testutil::WriteBytes(file, "");
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_FALSE(win::CreateFolderWithParents(file + "/sub"));
}

}  // namespace
