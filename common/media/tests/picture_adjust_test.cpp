/*
 * Checks AdjustRgbPicture, which changes an RGB picture in place by the brightness, contrast, hue
 * and saturation set for its channel, with 50 as the neutral value of all four. Single pixels
 * worked out by hand pin down the arithmetic. The other tests pin down which bytes may change and
 * what happens on bad arguments.
 */
#include "common/media/picture_adjust.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Pixel = std::array<win::BYTE, 3>;

// In the rows below contrast scales the distance from 128 by contrast / 50: at 75, 100 becomes 128
// - 28 * 1.5 = 86. One step of brightness is worth 5. At 60, hue and saturation go a fifth of the
// way to their upper ends: green moves from 120 to 168 degrees, and grey from saturation 0 to 0.2,
// which gives {153, 102, 102}.
struct Case {
    const char* what;
    int brightness, contrast, hue, saturation;
    Pixel in, out;
};

// Expected values worked out by hand from the table and HSL formulas.
const Case kCases[] = {
    {"all neutral: untouched", 50, 50, 50, 50, {13, 200, 77}, {13, 200, 77}},
    {"hue 60 turns green toward blue", 50, 50, 60, 50, {0, 255, 0}, {0, 255, 204}},
    {"hue 60 leaves grey grey", 50, 50, 60, 50, {90, 90, 90}, {90, 90, 90}},
    {"hue 0 turns green to hue 0", 50, 50, 0, 50, {0, 255, 0}, {255, 0, 0}},
    {"contrast 0 makes every byte 128", 50, 0, 50, 50, {10, 200, 30}, {128, 128, 128}},
    {"contrast 0 on a bright pixel", 50, 0, 50, 50, {250, 0, 0}, {128, 128, 128}},
    {"contrast 75", 50, 75, 50, 50, {100, 100, 100}, {86, 86, 86}},
    {"contrast 75, bright", 50, 75, 50, 50, {160, 160, 160}, {176, 176, 176}},
    {"contrast 100 doubles the distance from 128", 50, 100, 50, 50, {100, 100, 100}, {72, 72, 72}},
    {"contrast 100 clamps below", 50, 100, 50, 50, {20, 20, 20}, {0, 0, 0}},
    {"contrast 100 clamps above", 50, 100, 50, 50, {200, 200, 200}, {255, 255, 255}},
    {"brightness 55 adds 25", 55, 50, 50, 50, {100, 100, 100}, {125, 125, 125}},
    {"brightness 55 clamps", 55, 50, 50, 50, {240, 240, 240}, {255, 255, 255}},
    {"brightness 45 takes 25", 45, 50, 50, 50, {100, 100, 100}, {75, 75, 75}},
    {"grey at saturation 40 stays grey", 50, 50, 50, 40, {128, 128, 128}, {128, 128, 128}},
    {"grey at saturation 60 takes hue 0", 50, 50, 50, 60, {128, 128, 128}, {153, 102, 102}},
    {"saturation 0 greys a colour", 50, 50, 50, 0, {0, 255, 0}, {127, 127, 127}},
};

TEST(PictureAdjust, HandWorkedPixels) {
    for (const Case& c : kCases) {
        // A fresh object for each row, so channel 7 carries no setting over from the row before.
        CPictureAdjustment adjust;
        adjust.m_nBrightness[7] = c.brightness;
        adjust.m_nContrast[7] = c.contrast;
        adjust.m_nHue[7] = c.hue;
        adjust.m_nSaturation[7] = c.saturation;
        Pixel p = c.in;
        EXPECT_EQ(adjust.AdjustRgbPicture(7, 1, 1, p.data()), 1);
        EXPECT_EQ(p, c.out) << c.what;
    }
}

TEST(PictureAdjust, EveryPixelOfThePictureAndOnlyItsChannel) {
    CPictureAdjustment adjust;
    // Contrast 0 turns any byte into 128, so a byte that was touched stands out against the fill
    // of 7.
    adjust.m_nContrast[3] = 0;
    std::vector<win::BYTE> picture(4 * 2 * 3 + 3, 7);  // 4 x 2 pixels and 3 bytes past the end
    adjust.AdjustRgbPicture(2, 4, 2, picture.data());
    EXPECT_EQ(picture[0], 7) << "channel 2 is neutral";
    adjust.AdjustRgbPicture(3, 4, 2, picture.data());
    for (size_t i = 0; i < 24; ++i) EXPECT_EQ(picture[i], 128) << i;
    for (size_t i = 24; i < picture.size(); ++i) EXPECT_EQ(picture[i], 7) << "past the picture " << i;
}

TEST(PictureAdjust, BadArgumentsLeaveThePicture) {
    CPictureAdjustment adjust;
    for (int ch = 0; ch < CPictureAdjustment::kChannels; ++ch) adjust.m_nContrast[ch] = 0;
    Pixel p{1, 2, 3};
    // The result is 1 here just as for an adjusted picture, so the bytes alone tell whether
    // anything was done. Contrast 0 on all channels would have changed them.
    EXPECT_EQ(adjust.AdjustRgbPicture(-1, 1, 1, p.data()), 1);
    EXPECT_EQ(adjust.AdjustRgbPicture(64, 1, 1, p.data()), 1);
    EXPECT_EQ(adjust.AdjustRgbPicture(0, 0, 1, p.data()), 1);
    EXPECT_EQ(adjust.AdjustRgbPicture(0, 1, -1, p.data()), 1);
    EXPECT_EQ(adjust.AdjustRgbPicture(0, 1, 1, nullptr), 1);
    EXPECT_EQ(p, (Pixel{1, 2, 3}));
}

}  // namespace
