// The bitmap holder: which files it takes, what a refused file leaves, and
// the pixels of cut-out rectangles.
#include "bmp_file.h"
#include "common/controls/dib_image.h"
#include "platform/win/last_error.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using bmptest::BmpSpec;
using bmptest::MakeBmp;
using win::RGB;

// Each test makes a BMP in memory from a BmpSpec, writes it into a temporary folder of its own and
// loads it into a CDibImage. The first two tests watch acceptance: what LoadFile answers, the last
// error it sets and what the holder still has after a refusal. The other two take loaded pictures
// further, through CopyRect into a second holder and through Draw into a memory bitmap, and
// compare single pixels. Coordinates count from the top, while the rows in GetBits() run from the
// bottom up.
QString Write(const testutil::TempFolder& dir, const std::string& name, const std::string& bytes) {
    const std::string path = dir.path() + "/" + name;
    testutil::WriteBytes(path, bytes);
    return QString::fromStdString(path);
}

struct LoadCase {
    const char* what;
    BmpSpec spec;
    bool loads;
    // The cut is made after MakeBmp, so the header still describes the whole file.
    size_t cutBytes = 0;  // bytes cut from the end of the file
};

TEST(DibImage, WhichFilesLoad) {
    auto spec = [](uint16_t bits, uint32_t clr) {
        BmpSpec s;
        s.bitCount = bits;
        s.clrUsed = clr;
        return s;
    };
    BmpSpec topDown = spec(24, 0);
    // A negative height is how a BMP says that its rows run from the top down.
    topDown.height = -4;
    BmpSpec compressed = spec(8, 0);
    compressed.compression = 1;
    BmpSpec tooWide = spec(24, 0);
    tooWide.width = 2049;
    BmpSpec v5Header = spec(24, 0);
    v5Header.headerSize = 124;
    BmpSpec shortTable = spec(8, 16);
    // The header promises 16 colours but only 15 entries are written.
    shortTable.tableEntries = 15;
    BmpSpec wrongImageSize = spec(24, 0);
    // Four rows of 4 pixels at 3 bytes each need 4 * 12 = 48 bytes, so 47 is one short and 48
    // below fits exactly.
    wrongImageSize.sizeImage = 47;
    BmpSpec rightImageSize = spec(24, 0);
    rightImageSize.sizeImage = 48;
    BmpSpec hugeOffset = spec(24, 0);
    hugeOffset.offBitsDelta = 0x7FFFFF00;
    BmpSpec sixteenWithColours = spec(16, 2);
    // A colour count of 0 and the full count are not interchangeable here: 8 bits load with 0 but
    // not with 256, and 1 bit loads with 2 but not with 0.
    const LoadCase cases[] = {
        {"8 bits, colours used 0, 1064-byte header block", spec(8, 0), true},
        {"8 bits, colours used 256", spec(8, 256), false},
        {"8 bits, 16 colours", spec(8, 16), true},
        {"1 bit, colours used 0", spec(1, 0), false},
        {"1 bit, 2 colours", spec(1, 2), true},
        {"4 bits, 16 colours", spec(4, 16), true},
        {"4 bits, 17 colours", spec(4, 17), false},
        {"24 bits", spec(24, 0), true},
        {"32 bits", spec(32, 0), true},
        {"16 bits with a colour count", sixteenWithColours, false},
        {"top-down", topDown, false},
        {"compressed", compressed, false},
        {"wider than 2048", tooWide, false},
        {"header of another size", v5Header, false},
        {"colour table shorter than the count", shortTable, false},
        {"image size that is not the rows'", wrongImageSize, false},
        {"image size that is the rows'", rightImageSize, true},
        {"offset far past the file", hugeOffset, false},
        {"pixels cut short", spec(24, 0), false, 1},
        {"header cut short", spec(24, 0), false, 48 + 20},
    };
    testutil::TempFolder dir("dib-load");
    for (const LoadCase& c : cases) {
        std::string bytes = MakeBmp(c.spec);
        // The last case drops 68 bytes: the 48 bytes of pixels and 20 bytes of the header before
        // them.
        bytes.resize(bytes.size() - c.cutBytes);
        CDibImage image;
        // Cleared in each round, or the code left by an earlier refused case could satisfy the
        // check below.
        win::SetLastError(0);
        EXPECT_EQ(image.LoadFile(Write(dir, "a.bmp", bytes)) != 0, c.loads) << c.what;
        EXPECT_EQ(image.IsLoaded(), c.loads) << c.what;
        if (!c.loads) {
            EXPECT_EQ(win::GetLastError(), DIB_ERROR_FORMAT) << c.what;
        }
    }
    CDibImage eight;
    ASSERT_TRUE(eight.LoadFile(Write(dir, "e.bmp", MakeBmp(spec(8, 0)))));
    // 40 bytes of info header and 256 palette entries of 4 bytes: 40 + 1024 = 1064.
    EXPECT_EQ(eight.GetHeaderSize(), 1064u);
    EXPECT_EQ(eight.GetPaletteColours(), 256);
    ASSERT_NE(eight.GetPalette(), nullptr);
    EXPECT_EQ(eight.GetPalette()->palVersion, 0x300);
    EXPECT_EQ(eight.GetInfo()->bmiHeader.biSizeImage, 16u);  // filled in from the rows
}

