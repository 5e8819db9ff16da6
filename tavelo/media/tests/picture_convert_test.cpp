#include "tavelo/media/picture_convert.h"
#include "tavelo/media/still_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "testing/media/test_jpeg.h"

namespace {

using namespace tavelo;

TEST(Rgb24ToYuv420, WhiteAndBlack) {
    struct Case {
        uint8_t value, y, uv;
    } cases[] = {{255, 235, 129}, {0, 16, 128}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bgr(4 * 2 * 3, c.value);
        std::vector<uint8_t> i420(4 * 2 * 3 / 2, 0);
        Rgb24ToI420(bgr.data(), i420.data(), 4, 2);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(i420[size_t(i)], c.y) << int(c.value);
        for (int i = 8; i < 12; ++i) EXPECT_EQ(i420[size_t(i)], c.uv) << int(c.value);
    }
}

TEST(YuyvToBgr24Flipped, FirstRowBecomesTheLast) {
    // Row 0 white (Y 235), row 1 black (Y 16), neutral chroma.
    const std::vector<uint8_t> packed{235, 128, 235, 128, 16, 128, 16, 128};
    std::vector<uint8_t> bgr(2 * 2 * 3, 7);
    YuyvToBgr24Flipped(packed.data(), bgr.data(), 2, 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bgr[size_t(i)], 0) << i;
    for (int i = 6; i < 12; ++i) EXPECT_EQ(bgr[size_t(i)], 255) << i;
    std::vector<uint8_t> untouched(6, 7);
    YuyvToBgr24Flipped(packed.data(), untouched.data(), 2, 0);
    EXPECT_EQ(untouched, std::vector<uint8_t>(6, 7));
}

TEST(Letterbox, WidePicturesGetBlackBandsAboveAndBelow) {
    int w = 1280, h = 720;
    std::vector<uint8_t> picture(size_t(w) * 960 * 3, 0);
    std::fill(picture.begin(), picture.begin() + size_t(w) * 720 * 3, 200);
    std::vector<uint8_t> scratch(picture.size());
    ASSERT_TRUE(LetterboxBgr24To4x3(&w, &h, picture.data(), scratch.data()));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    const size_t row = 1280 * 3;
    EXPECT_EQ(picture[row * 119], 0);
    EXPECT_EQ(picture[row * 120], 200);
    EXPECT_EQ(picture[row * 839 + row - 1], 200);
    EXPECT_EQ(picture[row * 840], 0);

    int yw = 4, yh = 3;
    std::vector<uint8_t> yuy2(4 * 4 * 2, 0x50), yscratch(yuy2.size());
    ASSERT_TRUE(LetterboxYuy2To4x3(&yw, &yh, yuy2.data(), yscratch.data()));
    EXPECT_EQ(yh, 4);
    const std::vector<uint8_t> blackRow{0x10, 0x80, 0x10, 0x80, 0x10, 0x80, 0x10, 0x80};
    EXPECT_EQ(std::vector<uint8_t>(yuy2.begin(), yuy2.begin() + 8), std::vector<uint8_t>(8, 0x50));
    EXPECT_EQ(std::vector<uint8_t>(yuy2.begin() + 24, yuy2.end()), blackRow);
}

TEST(PremultiplyAlpha, ScalesAndSwapsTheOuterChannels) {
    std::vector<uint8_t> px{10, 20, 30, 128, 255, 255, 255, 255};
    PremultiplyAlpha(px.data(), 2, 1);
    // (255 x 255 + 1) >> 8 is 254: full alpha does not give the colour back whole.
    EXPECT_EQ(px, (std::vector<uint8_t>{15, 10, 5, 128, 254, 254, 254, 255}));
}

// A still of one value in every component.
std::vector<uint8_t> EncodeJpeg(int width, int height, int components, uint8_t value) {
    return test_media::EncodeJpeg(
        width, height, components, [=](int, int, uint8_t* p) { std::fill(p, p + components, value); }, 90);
}

TEST(StillImage, ChannelCountsGiveTheirPixelLayouts) {
    struct Case {
        int components, channels;
    } cases[] = {{1, 3}, {3, 3}, {4, 4}};
    for (const auto& c : cases) {
        const auto jpeg = EncodeJpeg(10, 6, c.components, 200);
        CStillImage still;
        ASSERT_TRUE(still.DecodeJpeg(jpeg.data(), int(jpeg.size()))) << c.components;
        EXPECT_EQ(still.Width(), 10);
        EXPECT_EQ(still.Height(), 6);
        EXPECT_EQ(still.Channels(), c.channels);
        EXPECT_EQ(still.LineSize() % 4, 0u);
        const uint8_t* p = still.Pixels();
        if (c.channels == 4) {
            // Alpha about 200: colour bytes scaled to about 200 x 200 / 256.
            EXPECT_NEAR(p[3], 200, 3);
            EXPECT_NEAR(p[0], 156, 4);
        } else {
            EXPECT_NEAR(p[0], 200, 3);
        }
    }
}

TEST(StillImage, OversizedAndDamagedStillsKeepThePreviousPicture) {
    CStillImage still;
    const auto good = EncodeJpeg(8, 8, 3, 90);
    ASSERT_TRUE(still.DecodeJpeg(good.data(), int(good.size())));
    const auto big = EncodeJpeg(2600, 1952, 1, 10);  // 15,225,600 bytes at 3 bytes a pixel
    EXPECT_FALSE(still.DecodeJpeg(big.data(), int(big.size())));
    const std::vector<uint8_t> junk(good.begin(), good.begin() + 30);
    EXPECT_FALSE(still.DecodeJpeg(junk.data(), int(junk.size())));
    EXPECT_FALSE(still.DecodeJpeg(nullptr, 0));
    EXPECT_EQ(still.Width(), 8);
    ASSERT_NE(still.Pixels(), nullptr);
    const auto limit = EncodeJpeg(2592, 1952, 1, 10);
    EXPECT_TRUE(still.DecodeJpeg(limit.data(), int(limit.size())));
    still.Free();
    EXPECT_EQ(still.Pixels(), nullptr);
}

TEST(PictureConvert, RowCopiesDoubleAndFlipIntoPaddedRows) {
    // Two pixels a row; each row's bytes carry its number.
    const uint8_t picture[3 * 6] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3};
    const struct {
        bool doubled, bottomUp;
        std::vector<int> rows;  // source row of each output row
    } cases[] = {
        {false, false, {1, 2, 3}},
        {false, true, {3, 2, 1}},
        {true, false, {1, 1, 2, 2, 3, 3}},
        {true, true, {3, 3, 2, 2, 1, 1}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(8 * c.rows.size(), 0xEE);
        CopyRows24(picture, 2, 3, out.data(), 8, c.doubled, c.bottomUp);
        for (size_t r = 0; r < c.rows.size(); ++r) {
            EXPECT_EQ(out[r * 8], c.rows[r]) << c.doubled << c.bottomUp << " row " << r;
            EXPECT_EQ(out[r * 8 + 5], c.rows[r]);
            EXPECT_EQ(out[r * 8 + 6], 0);  // padding
            EXPECT_EQ(out[r * 8 + 7], 0);
        }
    }
}

}  // namespace
