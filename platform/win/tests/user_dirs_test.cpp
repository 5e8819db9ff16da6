#include "platform/win/user_dirs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

TEST(UserDirs, ConfigDirFollowsOverrideAndIsPrivate) {
    const auto root = std::filesystem::temp_directory_path() / ("zr-dirs-" + std::to_string(getpid()));
    const auto wanted = root / "a" / "b";
    setenv("ZR_CONFIG_DIR", wanted.c_str(), 1);
    EXPECT_EQ(win::UserConfigDir(), wanted.string());
    struct stat st {};
    ASSERT_EQ(stat(wanted.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    unsetenv("ZR_CONFIG_DIR");
    std::filesystem::remove_all(root);
}

TEST(UserDirs, FolderCreationFailsOnAFile) {
    const auto file = std::filesystem::temp_directory_path() / ("zr-file-" + std::to_string(getpid()));
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_FALSE(win::CreateFolderWithParents((file / "sub").string()));
    std::filesystem::remove(file);
}

}  // namespace
