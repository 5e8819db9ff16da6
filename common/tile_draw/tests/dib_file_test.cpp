/*
 * Writes small files into a temporary folder and checks that the loaders return just the bytes
 * behind the 14-byte header, or nothing. The folder is made current before the loads, because
 * relative names are looked up from there.
 */
#include "common/tile_draw/dib_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

namespace {

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(LoadDibFile, ReturnsTheFileBehindItsHeaderOrNothing) {
    testutil::TempFolder folder("dib-file");
    std::filesystem::create_directory(folder / "Image");
    // The signature and 12 zero bytes make up the 14 of a file header. The zeros are made by
    // count, since a string built from a literal would end at the first one.
    const std::string header = std::string("BM") + std::string(12, '\0');
    Write(folder / "Image/good.bmp", header + "DIBDATA");
    Write(folder / "Image/other.bmp", std::string("XX") + std::string(12, '\0') + "DIBDATA");
    // The signature is right here, so it is the length of 3 bytes that gets the file refused.
    Write(folder / "Image/short.bmp", "BM\x01");
    testutil::ScopedWorkingFolder cwd(folder.path());

    const std::vector<uint8_t> dib = tile_draw::LoadDibFile("good.bmp");
    EXPECT_EQ(std::string(dib.begin(), dib.end()), "DIBDATA");
    EXPECT_TRUE(tile_draw::LoadDibFile("other.bmp").empty()) << "not BM";
    EXPECT_TRUE(tile_draw::LoadDibFile("short.bmp").empty());
    EXPECT_TRUE(tile_draw::LoadDibFile("missing.bmp").empty());
    const std::vector<uint8_t> otherCase = tile_draw::LoadDibFile("GOOD.bmp");
    EXPECT_EQ(std::string(otherCase.begin(), otherCase.end()), "DIBDATA") << "names in another case";
}

}  // namespace

TEST(LoadBitmapFile, TakesAPathAndMatchesNamesWithoutCase) {
    testutil::TempFolder folder("bitmap-file");
    std::filesystem::create_directory(folder / "res");
    const std::string header = std::string("BM") + std::string(12, '\0');
    Write(folder / "res/displayback.bmp", header + "BACK");
    // This is longer than a file header, so it is the signature test that has to refuse it.
    Write(folder / "res/text.bmp", "plain text, not a bitmap");
    testutil::ScopedWorkingFolder cwd(folder.path());

    struct Case {
        std::string path;
        std::string expected;  // empty: no bitmap
    };
    // The second path has a backslash, other capitals and no leading folder, so it tests the path
    // mapping, the search without case and the current folder at once. The last one names a folder
    // that exists but is no regular file.
    const Case cases[] = {
        {folder / "res/displayback.bmp", "BACK"},
        {"res\\DisplayBack.bmp", "BACK"},
        {"res/text.bmp", ""},
        {"res/missing.bmp", ""},
        {"res", ""},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> dib = tile_draw::LoadBitmapFile(c.path);
        EXPECT_EQ(std::string(dib.begin(), dib.end()), c.expected) << c.path;
    }
}
