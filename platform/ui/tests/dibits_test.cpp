// Bitmaps that keep their DIB format, and GetDIBits.
#include "platform/ui/dc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace ui;

// The colour table follows the header directly, so the address of the whole can be passed as a
// BITMAPINFO with room for 256 entries. The header must stay the first member. The entries hold a
// palette or, with BI_BITFIELDS, the three colour masks.
struct DibInfo {
    BITMAPINFOHEADER header{};
    uint32_t colours[256]{};
    BITMAPINFO* Get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// A positive height means rows stored bottom-up, a negative one top-down.
DibInfo Header(int width, int height, uint16_t bits, uint32_t compression = BI_RGB) {
    DibInfo d;
    d.header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, bits, compression, 0, 0, 0, 0, 0};
    return d;
}

TEST(GetDIBits, HeaderQueryAnswersTheFormatTheBitmapWasMadeIn) {
    DibInfo made = Header(3, 2, 16, BI_BITFIELDS);
    made.colours[0] = 0xF800;
    made.colours[1] = 0x07E0;
    made.colours[2] = 0x001F;
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromDib(made.Get(), nullptr, 0));
    DibInfo query;
    query.header.biSize = sizeof(BITMAPINFOHEADER);
    // With no buffer and a bit count of 0 the call only describes the bitmap: it fills in the
    // header and returns the height, 2. Only biSize has to be set beforehand.
    EXPECT_EQ(GetDIBits(nullptr, &bitmap, 0, 0, nullptr, query.Get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(query.header.biBitCount, 16);
    EXPECT_EQ(query.header.biCompression, BI_BITFIELDS);
    EXPECT_EQ(query.header.biHeight, 2) << "bottom-up as made";
    // Three pixels of 16 bits take 6 bytes, and DIB rows are padded to a multiple of 4, which
    // gives 8.
    EXPECT_EQ(query.header.biSizeImage, 2u * 8u);

    CBitmap plain;
    ASSERT_TRUE(plain.CreateBitmap(5, 4));
    // The header still holds the 16-bit answer from above, which this call has to overwrite.
    EXPECT_EQ(GetDIBits(nullptr, &plain, 0, 0, nullptr, query.Get(), DIB_RGB_COLORS), 4);
    EXPECT_EQ(query.header.biBitCount, 32);
    EXPECT_EQ(query.header.biWidth, 5);

    query.header.biSize = 12;
    EXPECT_EQ(GetDIBits(nullptr, &plain, 0, 0, nullptr, query.Get(), DIB_RGB_COLORS), 0) << "too small a header";
}

TEST(GetDIBits, RowsComeBackInTheirOwnFormatAndOrder) {
    // 5-6-5, bottom-up: memory row 0 is the bottom row.
    DibInfo made = Header(2, 2, 16, BI_BITFIELDS);
    made.colours[0] = 0xF800;
    made.colours[1] = 0x07E0;
    made.colours[2] = 0x001F;
    // The pixels are little-endian words: 0xFFFF white and 0x001F blue in the bottom row, then
    // 0xF800 red and 0x07E0 green in the top one. Two such pixels fill 4 bytes, so there is no
    // padding.
    const std::vector<uint8_t> bits = {0xFF, 0xFF, 0x1F, 0x00, 0x00, 0xF8, 0xE0, 0x07};
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromDib(made.Get(), bits.data(), bits.size()));
    EXPECT_EQ(bitmap.GetImage().pixel(0, 1) & 0xFFFFFF, 0xFFFFFFu) << "bottom row drawn at the bottom";

    DibInfo same = made;
    std::vector<uint8_t> out(8, 0xAA);
    EXPECT_EQ(GetDIBits(nullptr, &bitmap, 0, 2, out.data(), same.Get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(out, bits);

    DibInfo topDown = made;
    // A negative height in the request turns the rows round: red and green now come first.
    topDown.header.biHeight = -2;
    EXPECT_EQ(GetDIBits(nullptr, &bitmap, 0, 2, out.data(), topDown.Get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x00, 0xF8, 0xE0, 0x07, 0xFF, 0xFF, 0x1F, 0x00}));

    std::vector<uint8_t> one(4, 0);
    // Five rows are asked for from row 1, but only one is left, so the 4-byte buffer is enough.
    // Starting at row 2 finds none.
    EXPECT_EQ(GetDIBits(nullptr, &bitmap, 1, 5, one.data(), same.Get(), DIB_RGB_COLORS), 1) << "rows that exist";
    EXPECT_EQ(GetDIBits(nullptr, &bitmap, 2, 1, one.data(), same.Get(), DIB_RGB_COLORS), 0);
}

TEST(GetDIBits, EightBitsKeepTheirIndexesAndTable) {
    DibInfo made = Header(4, -1, 8);
    made.header.biClrUsed = 4;
    made.colours[0] = 0x000000;
    made.colours[1] = 0xFF0000;
    made.colours[2] = 0x00FF00;
    made.colours[3] = 0x0000FF;
    const std::vector<uint8_t> bits = {3, 2, 1, 0};
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateFromDib(made.Get(), bits.data(), bits.size()));
    // This header leaves biClrUsed at 0; the call fills in the table and its size of 4.
    DibInfo back = Header(4, -1, 8);
    std::vector<uint8_t> out(4);
    ASSERT_EQ(GetDIBits(nullptr, &bitmap, 0, 1, out.data(), back.Get(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(out, bits);
    EXPECT_EQ(back.colours[1], 0xFF0000u);
    EXPECT_EQ(back.header.biClrUsed, 4u);
}

TEST(GetDIBits, BadBitmapsAndHeadersAreRefused) {
    DibInfo compressed = Header(2, 2, 8, 1);
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.CreateFromDib(compressed.Get(), nullptr, 0));
    DibInfo two = Header(2, 2, 2);
    EXPECT_FALSE(bitmap.CreateFromDib(two.Get(), nullptr, 0));
    DibInfo ok = Header(2, 2, 24);
    // Two 24-bit pixels take 6 bytes, padded to 8, so two rows need 16 and a buffer of 8 is
    // refused.
    std::vector<uint8_t> tooFew(8);
    EXPECT_FALSE(bitmap.CreateFromDib(ok.Get(), tooFew.data(), tooFew.size()));
    EXPECT_EQ(GetDIBits(nullptr, &bitmap, 0, 0, nullptr, ok.Get(), DIB_RGB_COLORS), 0) << "no bitmap made";
    EXPECT_EQ(GetDIBits(nullptr, nullptr, 0, 0, nullptr, ok.Get(), DIB_RGB_COLORS), 0);

    // Four bits are made and described, but their rows are not given.
    DibInfo four = Header(2, 2, 4);
    ASSERT_TRUE(bitmap.CreateFromDib(four.Get(), nullptr, 0));
    DibInfo query;
    query.header.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_EQ(GetDIBits(nullptr, &bitmap, 0, 0, nullptr, query.Get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(query.header.biBitCount, 4);
    std::vector<uint8_t> rows(8);
    EXPECT_EQ(GetDIBits(nullptr, &bitmap, 0, 2, rows.data(), query.Get(), DIB_RGB_COLORS), 0);
}

}  // namespace
