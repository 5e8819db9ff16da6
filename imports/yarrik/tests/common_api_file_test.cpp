#include "imports/yarrik/common_api.h"

#include "platform/win/text_codec.h"
#include "yarrik_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using yarrik_test::TempFolder;
using yarrik_test::WriteBytes;

std::u16string W(const std::string& s) { return win::Utf8ToUtf16(s); }

TEST(CommonApiFiles, ExistenceAndSizes) {
    TempFolder dir;
    WriteBytes(dir / "Data/Clip.exp", std::string(1234, 'x'));
    WriteBytes(dir / "Data/empty.bin", "");
    fs::create_directories(dir / "Data/Sub");

    struct Case {
        const char* what;
        std::string path;
        int isFile, isDirectory;
        long size;
    } cases[] = {
        {"file", dir / "Data/Clip.exp", 1, 0, 1234},
        {"file, backslashes and other case", dir / "DATA\\clip.EXP", 1, 0, 1234},
        {"empty file", dir / "Data\\empty.bin", 1, 0, 0},
        {"folder", dir / "Data\\sub", 0, 1, -1},
        {"missing", dir / "Data\\none.exp", 0, 0, -1},
        {"missing folder", dir / "Nothing\\none.exp", 0, 0, -1},
        {"empty path", "", 0, 0, -1},
    };
    for (const Case& c : cases) {
        const std::u16string path = W(c.path);
        win::WIN32_FIND_DATAW data{};
        EXPECT_EQ(CCommonAPI::IsFile(path.c_str(), &data), c.isFile) << c.what;
        if (c.isFile) {
            EXPECT_EQ(data.nFileSizeLow, static_cast<win::DWORD>(c.size)) << c.what;
            EXPECT_EQ(data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY, 0u) << c.what;
        }
        EXPECT_EQ(CCommonAPI::IsDirectory(path.c_str(), &data), c.isDirectory) << c.what;
        if (c.isDirectory) {
            EXPECT_NE(data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY, 0u) << c.what;
        }
        EXPECT_EQ(CCommonAPI::GetFileSize(path.c_str()), c.size) << c.what;
        EXPECT_EQ(CCommonAPI::GetFileSize(c.path.c_str()), c.size) << c.what << " (narrow)";
        EXPECT_EQ(CCommonAPI::IsFile(path.c_str(), nullptr), c.isFile) << c.what;
    }
    const win::WIN32_FIND_DATAW* none = nullptr;
    EXPECT_EQ(CCommonAPI::IsFile(nullptr, const_cast<win::WIN32_FIND_DATAW*>(none)), 0);
    EXPECT_EQ(CCommonAPI::GetFileSize(static_cast<const char16_t*>(nullptr)), -1);
    EXPECT_EQ(CCommonAPI::GetFileSize(static_cast<const char*>(nullptr)), -1);
}

TEST(CommonApiFiles, FindDataNamesTheFile) {
    TempFolder dir;
    WriteBytes(dir / "Kamera_\xC3\xA4.exp", "abc");
    const std::u16string path = W(dir / "Kamera_\xC3\xA4.exp");
    win::WIN32_FIND_DATAW data{};
    ASSERT_EQ(CCommonAPI::IsFile(path.c_str(), &data), 1);
    EXPECT_EQ(std::u16string(data.cFileName), u"Kamera_\u00E4.exp");
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
}

TEST(CommonApiFiles, MakeDirectory) {
    TempFolder dir;
    WriteBytes(dir / "plain", "x");
    struct Case {
        const char* what;
        std::string path;
        int expected;
    } cases[] = {
        {"new folder", dir / "FavoriteDir", 1},
        {"already there", dir / "FavoriteDir", 1},
        {"already there in another case", dir / "favoritedir", 1},
        {"parent missing", dir / "a\\b", 0},
        {"a file of that name", dir / "plain", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CCommonAPI::MakeDirectory(W(c.path)), c.expected) << c.what;
    }
    EXPECT_TRUE(fs::is_directory(dir / "FavoriteDir"));
    EXPECT_FALSE(fs::exists(dir / "favoritedir"));
    EXPECT_EQ(CCommonAPI::MakeDirectory(static_cast<const char16_t*>(nullptr)), 0);
}

