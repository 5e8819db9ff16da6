// The tray program started from a folder that holds nothing of its own, as
// from the desktop's menu or its autostart: installed, it works in its
// user's folder laid out from the installed data and its tray menu has its
// texts; in the build tree it says which folder lacks its language files.
#include "pexton/tray/pexton_dlg.h"
#include "pexton/tray/tests/tray_test_support.h"
#include "pexton/tray/tray_start.h"
#include "platform/ui/menu.h"
#include "platform/win/suite_folders.h"
#include "testing/support/scoped_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace pexton {
namespace {

namespace fs = std::filesystem;
using test::TrayFixture;
using ::testing::HasSubstr;

std::vector<QString> MenuTexts(ui::CMenu& menu) {
    std::vector<QString> texts;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) texts.push_back(menu.GetMenuString(i, ui::MF_BYPOSITION));
    return texts;
}

TEST(TrayStart, InstalledFromAnUnrelatedFolderTheTrayMenuHasItsTexts) {
    const std::string bin = fs::current_path().string();
    testutil::TempFolder home("pexton-home");
    testutil::ScopedEnv data("XDG_DATA_HOME", (home / "data").c_str());
    TrayFixture f(false);  // its folder, the current one, holds nothing
    const fs::path elsewhere = fs::current_path();

    ASSERT_TRUE(EnterTrayFolder(win::SuiteLayout{bin, ZR_SOURCE_DIR "/data"}));
    const fs::path user = home / "data/zr-suite/pexton";
    EXPECT_EQ(fs::current_path(), user);
    EXPECT_TRUE(f.modal.boxes.empty());

    std::vector<std::vector<QString>> shown;
    f.modal.onMenu = [&](ui::CMenu& menu) {
        shown.push_back(MenuTexts(menu));
        return 0u;
    };
    ASSERT_TRUE(f.Start());
    f.tray->click(ui::ITrayIcon::Click::Right);
    test::Drain();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              (std::vector<QString>{QStringLiteral("Check Message Box"), QString(), QStringLiteral("Language"),
                                    QStringLiteral("About Pexton"), QStringLiteral("Exit")}));
    ASSERT_TRUE(TrayFixture::Exit(*f.dialog));
    // Its settings and message box are the user's, not the start folder's.
    EXPECT_TRUE(fs::is_regular_file(user / "Env/config.txt"));
    EXPECT_TRUE(fs::is_regular_file(user / "Messages/box1.txt"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

TEST(TrayStart, InAFolderWithoutLanguageFilesItSaysWhichFolderAndStarts) {
    const std::string bin = fs::current_path().string();
    TrayFixture f(false);
    const std::string elsewhere = fs::current_path().string();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(EnterTrayFolder(win::SuiteLayout{bin, std::string()}));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::current_path().string(), elsewhere);
    ASSERT_EQ(f.modal.boxes.size(), 1u);
    const std::string text = f.modal.boxes[0].text.toStdString();
    EXPECT_THAT(text, HasSubstr("language files"));
    EXPECT_THAT(text, HasSubstr("\"" + elsewhere + "\""));
    EXPECT_EQ(said, "pexton: " + text + "\n");
}

}  // namespace
}  // namespace pexton
