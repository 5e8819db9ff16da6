/*
 * Checks CDibReader against small bitmaps whose bytes are written out by hand. Header and DibInfo
 * describe a DIB, SelectedDib turns it into a bitmap selected into a memory context, and a reader
 * made on that context is compared pixel by pixel. The cases cover the bit depths, row order and
 * padding, drawing before the read, and the inputs for which no pixels are held.
 */
#include "common/picture_draw/dib_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using ui::BITMAPINFO;
using ui::BITMAPINFOHEADER;

// A DIB header with room for 256 colours or the three masks behind it.
struct DibInfo {
    BITMAPINFOHEADER header{};
    uint32_t colours[256]{};
    // The cast relies on the colours lying directly behind the header, as in a BITMAPINFO; with
    // bit fields the first three words serve as the masks.
    const BITMAPINFO* Get() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

// A negative height describes rows stored top first, a positive one bottom first.
DibInfo Header(int width, int height, uint16_t bits, uint32_t compression = ui::BI_RGB) {
    DibInfo d;
    d.header.biSize = sizeof(BITMAPINFOHEADER);
    d.header.biWidth = width;
    d.header.biHeight = height;
    d.header.biPlanes = 1;
    d.header.biBitCount = bits;
    d.header.biCompression = compression;
    return d;
}

// A memory context with a bitmap made from the given DIB selected into it.
struct SelectedDib {
    ui::CDC dc;
    ui::CBitmap bitmap;
    SelectedDib(const DibInfo& info, const std::vector<uint8_t>& bits) {
        // A bitmap that cannot be made is reported here, not just later as a wrong colour.
        EXPECT_TRUE(bitmap.CreateFromDib(info.Get(), bits.data(), bits.size()));
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
    }
};

// Low byte first, the order in which the reader joins two bytes to a word.
std::vector<uint8_t> Words16(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return bytes;
}

TEST(DibReader, SixteenBitFormsReadTheirOwnFields) {
    DibInfo f565 = Header(2, -1, 16, ui::BI_BITFIELDS);
    f565.colours[0] = 0xF800;
    f565.colours[1] = 0x07E0;
    f565.colours[2] = 0x001F;
    // 0x07E0 fills the six green bits: 63 * 255 / 63 = 255.
    SelectedDib a(f565, Words16({0xFFFF, 0x07E0}));
    CDibReader r565(&a.dc);
    EXPECT_EQ(r565.GetPixel(0, 0), win::RGB(255, 255, 255));
    EXPECT_EQ(r565.GetPixel(1, 0), win::RGB(0, 255, 0));

    // No masks here, so the reader must fall back on 5-5-5: 0x7C00 is red 31, which becomes 255.
    SelectedDib b(Header(2, -1, 16), Words16({0x7C00, 0x001F}));
    CDibReader r555(&b.dc);
    EXPECT_EQ(r555.GetPixel(0, 0), win::RGB(255, 0, 0));
    EXPECT_EQ(r555.GetPixel(1, 0), win::RGB(0, 0, 255));

    // Bit fields alone must not mean 5-6-5. Read that way, 0x03E0 would give green 31 * 255 / 63 =
    // 125 instead of 255.
    DibInfo f555 = Header(1, -1, 16, ui::BI_BITFIELDS);
    f555.colours[0] = 0x7C00;
    f555.colours[1] = 0x03E0;
    f555.colours[2] = 0x001F;
    // The second word only pads the row to 4 bytes.
    SelectedDib c(f555, Words16({0x03E0, 0}));
    EXPECT_EQ(CDibReader(&c.dc).GetPixel(0, 0), win::RGB(0, 255, 0));
}

TEST(DibReader, EightBitsReadThroughTheColourTable) {
    DibInfo info = Header(3, -1, 8);
    info.header.biClrUsed = 3;
    info.colours[0] = 0x00102030;  // blue 0x30, green 0x20, red 0x10
    info.colours[1] = 0x00FF0000;  // red
    info.colours[2] = 0x000000FF;  // blue
    // The indices are out of order, so a reader that ignored the table would fail; the fourth byte
    // is padding.
    SelectedDib d(info, {2, 0, 1, 0});
    CDibReader reader(&d.dc);
    EXPECT_EQ(reader.GetPixel(0, 0), win::RGB(0, 0, 255));
    EXPECT_EQ(reader.GetPixel(1, 0), win::RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(reader.GetPixel(2, 0), win::RGB(255, 0, 0));
}

TEST(DibReader, TwentyFourAndThirtyTwoBits) {
    // Rows padded to 4 bytes: 2 pixels of 3 bytes and 2 of padding.
    SelectedDib d24(Header(2, -2, 24), {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
    CDibReader r24(&d24.dc);
    EXPECT_EQ(r24.GetPixel(0, 0), win::RGB(3, 2, 1));
    // Row 1 starts at byte 8 and its second pixel at byte 11, holding 10, 11, 12 as blue, green,
    // red. A stride of 6 would miss it.
    EXPECT_EQ(r24.GetPixel(1, 1), win::RGB(12, 11, 10));

    SelectedDib d32(Header(1, -1, 32), {0x11, 0x22, 0x33, 0x00});
    EXPECT_EQ(CDibReader(&d32.dc).GetPixel(0, 0), win::RGB(0x33, 0x22, 0x11));
}

TEST(DibReader, BottomUpBitmapReadsRowZeroAtTheTop) {
    // Stored bottom row first: the first row in memory is the picture's last.
    SelectedDib d(Header(1, 2, 32), {0, 0, 255, 0, /* top row: */ 255, 0, 0, 0});
    CDibReader reader(&d.dc);
    // The height is reported as positive for either row order.
    EXPECT_EQ(reader.GetHeight(), 2);
    EXPECT_EQ(reader.GetPixel(0, 0), win::RGB(0, 0, 255));
    EXPECT_EQ(reader.GetPixel(0, 1), win::RGB(255, 0, 0));
}

TEST(DibReader, DrawingAfterCreationIsRead) {
    // 4 rows of 4 pixels at 2 bytes make 32 bytes, with no padding.
    SelectedDib d(Header(4, -4, 16), std::vector<uint8_t>(32, 0));
    d.dc.FillSolidRect(0, 0, 4, 4, win::RGB(255, 0, 0));
    // Made after the fill, because the reader sees the bitmap as it is at construction.
    CDibReader reader(&d.dc);
    EXPECT_EQ(reader.GetPixel(3, 3), win::RGB(255, 0, 0));
}

TEST(DibReader, WithoutPixelsEveryPixelIsZero) {
    DibInfo fourBits = Header(2, -1, 4);
    fourBits.header.biClrUsed = 2;
    fourBits.colours[1] = 0x00FFFFFF;
    // The first pixel has index 1, which is white, so a result of 0 shows that the bitmap was not
    // read.
    SelectedDib palette16(fourBits, {0x11, 0, 0, 0});
    CDibReader fewerThanEight(&palette16.dc);
    EXPECT_FALSE(fewerThanEight.HasPixels());
    EXPECT_EQ(fewerThanEight.GetPixel(0, 0), 0u);

    ui::CDC noBitmap;
    noBitmap.CreateCompatibleDC(nullptr);
    CDibReader empty(&noBitmap);
    EXPECT_FALSE(empty.HasPixels());
    EXPECT_EQ(empty.GetPixel(0, 0), 0u);
    CDibReader none(nullptr);
    EXPECT_EQ(none.GetPixel(0, 0), 0u);

    // White, so that the 0 expected outside cannot be mistaken for the pixel itself.
    SelectedDib d(Header(1, -1, 32), {255, 255, 255, 0});
    CDibReader reader(&d.dc);
    EXPECT_EQ(reader.GetPixel(0, 0), win::RGB(255, 255, 255));
    // One step beyond the right, bottom, left and top edges.
    for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {-1, 0}, {0, -1}})
        EXPECT_EQ(reader.GetPixel(x, y), 0u) << x << "," << y;
}

TEST(DibReader, FormatsThatAreRead) {
    struct Case {
        uint16_t bits;
        uint32_t compression;
        bool readable;
    };
    for (const Case& c : {Case{1, ui::BI_RGB, false},
                          {4, ui::BI_RGB, false},
                          {8, ui::BI_RGB, true},
                          {8, 1 /* RLE8 */, false},
                          {16, ui::BI_BITFIELDS, true},
                          {24, ui::BI_RGB, true},
                          {32, ui::BI_BITFIELDS, true},
                          {32, 2 /* RLE4 */, false}}) {
        // The size is 4 x 4 throughout, so depth and compression alone decide the result; no
        // bitmap is needed.
        EXPECT_EQ(CDibReader::IsReadable(Header(4, 4, c.bits, c.compression).header), c.readable)
            << c.bits << " bits, compression " << c.compression;
    }
}

}  // namespace