TEST(DibImage, RefusedFileKeepsThePreviousImageAndNotAFileIsNoFormatError) {
    testutil::TempFolder dir("dib-keep");
    BmpSpec good;
    good.width = 3;
    good.height = 2;
    CDibImage image;
    ASSERT_TRUE(image.LoadFile(Write(dir, "good.bmp", MakeBmp(good))));
    // The text starts with the BM mark but its 13 bytes are shorter than a BMP file header, so it
    // gets past a check of the mark alone.
    EXPECT_FALSE(image.LoadFile(Write(dir, "bad.bmp", "BM not really")));
    EXPECT_EQ(win::GetLastError(), DIB_ERROR_FORMAT);
    // Still the size of good.bmp: a load may replace the held image only once the new file has
    // been accepted.
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_FALSE(image.LoadFile(QString::fromStdString(dir.path() + "/missing.bmp")));
    // A file that can't be opened reports the system's code, which lets a caller tell it from a
    // file of the wrong format.
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(image.IsLoaded());
    // Names are found without regard to case.
    EXPECT_TRUE(image.LoadFile(QString::fromStdString(dir.path() + "/GOOD.BMP")));
    image.Free();
    EXPECT_FALSE(image.IsLoaded());
    EXPECT_EQ(image.GetBits(), nullptr);
}

