/*
 * Checks how a path is classified and which message key goes with each class. One temporary folder
 * supplies most of the paths, and a table pairs each path with its expected reason and key, so a
 * new case is one more row.
 */
#include "tavelo/core/open_failure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/support/temp_folder.h"

namespace tavelo {
namespace {

// What keeps a path from being read, and the message key each reason gets.
TEST(OpenFailure, TellsMissingFolderUnreadableAndReadable) {
    testutil::TempFolder folder("open-failure");
    std::filesystem::create_directory(folder / "exports");
    testutil::WriteBytes(folder / "clip.exp", "bytes");
    // An empty regular file must count as readable, although /dev/null, which also gives no bytes,
    // is expected to be Unreadable.
    testutil::WriteBytes(folder / "empty.exp", "");
    // Opens, but every read fails, whoever runs the test.
    std::filesystem::create_symlink("/proc/self/mem", folder / "mem.exp");
    const struct {
        std::string path;
        OpenFailure failure;
        const char* key;
    } cases[] = {
        {folder / "gone.exp", OpenFailure::Missing, "NOFILE"},
        {folder / "gone/clip.exp", OpenFailure::Missing, "NOFILE"},
        {folder / "exports", OpenFailure::Folder, "FOLDER"},
        {folder / "mem.exp", OpenFailure::Unreadable, "NOREAD"},
        {"/dev/null", OpenFailure::Unreadable, "NOREAD"},
        {folder / "clip.exp", OpenFailure::None, nullptr},
        {folder / "empty.exp", OpenFailure::None, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OpenFailureOf(c.path), c.failure) << c.path;
        const char* key = OpenFailureKey(c.failure);
        // A std::string cannot be built from a null pointer, so a null key becomes an empty string
        // on both sides before comparing.
        EXPECT_EQ(key ? std::string(key) : std::string(), c.key ? std::string(c.key) : std::string()) << c.path;
    }
}

}  // namespace
}  // namespace tavelo