TEST(CommonApiFiles, ReadFileGivesATerminatedHeapCopy) {
    TempFolder dir;
    const std::string text = "[LOG]\r\nline=1\r\n";
    WriteBytes(dir / "temp/remotelog.ini_0", text);
    WriteBytes(dir / "temp/empty", "");
    std::string binary("a\0b\0", 4);
    WriteBytes(dir / "temp/binary", binary);

    struct Case {
        const char* what;
        std::string path;
        int result;
        std::string contents;
    } cases[] = {
        {"text", dir / "TEMP\\remotelog.ini_0", 1, text},
        {"empty", dir / "temp\\empty", 1, ""},
        {"zero bytes inside", dir / "temp\\binary", 1, binary},
        {"missing", dir / "temp\\remotelog.ini_1", 0, ""},
        {"a folder", dir / "temp", 0, ""},
    };
    for (const Case& c : cases) {
        unsigned char* data = reinterpret_cast<unsigned char*>(1);
        int size = -5;
        EXPECT_EQ(CCommonAPI::ReadFile(W(c.path).c_str(), "ra+", &data, &size), c.result) << c.what;
        if (c.result) {
            ASSERT_NE(data, nullptr) << c.what;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(data), static_cast<size_t>(size)), c.contents) << c.what;
            EXPECT_EQ(data[size], 0) << c.what;
            std::free(data);
        } else {
            EXPECT_EQ(data, nullptr) << c.what;
            EXPECT_EQ(size, 0) << c.what;
        }
    }
    // Reading neither creates nor changes the file, whatever the mode says.
    unsigned char* data = nullptr;
    int size = 0;
    EXPECT_EQ(CCommonAPI::ReadFile(W(dir / "temp/new").c_str(), "ra+", &data, &size), 0);
    EXPECT_FALSE(fs::exists(dir / "temp/new"));
    EXPECT_EQ(CCommonAPI::ReadFile(W(dir / "temp/empty").c_str(), "ra+", nullptr, &size), 0);
}

TEST(CommonApiFiles, DeleteAllFiles) {
    struct Case {
        const char* what;
        int recursive;
        int result;
        bool subfolderLeft;
    } cases[] = {
        {"recursive", 1, 1, false},
        {"this folder only", 0, 1, true},
    };
    for (const Case& c : cases) {
        TempFolder dir, outside;
        WriteBytes(outside / "keep.txt", "k");
        const std::string folder = dir / "ZR Temp Exported files";
        WriteBytes(folder + "/a.exp", "a");
        WriteBytes(folder + "/b.avi", "b");
        WriteBytes(folder + "/Sub/c.exp", "c");
        WriteBytes(folder + "/Sub/Deeper/d.exp", "d");
        fs::create_symlink(outside.path(), folder + "/link-to-outside");
        fs::create_symlink(outside / "keep.txt", folder + "/file-link");

        EXPECT_EQ(CCommonAPI::DeleteAllFiles(W(folder).c_str(), c.recursive), c.result) << c.what;
        EXPECT_FALSE(fs::exists(folder + "/a.exp")) << c.what;
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/file-link"))) << c.what;
        EXPECT_EQ(fs::exists(folder + "/Sub/Deeper/d.exp"), c.subfolderLeft) << c.what;
        EXPECT_TRUE(fs::exists(outside / "keep.txt")) << c.what << ": links are not followed";
        if (c.recursive) {
            std::error_code ec;
            EXPECT_TRUE(fs::remove(folder, ec)) << c.what << ": the caller can remove the folder";
        }
    }
    TempFolder dir;
    EXPECT_EQ(CCommonAPI::DeleteAllFiles(W(dir / "missing").c_str(), 1), 0);
    EXPECT_EQ(CCommonAPI::DeleteAllFiles(nullptr, 1), 0);
}

}  // namespace
