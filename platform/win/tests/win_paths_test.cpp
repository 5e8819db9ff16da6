#include "platform/win/win_paths.h"

#include "platform/win/install_settings.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class WinPaths : public ::testing::Test {
protected:
    void SetUp() override {
        testutil::WriteBytes(dir / "install.ini",
                             "[Folders]\r\nExportRoot=/data/exports\r\nTempExport=/data/temp export\r\n");
        win::SetInstallSettingsFile(dir / "install.ini");
    }
    void TearDown() override { win::SetInstallSettingsFile(""); }
    testutil::TempFolder dir;
};

TEST_F(WinPaths, MapsWindowsPaths) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Language\\English.ini", "Language/English.ini"},
        {".\\Env\\config.txt", "Env/config.txt"},
        {".\\.\\Messages\\\\box1.txt", "Messages/box1.txt"},
        {"temp\\remotesetup.ini_3", "temp/remotesetup.ini_3"},
        {"/home/user/work\\config.ini", "/home/user/work/config.ini"},
        {"C:\\ZR Temp Exported files", "/data/temp export"},
        {"c:\\zr temp exported FILES\\20240131\\", "/data/temp export/20240131"},
        {"D:\\ZR Exported Files\\Hollin", "/data/exports/Hollin"},
        {"E:\\ZR Exported Filesx", "/ZR Exported Filesx"},
        {"C:\\Program Files\\x.dat", "/Program Files/x.dat"},
        {"plain.ini", "plain.ini"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(win::MapWindowsPath(c.in), c.out) << c.in;
    EXPECT_EQ(win::ExportRootFolder(), "/data/exports");
    EXPECT_EQ(win::TempExportFolder(), "/data/temp export");
}

TEST_F(WinPaths, FindsExistingNamesWithoutRegardToCase) {
    std::filesystem::create_directories(dir / "Image/Sub");
    testutil::WriteBytes(dir / "Image/Logo.BMP", "x");
    testutil::WriteBytes(dir / "Image/Sub/msgback.bmp", "x");
    testutil::WriteBytes(dir / "res", "file, not folder");
    testutil::WriteBytes(dir / "Res", "x");
    const struct {
        std::string in;
        std::optional<std::string> found;
    } cases[] = {
        {dir / "image/logo.bmp", dir / "Image/Logo.BMP"},
        {dir / "IMAGE/SUB/MSGBACK.BMP", dir / "Image/Sub/msgback.bmp"},
        {dir / "Image/Logo.BMP", dir / "Image/Logo.BMP"},
        {dir / "res", dir / "res"},  // an exact match wins
        {dir / "rES", dir / "Res"},  // else the first name in order
        {dir / "image/missing.bmp", std::nullopt},
        {dir / "Image/Logo.BMP/x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(win::FindPathNoCase(c.in), c.found) << c.in;
    EXPECT_EQ(win::ResolvePath(dir.path() + "\\IMAGE\\new\\file.bmp"), dir / "Image/new/file.bmp");
}

TEST_F(WinPaths, RelativePathsLieUnderTheCurrentFolder) {
    std::filesystem::create_directories(dir / "Language");
    testutil::WriteBytes(dir / "Language/English.ini", "x");
    const testutil::ScopedWorkingFolder work(dir.path());
    EXPECT_EQ(win::ResolvePath("language\\english.INI"), "Language/English.ini");
    EXPECT_EQ(win::FindPathNoCase("LANGUAGE/english.ini"), std::optional<std::string>("Language/English.ini"));
    EXPECT_TRUE(win::CreateFolderPath(".\\Env\\deep\\er"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Env/deep/er"));
}

TEST_F(WinPaths, MountRootsFromTheMountsTable) {
    const char* table =
        "sysfs /sys sysfs rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sda1 / ext4 rw 0 0\n"
        "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "/dev/sda1 / ext4 rw 0 0\n"
        "broken line\n"
        "none relative ext4 rw 0 0\n";
    EXPECT_EQ(win::ParseMountRoots(table), (std::vector<std::string>{"/", "/media/usb stick", "/run"}));
    // The live table depends on the machine (a container or chroot may not
    // list "/"), so only its form is checked.
    for (const auto& root : win::MountRoots()) EXPECT_EQ(root.front(), '/') << root;
}

TEST_F(WinPaths, NamesFromOutsideStayInsideTheFolder) {
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"setup.cfg", true},
        {"Connection_List_20240131.lst", true},
        {"..hidden", true},
        {"a b.exp", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x", false},
        {"..\\x", false},
        {"sub/file", false},
        {"/etc/passwd", false},
        {"C:evil", false},
        {"c:\\x", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win::IsPlainFileName(c.name), c.plain) << c.name;
        EXPECT_EQ(win::PathInside("/base", c.name), c.plain ? std::string("/base/") + c.name : "") << c.name;
    }
    EXPECT_FALSE(win::IsPlainFileName(std::string_view("a\0b", 3)));
}

}  // namespace
