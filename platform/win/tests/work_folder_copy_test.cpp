// Laying out a working folder from the data folder: what arrives, what is
// brought up to date and what of the user's own stays, decided by the files'
// times (set here, never waited for).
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
    for (const Case& c : {Case{"english.ini", "tray"}, Case{"Language/English.ini", "client"}, Case{"Image/logo.bmp", "logo"},
                          Case{"res/sub/deep.bmp", "deep"}, Case{"res/.gitkeep", "<none>"}, Case{"connect.ini", "sites"},
                          Case{"more/notes.txt", "notes"}, Case{"demo", "<none>"}, Case{"README.txt", "<none>"}})
        EXPECT_EQ(Read(f.Work(c.path)), c.bytes) << c.path;
    // Nothing half written is left beside the copies.
    for (const auto& entry : fs::recursive_directory_iterator(f.work.path()))
        EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr(".part-"))) << entry.path();
}

TEST(WorkFolderCopy, ShippedFilesReplaceOlderCopiesAndTheUsersOwnFilesStay) {
    struct Case {
        const char* path;    // below both folders ("demo/x" of the data folder lies at the top of the work folder)
        time_t shipped;
        time_t copy;
        const char* after;  // the working folder's file afterwards
    };
    const Case cases[] = {
        {"Language/English.ini", kNew, kOld, "shipped"},  // new keys arrive
        {"english.ini", kNew, kOld, "shipped"},
        {"res/english.ini", kOld, kNew, "user's"},        // changed after the shipped file was made
        {"Image/logo.bmp", kOld, kOld, "user's"},         // the same age: left alone
        {"demo/connect.ini", kNew, kOld, "user's"},       // the user's site list, whatever its age
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Folders f;
        const std::string path = c.path;
        const std::string inWork = path.rfind("demo/", 0) == 0 ? path.substr(5) : path;
        Put(f.Data(path), "shipped", c.shipped);
        Put(f.Work(inWork), "user's", c.copy);
        std::string problem;
        ASSERT_TRUE(win::PrepareWorkFolder(f.data.path(), f.work.path(), &problem)) << problem;
        EXPECT_EQ(Read(f.Work(inWork)), c.after);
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