// Reads the colour of pixel (x, y), top-down, of a 24-bit holder.
uint32_t At24(const CDibImage& image, int x, int y) {
    // Rows are padded to whole 4-byte units: 7 pixels take 21 bytes and a stride of 24, 3 pixels
    // take 9 and a stride of 12.
    const size_t stride = ((24 * image.GetWidth() + 31) / 32) * 4;
    // The top row is stored last, so in a picture 5 high y = 0 lies 4 strides into the bits.
    const uint8_t* p = image.GetBits() + stride * (image.GetHeight() - 1 - y) + 3 * x;
    // The bytes are stored blue, green, red, which gives a value of the form 0xRRGGBB.
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

TEST(DibImage, CopyRectTakesTheRectangleOfABottomUpSource) {
    testutil::TempFolder dir("dib-cut");
    BmpSpec s;
    s.width = 7;
    s.height = 5;
    // Column and row go into separate digits, so no two pixels are alike and a shifted copy shows:
    // (2, 1) holds 0x1020.
    s.pixel = [](int x, int y) { return static_cast<uint32_t>(x * 0x10 + y * 0x1000); };
    CDibImage strip;
    ASSERT_TRUE(strip.LoadFile(Write(dir, "s.bmp", MakeBmp(s))));
    CDibImage cut;
    ASSERT_TRUE(cut.CopyRect(strip, 2, 1, 3, 2));
    EXPECT_EQ(cut.GetWidth(), 3);
    EXPECT_EQ(cut.GetHeight(), 2);
    EXPECT_EQ(cut.GetImageSize(), 2u * 12u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(At24(cut, x, y), At24(strip, 2 + x, 1 + y)) << x << "," << y;
    // 0 runs to the edges.
    ASSERT_TRUE(cut.CopyRect(strip, 4, 3, 0, 0));
    // From column 4 of 7 and row 3 of 5 there remain 3 columns and 2 rows.
    EXPECT_EQ(cut.GetWidth(), 3);
    EXPECT_EQ(cut.GetHeight(), 2);
    EXPECT_EQ(At24(cut, 0, 0), At24(strip, 4, 3));
    // Outside the source: refused, the holder unchanged.
    EXPECT_FALSE(cut.CopyRect(strip, 5, 0, 3, 1));
    // Row 5 is one past the last row, just as columns 5 to 7 above reach one past the last column,
    // 6.
    EXPECT_FALSE(cut.CopyRect(strip, 0, 5, 1, 1));
    EXPECT_FALSE(cut.CopyRect(strip, -1, 0, 1, 1));
    EXPECT_EQ(At24(cut, 0, 0), At24(strip, 4, 3));
    CDibImage empty;
    EXPECT_FALSE(cut.CopyRect(empty, 0, 0, 1, 1));

    // Pixels narrower than a byte are cut at any column.
    BmpSpec four;
    four.bitCount = 4;
    four.clrUsed = 16;
    four.width = 9;
    four.height = 3;
    four.pixel = [](int x, int y) { return static_cast<uint32_t>((x + y) % 16); };
    CDibImage nibbles, part;
    ASSERT_TRUE(nibbles.LoadFile(Write(dir, "n.bmp", MakeBmp(four))));
    // Starting at the odd column 3 moves each pixel to the other half of its byte, so copying
    // whole bytes would not do.
    ASSERT_TRUE(part.CopyRect(nibbles, 3, 1, 5, 2));
    // 5 pixels of 4 bits are 20 bits, padded to 4 bytes.
    const size_t stride = 4;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t byte = part.GetBits()[stride * (1 - y) + x / 2];
            // The even column sits in the high half of the byte. For x = 0, y = 0 the source pixel
            // is (3, 1), which holds 4.
            EXPECT_EQ((byte >> (x % 2 ? 0 : 4)) & 0xF, (3 + x + 1 + y) % 16) << x << "," << y;
        }
    EXPECT_EQ(part.GetPaletteColours(), 16);
}

TEST(DibImage, DrawStretchesTheSourceRectangleCountedFromTheTop) {
    testutil::TempFolder dir("dib-draw");
    BmpSpec s;
    s.width = 4;
    s.height = 4;
    // The quarters are red and green above, blue and white below.
    s.pixel = [](int x, int y) { return y < 2 ? (x < 2 ? 0xFF0000u : 0x00FF00u) : (x < 2 ? 0x0000FFu : 0xFFFFFFu); };
    CDibImage image;
    ASSERT_TRUE(image.LoadFile(Write(dir, "q.bmp", MakeBmp(s))));
    ui::CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(8, 8));
    ui::CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.SelectObject(&bitmap);
    // The bottom-left quarter, stretched over the whole bitmap.
    EXPECT_NE(image.Draw(&dc, 0, 0, 8, 8, 0, 2, 2, 2), 0);
    // Blue in both corners shows that row 2 was counted from the top; counted from the bottom, the
    // rectangle would be the red quarter.
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(7, 7), RGB(0, 0, 255));
    // Zero sizes: the whole image at its own size.
    EXPECT_NE(image.Draw(&dc, 0, 0), 0);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(5, 5), RGB(0, 0, 255));  // left from the first draw
    CDibImage empty;
    EXPECT_EQ(empty.Draw(&dc, 0, 0), 0);
}

}  // namespace
