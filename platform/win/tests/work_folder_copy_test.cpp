// Laying out a working folder from the data folder: what arrives, what is
// brought up to date and what of the user's own stays, decided by what was
// shipped into the folder before.
#include "platform/win/work_folder_copy.h"

#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

constexpr time_t kOld = 1'700'000'000;
constexpr time_t kNew = kOld + 3600;

void SetTime(const fs::path& file, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

void Put(const fs::path& file, const std::string& bytes, time_t seconds) {
    fs::create_directories(file.parent_path());
    testutil::WriteBytes(file, bytes);
    SetTime(file, seconds);
}

std::string Read(const fs::path& file) { return fs::exists(file) ? std::string(testutil::ReadBytes(file)) : "<none>"; }

struct Folders {
    testutil::TempFolder data{"zr-data"};
    testutil::TempFolder work{"zr-work"};
    fs::path Data(const std::string& name) const { return fs::path(data.path()) / name; }
    fs::path Work(const std::string& name) const { return fs::path(work.path()) / name; }
};

TEST(WorkFolderCopy, EachPartArrivesWhereTheFolderLacksIt) {
    Folders f;
    Put(f.Data("english.ini"), "tray", kOld);
    Put(f.Data("Language/English.ini"), "client", kOld);
    Put(f.Data("Image/logo.bmp"), "logo", kOld);
    Put(f.Data("res/sub/deep.bmp"), "deep", kOld);
    Put(f.Data("res/.gitkeep"), "", kOld);
    Put(f.Data("demo/connect.ini"), "sites", kOld);
    Put(f.Data("demo/more/notes.txt"), "notes", kOld);
    Put(f.Data("README.txt"), "not a working file", kOld);
    std::string problem = "stale";
    ASSERT_TRUE(win::PrepareWorkFolder(f.data.path(), f.work.path(), &problem)) << problem;
    EXPECT_EQ(problem, "");
    struct Case {
        const char* path;
        const char* bytes;
    };
    for (const Case& c :
         {Case{"english.ini", "tray"}, Case{"Language/English.ini", "client"}, Case{"Image/logo.bmp", "logo"},
          Case{"res/sub/deep.bmp", "deep"}, Case{"res/.gitkeep", "<none>"}, Case{"connect.ini", "sites"},
          Case{"more/notes.txt", "notes"}, Case{"demo", "<none>"}, Case{"README.txt", "<none>"}})
        EXPECT_EQ(Read(f.Work(c.path)), c.bytes) << c.path;
    // Nothing half written is left beside the copies.
    for (const auto& entry : fs::recursive_directory_iterator(f.work.path()))
        EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr(".part-"))) << entry.path();
}

// One preparation ships version 1, the user may edit a copy, the next
// preparation ships version 2.
TEST(WorkFolderCopy, AnUpgradeReplacesOnlyCopiesTheUserLeftAsShipped) {
    Folders f;
    Put(f.Data("Language/English.ini"), "keys v1", kOld);
    Put(f.Data("Language/French.ini"), "clefs v1", kOld);
    Put(f.Data("english.ini"), "tray v1", kOld);
    Put(f.Data("demo/connect.ini"), "demo sites", kOld);
    std::string problem;
    ASSERT_TRUE(win::PrepareWorkFolder(f.data.path(), f.work.path(), &problem)) << problem;
    EXPECT_THAT(Read(f.Work(win::kShippedRecordName)), HasSubstr("  Language/English.ini\n"));

    Put(f.Work("Language/French.ini"), "clefs v1, edited", kOld);
    Put(f.Work("connect.ini"), "my sites", kOld);
    Put(f.Data("Language/English.ini"), "keys v2", kNew);
    Put(f.Data("Language/French.ini"), "clefs v2", kNew);
    Put(f.Data("english.ini"), "tray v2", kNew);
    ASSERT_TRUE(win::PrepareWorkFolder(f.data.path(), f.work.path(), &problem)) << problem;
    struct Case {
        const char* path;
        const char* bytes;
    };
    for (const Case& c : {Case{"Language/English.ini", "keys v2"}, Case{"Language/English.ini.new", "<none>"},
                          Case{"english.ini", "tray v2"}, Case{"Language/French.ini", "clefs v1, edited"},
                          Case{"Language/French.ini.new", "clefs v2"}, Case{"connect.ini", "my sites"}})
        EXPECT_EQ(Read(f.Work(c.path)), c.bytes) << c.path;

    // The next start changes nothing: the edited copy still stays.
    const std::string record = Read(f.Work(win::kShippedRecordName));
    ASSERT_TRUE(win::PrepareWorkFolder(f.data.path(), f.work.path(), &problem)) << problem;
    EXPECT_EQ(Read(f.Work("Language/French.ini")), "clefs v1, edited");
    EXPECT_EQ(Read(f.Work("Language/French.ini.new")), "clefs v2");
    EXPECT_EQ(Read(f.Work(win::kShippedRecordName)), record);
}

