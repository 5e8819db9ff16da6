#include "libs/dornik/pos_folder_check.h"

#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using dornik::CPosFolderCheck;
using testutil::TempFolder;

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

timespec ModTime(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtim;
}

// Sets the folder's modification time back to t; its change time becomes now.
void SetModTime(const std::string& path, const timespec& t) {
    const timespec times[2] = {t, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

constexpr timespec kLongAfter{4'000'000'000, 0};  // every folder of the test has settled by then

TEST(PosFolderCheck, NamesEndingInPosCountWhereverTheyStand) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        bool found;
    };
    const Case cases[] = {
        {"empty folder", {}, false},
        {"box files only", {"sa000000001.idx", "sa000000001.evt", "sa000000001.smt"}, false},
        {"one text file among box files", {"sa000000001.idx", "sa000000001.pos", "sa000000002.idx"}, true},
        {"the bare suffix", {".pos"}, true},
        {"the suffix inside a name", {"a.posx", "pos", "a.po"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder tmp("pos-check");
        for (const std::string& f : c.files) Touch(tmp / f);
        CPosFolderCheck check;
        EXPECT_EQ(check.HasPos(tmp.path()), c.found);
        EXPECT_EQ(check.HasPos(tmp.path(), kLongAfter), c.found);  // asked again, from what it kept
    }
}

TEST(PosFolderCheck, MissingFoldersAndFilesHoldNone) {
    TempFolder tmp("pos-check");
    Touch(tmp / "file.pos");
    CPosFolderCheck check;
    EXPECT_FALSE(check.HasPos(tmp / "missing"));
    EXPECT_FALSE(check.HasPos(tmp / "file.pos"));
}

// A kept answer serves only while the folder stays as it was listed.
TEST(PosFolderCheck, AChangedFolderIsListedAgain) {
    TempFolder tmp("pos-check");
    const std::string folder = tmp / "sacondb";
    std::filesystem::create_directory(folder);
    Touch(folder + "/sa000000001.idx");
    CPosFolderCheck check;
    ASSERT_FALSE(check.HasPos(folder, kLongAfter));

    // A text file added, the modification time put back: the change time tells.
    const timespec before = ModTime(folder);
    Touch(folder + "/sa000000001.pos");
    SetModTime(folder, before);
    EXPECT_TRUE(check.HasPos(folder, kLongAfter));

    // Removed again.
    std::filesystem::remove(folder + "/sa000000001.pos");
    EXPECT_FALSE(check.HasPos(folder, kLongAfter));

    // The folder replaced by another of the same name.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    Touch(folder + "/sa000000009.pos");
    EXPECT_TRUE(check.HasPos(folder, kLongAfter));
}

}  // namespace
