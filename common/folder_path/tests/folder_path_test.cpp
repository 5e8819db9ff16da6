// The folder-name rule and the folder walk, on POSIX paths.
#include "common/folder_path/folder_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testing/support/temp_folder.h"

namespace {

using namespace folder_path;

// Each row breaks or keeps one part of the rule. Blanks and full stops are refused at the edges
// only, which is why "a b" and "v1.2" pass while ".hidden" and ".." fail.
TEST(FolderPath, NameRule) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"Export", true},   {"a b", true},       {"v1.2", true},     {"", false},        {" Export", false},
        {"Export ", false}, {"\tExport", false}, {"Export.", false}, {".hidden", false}, {"..", false},
        {"Exp*rt", false},  {"a:b", false},      {"a\"b", false},    {"a<b", false},     {"a>b", false},
        {"a?b", false},     {"a\\b", false},     {"a|b", false},     {"a/b", false},
    };
    // The quotes in the failure text make leading and trailing blanks visible.
    for (const Case& c : cases) EXPECT_EQ(IsValidFolderName(c.name), c.valid) << '"' << c.name << '"';
}

// Runs the check-only cases first, while the folder is still empty, and then the calls that create
// folders. The order matters: the test that "a" is absent holds only before the creating call.
TEST(FolderPath, ValidatesAndCreatesFolders) {
    testutil::TempFolder dir{"folder-path"};
    const std::string base = dir.path();
    struct Case {
        std::string path;
        bool checkOnly;
        int result;
    };
    // The long path has kMaxPath letters plus the leading "/", 260 characters, one more than
    // allowed.
    const Case cases[] = {
        {"", true, FOLDER_INVALID},
        {"Export", true, FOLDER_INVALID},           // relative
        {"D:\\Export", true, FOLDER_INVALID},       // the Windows form
        {base + "/Export/", true, FOLDER_INVALID},  // trailing separator
        {base + "//Export", true, FOLDER_INVALID},
        {base + "/Exp*rt", true, FOLDER_INVALID},
        {base + "/ Export", true, FOLDER_INVALID},
        {base + "/Export.", true, FOLDER_INVALID},
        {"/" + std::string(kMaxPath, 'a'), true, FOLDER_INVALID},
        {"/", true, FOLDER_OK},
        {"/", false, FOLDER_OK},             // the root exists
        {base + "/a/b/c", true, FOLDER_OK},  // check only: nothing made
    };
    for (const Case& c : cases) EXPECT_EQ(ValidateFolderPath(c.path, c.checkOnly), c.result) << c.path;
    EXPECT_FALSE(FolderExists(base + "/a"));

    EXPECT_EQ(ValidateFolderPath(base + "/a/b/c", false), FOLDER_OK);
    EXPECT_TRUE(FolderExists(base + "/a/b/c"));
    EXPECT_EQ(ValidateFolderPath(base + "/a/b/c", false), FOLDER_OK);  // present already

    // A file in the way: the parents made before it stay.
    testutil::WriteBytes(base + "/plain", std::string_view("x"));
    // mkdir reports that "plain" exists, and the folder test after it then fails because it is a
    // file.
    EXPECT_EQ(ValidateFolderPath(base + "/plain/e", false), FOLDER_CANNOT_CREATE);
    // Names are checked one at a time during creation, so "f" is already made when "g*" is
    // refused.
    EXPECT_EQ(ValidateFolderPath(base + "/f/g*", false), FOLDER_INVALID);
    EXPECT_TRUE(FolderExists(base + "/f"));
}

}  // namespace