TEST(WorkFolderCopy, AFolderWithoutARecordKeepsEveryCopyThatDiffers) {
    struct Case {
        const char* path;  // below both folders ("demo/x" of the data folder lies at the top of the work folder)
        const char* copy;
        const char* after;
        const char* beside;  // "<name>.new" afterwards
    };
    const Case cases[] = {
        {"Language/English.ini", "user's", "user's", "shipped"},
        {"res/english.ini", "user's", "user's", "shipped"},
        {"Image/logo.bmp", "shipped", "shipped", "<none>"},  // the same bytes: recorded, nothing laid beside
        {"demo/connect.ini", "user's", "user's", "<none>"},  // the user's site list is never shipped over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Folders f;
        const std::string path = c.path;
        const std::string inWork = path.rfind("demo/", 0) == 0 ? path.substr(5) : path;
        Put(f.Data(path), "shipped", kNew);  // newer than the copy: age decides nothing
        Put(f.Work(inWork), c.copy, kOld);
        std::string problem;
        ASSERT_TRUE(win::PrepareWorkFolder(f.data.path(), f.work.path(), &problem)) << problem;
        EXPECT_EQ(Read(f.Work(inWork)), c.after);
        EXPECT_EQ(Read(f.Work(inWork + ".new")), c.beside);
    }
}

TEST(WorkFolderCopy, WhatCannotBeMadeOrWrittenIsNamed) {
    {
        SCOPED_TRACE("a file where the working folder would be");
        Folders f;
        Put(f.Data("english.ini"), "tray", kOld);
        Put(f.Work("file"), "", kOld);
        std::string problem;
        EXPECT_FALSE(win::PrepareWorkFolder(f.data.path(), f.Work("file/work").string(), &problem));
        EXPECT_THAT(problem, HasSubstr(f.Work("file/work").string()));
    }
    {
        SCOPED_TRACE("a folder where a language file would be");
        Folders f;
        Put(f.Data("Language/English.ini"), "client", kNew);
        fs::create_directories(f.Work("Language/English.ini"));
        std::string problem;
        EXPECT_FALSE(win::PrepareWorkFolder(f.data.path(), f.work.path(), &problem));
        EXPECT_THAT(problem, HasSubstr(f.Work("Language/English.ini").string()));
    }
    {
        SCOPED_TRACE("a file where the language folder would be");
        Folders f;
        Put(f.Data("Language/English.ini"), "client", kNew);
        Put(f.Work("Language"), "", kOld);
        std::string problem;
        EXPECT_FALSE(win::PrepareWorkFolder(f.data.path(), f.work.path(), &problem));
        EXPECT_THAT(problem, HasSubstr(f.Work("Language").string()));
    }
    {
        SCOPED_TRACE("no data folder");
        Folders f;
        std::string problem;
        EXPECT_FALSE(win::PrepareWorkFolder(f.Data("missing").string(), f.work.path(), &problem));
        EXPECT_THAT(problem, HasSubstr(f.Data("missing").string()));
        EXPECT_TRUE(fs::is_empty(f.work.path()));
    }
}

}  // namespace
