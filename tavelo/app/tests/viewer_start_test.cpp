// The viewer started from a folder that holds nothing of its own, as from
// the desktop's menu or a file manager: installed, it works in its user's
// folder laid out from the installed data and shows every text; in the build
// tree it says which folder lacks its language files; a user's folder that
// cannot be made ends the start with a message that names it.
#include "platform/ui/modal_service.h"
#include "platform/win/suite_folders.h"
#include "tavelo/app/tests/viewer_fixture.h"
#include "tavelo/app/viewer_start.h"
#include "tavelo/ui/viewer_ids.h"
#include "testing/support/file_bytes.h"
#include "testing/support/menu_texts.h"
#include "testing/support/scoped_env.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The source tree's data folder stands for the installed one: same layout.
win::SuiteLayout Installed() { return win::SuiteLayout{fs::current_path().string(), ZR_SOURCE_DIR "/data"}; }
win::SuiteLayout BuildTree() { return win::SuiteLayout{fs::current_path().string(), std::string()}; }

TEST(ViewerStart, InstalledFromAnUnrelatedFolderShowsEveryTextAndKeepsItsSettingsInTheUsersFolder) {
    testutil::TempFolder home("tavelo-home"), elsewhere("tavelo-elsewhere");
    testutil::ScopedEnv data("XDG_DATA_HOME", (home / "data").c_str());
    const win::SuiteLayout installed = Installed();
    testutil::ScopedWorkingFolder here(elsewhere.path());
    ui::CTestModalService service;

    ASSERT_TRUE(tavelo::EnterViewerFolder(installed));
    const fs::path user = home / "data/zr-suite/tavelo";
    EXPECT_EQ(fs::current_path(), user);
    EXPECT_TRUE(service.boxes.empty());
    EXPECT_TRUE(fs::is_regular_file(user / "res/english.ini"));
    {
        viewertest::RecordingViewer viewer;
        ASSERT_TRUE(viewer.Create(tavelo::IDD_VIEWER_DIALOG));
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        EXPECT_FALSE(viewer.GetWindowText().isEmpty());
        EXPECT_EQ(testutil::EmptyMenuEntries(viewer.Menu()), std::vector<std::string>{});
        EXPECT_EQ(viewer.GetDlgItemText(tavelo::IDC_FILE_NAME_LABEL), QStringLiteral("File Name :"));
        // View > Language > German, as the user picks it.
        viewer.SendMessage(win::WM_COMMAND, tavelo::ID_LANGUAGE_FIRST + 9, 0);
        viewer.ShowWindow(ui::SW_SHOW);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
        testutil::SaveScreenshot(viewer.m_hWnd, QStringLiteral("tavelo-installed-start"));
        viewer.DestroyWindow();
    }
    // The window keeps its settings beside its texts, in the user's folder.
    EXPECT_THAT(testutil::ReadBytes(user / "Tavelo.ini"), HasSubstr("Language=9"));
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    EXPECT_TRUE(service.boxes.empty());
}

TEST(ViewerStart, InAFolderWithoutLanguageFilesItSaysWhichFolderAndStarts) {
    testutil::TempFolder elsewhere("tavelo-elsewhere");
    const win::SuiteLayout buildTree = BuildTree();
    testutil::ScopedWorkingFolder here(elsewhere.path());
    ui::CTestModalService service;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(tavelo::EnterViewerFolder(buildTree));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::current_path(), fs::path(elsewhere.path()));
    ASSERT_EQ(service.boxes.size(), 1u);
    const std::string text = service.boxes[0].text.toStdString();
    EXPECT_THAT(text, HasSubstr("language files"));
    EXPECT_THAT(text, HasSubstr("\"" + elsewhere.path() + "\""));
    EXPECT_EQ(service.boxes[0].type & ui::MB_ICONMASK, ui::MB_ICONWARNING);
    EXPECT_EQ(said, "tavelo: " + text + "\n");
}

TEST(ViewerStart, AUsersFolderThatCannotBeMadeEndsTheStartNamingIt) {
    testutil::TempFolder home("tavelo-home"), elsewhere("tavelo-elsewhere");
    // A file stands where the folders would go.
    testutil::WriteBytes(home / "data", "not a folder");
    testutil::ScopedEnv data("XDG_DATA_HOME", (home / "data").c_str());
    const win::SuiteLayout installed = Installed();
    testutil::ScopedWorkingFolder here(elsewhere.path());
    ui::CTestModalService service;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tavelo::EnterViewerFolder(installed));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::current_path(), fs::path(elsewhere.path()));
    ASSERT_EQ(service.boxes.size(), 1u);
    const std::string text = service.boxes[0].text.toStdString();
    EXPECT_THAT(text, HasSubstr("\"" + (home / "data/zr-suite/tavelo") + "\""));
    EXPECT_EQ(service.boxes[0].type & ui::MB_ICONMASK, ui::MB_ICONERROR);
    EXPECT_EQ(said, "tavelo: " + text + "\n");
}

}  // namespace
