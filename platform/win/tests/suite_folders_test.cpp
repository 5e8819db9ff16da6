// Which folder a program works in: the current one in the build tree; the
// user's own, laid out from the installed data and kept on later starts,
// when installed; a clear problem when that folder cannot be had.
#include "platform/win/suite_folders.h"
#include "platform/win/user_dirs.h"

#include "testing/support/file_bytes.h"
#include "testing/support/scoped_env.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(SuiteFolders, TheBuildTreesLibrariesLieBesideItsProgramsAndNothingIsInstalled) {
    const win::SuiteLayout layout = win::CurrentSuiteLayout();
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(fs::path(layout.libraryFolder), fs::canonical(std::string(exe, size_t(n))).parent_path());
    EXPECT_EQ(win::SuiteLibraryFolder(), layout.libraryFolder);
    EXPECT_FALSE(layout.Installed());
}

TEST(SuiteFolders, TheUsersWorkingFolderFollowsXdgDataHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* expected;
    };
    const testutil::ScopedEnv home("HOME", "/home/someone");
    for (const Case& c : {Case{"/data/elsewhere", "/data/elsewhere/zr-suite/tavelo"},
                          Case{nullptr, "/home/someone/.local/share/zr-suite/tavelo"},
                          Case{"", "/home/someone/.local/share/zr-suite/tavelo"},
                          Case{"relative/path", "/home/someone/.local/share/zr-suite/tavelo"}}) {
        const testutil::ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(win::UserWorkingFolder("tavelo"), c.expected) << (c.xdg ? c.xdg : "unset");
    }
}

TEST(SuiteFolders, FromTheBuildTreeTheCurrentFolderIsTheWorkingFolderAsItIs) {
    testutil::TempFolder here("zr-here"), home("zr-home");
    const testutil::ScopedEnv xdg("XDG_DATA_HOME", home.path().c_str());
    const testutil::ScopedWorkingFolder in(here.path());
    const win::WorkingFolderChoice choice = win::EnterWorkingFolder("orvik", win::SuiteLayout{"/lib", ""});
    EXPECT_TRUE(choice.Ok()) << choice.problem;
    EXPECT_EQ(fs::path(choice.folder), fs::current_path());
    EXPECT_EQ(fs::current_path(), fs::path(here.path()));
    EXPECT_TRUE(fs::is_empty(here.path()));
    EXPECT_TRUE(fs::is_empty(home.path()));
}

TEST(SuiteFolders, InstalledTheUsersFolderIsLaidOutOnceAndTheUsersChangesStay) {
    testutil::TempFolder data("zr-data"), home("zr-home"), elsewhere("zr-elsewhere");
    testutil::WriteBytes(data / "english.ini", "tray");
    fs::create_directories(data / "Language");
    testutil::WriteBytes(data / "Language/English.ini", "client");
    fs::create_directories(data / "demo");
    testutil::WriteBytes(data / "demo/connect.ini", "demo site");
    const testutil::ScopedEnv xdg("XDG_DATA_HOME", home.path().c_str());
    const testutil::ScopedWorkingFolder in(elsewhere.path());
    const win::SuiteLayout installed{"/lib/zr-suite", data.path()};
    const fs::path user = fs::path(home.path()) / "zr-suite/orvik";

    win::WorkingFolderChoice first = win::EnterWorkingFolder("orvik", installed);
    ASSERT_TRUE(first.Ok()) << first.problem;
    EXPECT_EQ(fs::path(first.folder), user);
    EXPECT_EQ(fs::current_path(), user);
    EXPECT_EQ(testutil::ReadBytes(user / "Language/English.ini"), "client");
    EXPECT_EQ(testutil::ReadBytes(user / "connect.ini"), "demo site");
    EXPECT_EQ(fs::status(user).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));

    // The user's own site list and a file of theirs survive the next start.
    testutil::WriteBytes(user / "connect.ini", "my sites");
    testutil::WriteBytes(user / "favorites.ini", "mine");
    const testutil::ScopedWorkingFolder again(elsewhere.path());
    const win::WorkingFolderChoice second = win::EnterWorkingFolder("orvik", installed);
    ASSERT_TRUE(second.Ok()) << second.problem;
    EXPECT_EQ(testutil::ReadBytes(user / "connect.ini"), "my sites");
    EXPECT_EQ(testutil::ReadBytes(user / "favorites.ini"), "mine");
    // Another program has a folder of its own.
    ASSERT_TRUE(win::EnterWorkingFolder("pexton", installed).Ok());
    EXPECT_EQ(fs::current_path(), fs::path(home.path()) / "zr-suite/pexton");
}

TEST(SuiteFolders, AFolderThatCannotBeHadIsNamedAndTheCurrentFolderStays) {
    testutil::TempFolder data("zr-data"), home("zr-home"), elsewhere("zr-elsewhere");
    testutil::WriteBytes(data / "english.ini", "tray");
    const testutil::ScopedWorkingFolder in(elsewhere.path());
    {
        SCOPED_TRACE("a file where the folders would go");
        testutil::WriteBytes(home / "file", "");
        const testutil::ScopedEnv xdg("XDG_DATA_HOME", (home / "file").c_str());
        const win::WorkingFolderChoice choice = win::EnterWorkingFolder("orvik", win::SuiteLayout{"/lib", data.path()});
        EXPECT_FALSE(choice.Ok());
        EXPECT_THAT(choice.problem,
                    HasSubstr("cannot create the working folder \"" + (home / "file/zr-suite/orvik") + "\""));
        EXPECT_EQ(fs::current_path(), fs::path(elsewhere.path()));
    }
    {
        SCOPED_TRACE("installed data that is not there");
        const testutil::ScopedEnv xdg("XDG_DATA_HOME", home.path().c_str());
        const win::WorkingFolderChoice choice =
            win::EnterWorkingFolder("orvik", win::SuiteLayout{"/lib", data / "gone"});
        EXPECT_FALSE(choice.Ok());
        EXPECT_THAT(choice.problem, HasSubstr("\"" + (home / "zr-suite/orvik") + "\""));
        EXPECT_THAT(choice.problem, HasSubstr(data / "gone"));
        EXPECT_EQ(fs::current_path(), fs::path(elsewhere.path()));
    }
    if (geteuid() != 0) {
        SCOPED_TRACE("a folder that cannot be written");
        fs::create_directories(home / "ro/zr-suite/orvik");
        fs::permissions(home / "ro/zr-suite/orvik", fs::perms::owner_read | fs::perms::owner_exec);
        const testutil::ScopedEnv xdg("XDG_DATA_HOME", (home / "ro").c_str());
        const win::WorkingFolderChoice choice = win::EnterWorkingFolder("orvik", win::SuiteLayout{"/lib", data.path()});
        fs::permissions(home / "ro/zr-suite/orvik", fs::perms::owner_all);
        EXPECT_THAT(choice.problem,
                    HasSubstr("cannot write in the working folder \"" + (home / "ro/zr-suite/orvik") + "\""));
        EXPECT_EQ(fs::current_path(), fs::path(elsewhere.path()));
    }
}

}  // namespace
