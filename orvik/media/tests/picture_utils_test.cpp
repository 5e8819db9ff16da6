/*
 * Checks the picture helpers on small in-memory buffers: flipping rows, filling a 24-bit bitmap
 * header, and converting between packed RGB and planar 4:2:0 YUV. The tests share no state; each
 * builds its own buffers and compares the result with fixed expectations or with another helper's
 * output. The flip is tested by itself and also builds the reference picture for the bottom-up
 * conversion. YUV buffers hold w * h * 3 / 2 bytes, half the RGB size.
 */
#include "orvik/media/picture_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace orvik;

TEST(PictureUtils, FlipSwapsRows) {
    struct Case {
        int height;
        std::vector<int> order;  // row that ends up at each position
    } cases[] = {{0, {}}, {1, {0}}, {2, {1, 0}}, {3, {2, 1, 0}}, {4, {3, 2, 1, 0}}};
    const int width = 3;
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.height);
        // The extra byte is a guard behind the last row, and it keeps the vector from being empty
        // at height 0.
        std::vector<uint8_t> rgb(static_cast<size_t>(width) * 3 * tc.height + 1, 0xEE);
        // Bytes are unique across rows because b stays below 16: row 2 holds 32 to 40.
        for (int r = 0; r < tc.height; ++r)
            for (int b = 0; b < width * 3; ++b) rgb[r * width * 3 + b] = static_cast<uint8_t>(r * 16 + b);
        FlipImageVertical(width, tc.height, rgb.data());
        for (int r = 0; r < tc.height; ++r)
            for (int b = 0; b < width * 3; ++b)
                ASSERT_EQ(rgb[r * width * 3 + b], tc.order[r] * 16 + b) << r << "," << b;
        EXPECT_EQ(rgb.back(), 0xEE);  // nothing past the picture
    }
    // A null picture must be tolerated; there is no assertion, so a crash is the failure.
    FlipImageVertical(3, 2, nullptr);
}

TEST(PictureUtils, BitmapHeader) {
    struct Case {
        int width, height;
        int32_t biHeight;
        uint32_t size;
    } cases[] = {{704, 576, -576, 1216512}, {352, 288, -288, 304128}, {2, -3, 3, 18}};
    for (const auto& tc : cases) {
        BITMAPINFOHEADER h;
        // The fill pattern exposes a field that the function forgets to set.
        std::memset(&h, 0x5A, sizeof h);
        InitBitmapInfo24(&h, tc.width, tc.height);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, tc.width);
        EXPECT_EQ(h.biHeight, tc.biHeight);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, 24);
        EXPECT_EQ(h.biCompression, 0u);
        EXPECT_EQ(h.biSizeImage, tc.size);
        EXPECT_EQ(h.biXPelsPerMeter, 0);
        EXPECT_EQ(h.biYPelsPerMeter, 0);
        EXPECT_EQ(h.biClrUsed, 0u);
        EXPECT_EQ(h.biClrImportant, 0u);
    }
}

TEST(PictureUtils, ColourConversionKeepsColoursAndByteOrder) {
    const int w = 16, h = 8;
    // Pixel bytes are blue, green, red.
    struct Colour {
        uint8_t b, g, r;
    } colours[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {128, 128, 128}, {16, 200, 90}};
    for (const auto& c : colours) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        std::vector<uint8_t> rgb(w * h * 3), yuv(w * h * 3 / 2), back(w * h * 3);
        for (int i = 0; i < w * h; ++i) {
            rgb[i * 3] = c.b;
            rgb[i * 3 + 1] = c.g;
            rgb[i * 3 + 2] = c.r;
        }
        ASSERT_TRUE(ConvertRgb24ToYuv420(rgb.data(), yuv.data(), w, h));
        ASSERT_TRUE(ConvertYuv420ToRgb24(yuv.data(), back.data(), w, h));
        // Every pixel has the same colour, so shared chroma loses no detail and the tolerance is
        // left for rounding.
        for (int i = 0; i < w * h * 3; ++i) ASSERT_LE(std::abs(int(back[i]) - int(rgb[i])), 12) << i;
    }
    // Red has more luma than blue under BT.601 (0.299 against 0.114).
    std::vector<uint8_t> red(w * h * 3), blue(w * h * 3), yr(w * h * 3 / 2), yb(w * h * 3 / 2);
    for (int i = 0; i < w * h; ++i) {
        red[i * 3 + 2] = 255;
        blue[i * 3] = 255;
    }
    ASSERT_TRUE(ConvertRgb24ToYuv420(red.data(), yr.data(), w, h));
    ASSERT_TRUE(ConvertRgb24ToYuv420(blue.data(), yb.data(), w, h));
    // The round trip alone would pass if both directions swapped red and blue. At full range the
    // lumas are about 76 and 29, so a swap reverses the order.
    EXPECT_GT(yr[0], yb[0] + 30);
}

TEST(PictureUtils, ABottomUpPictureConvertsAsItsUprightCopy) {
    const int w = 40, h = 10;
    std::vector<uint8_t> rgb(w * h * 3), upright, yuv(w * h * 3 / 2), expected(yuv.size());
    // A row is 120 bytes, so i / 120 is the row number. Byte 120 becomes 4451 mod 256 = 99, while
    // byte 0 is 0.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 37 + i / 120 * 11);
    upright = rgb;
    FlipImageVertical(w, h, upright.data());
    ASSERT_TRUE(ConvertRgb24ToYuv420(upright.data(), expected.data(), w, h));
    ASSERT_TRUE(ConvertBottomUpRgb24ToYuv420(rgb.data(), yuv.data(), w, h));
    EXPECT_EQ(yuv, expected);
    EXPECT_FALSE(ConvertBottomUpRgb24ToYuv420(rgb.data(), nullptr, w, h));
}

TEST(PictureUtils, ConversionRefusesBadArguments) {
    // 192 bytes are more than a 4 x 4 picture needs, so each refusal has to come from the odd,
    // zero or null argument.
    std::vector<uint8_t> a(64 * 3), b(64 * 3);
    EXPECT_FALSE(ConvertYuv420ToRgb24(a.data(), b.data(), 3, 4));
    EXPECT_FALSE(ConvertRgb24ToYuv420(a.data(), b.data(), 4, 3));
    EXPECT_FALSE(ConvertYuv420ToRgb24(a.data(), b.data(), 0, 4));
    EXPECT_FALSE(ConvertYuv420ToRgb24(nullptr, b.data(), 4, 4));
    EXPECT_FALSE(ConvertRgb24ToYuv420(a.data(), nullptr, 4, 4));
}
