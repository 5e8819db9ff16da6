#include "platform/media/pixel_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A 16 x 16 plane with `left` in columns 0..7 and `right` in 8..15.
std::vector<uint8_t> Step(int left, int right) {
    std::vector<uint8_t> p(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) p[y * 16 + x] = uint8_t(x < 8 ? left : right);
    return p;
}

TEST(PixelFilters, DeblockSmoothsBlockStepsAndKeepsRealEdges) {
    struct Case {
        int left, right, q;
        bool changed;
    };
    const Case cases[] = {
        {100, 100, 31, false},  // flat
        {100, 108, 31, true},   // blocking step
        {100, 108, 1, false},   // too strong a step for the weakest filter
        {20, 220, 31, false},   // picture edge
        {100, 108, 99, true},   // quantiser clamped to 31
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "/" + std::to_string(c.right) + " q" + std::to_string(c.q));
        auto p = Step(c.left, c.right);
        media::DeblockEdgeVertical(&p[4 * 16 + 8], 16, c.q);
        const int b = p[4 * 16 + 7], cc = p[4 * 16 + 8];
        EXPECT_EQ(b != c.left || cc != c.right, c.changed);
        if (c.changed) {
            EXPECT_LT(std::abs(cc - b), std::abs(c.right - c.left));
        }
        // Only rows 4..11 are touched.
        EXPECT_EQ(p[3 * 16 + 7], c.left);
        EXPECT_EQ(p[12 * 16 + 8], c.right);
    }
    // The horizontal form works across rows the same way.
    std::vector<uint8_t> t(256, 100);
    for (int i = 128; i < 256; ++i) t[i] = 108;
    media::DeblockEdgeHorizontal(&t[8 * 16], 16, 31);
    EXPECT_GT(t[7 * 16], 100);
    EXPECT_LT(t[8 * 16], 108);
    EXPECT_EQ(t[7 * 16 + 8], 100);
}

TEST(PixelFilters, MedianDeinterlaceReplacesOddLines) {
    // Rows: 10, 200 (comb), 20, 15, 30, 90 (last odd line has no line below)
    const int rows[] = {10, 200, 20, 15, 30, 90};
    std::vector<uint8_t> p;
    for (int r : rows) p.insert(p.end(), 4, uint8_t(r));
    media::MedianDeinterlace(p.data(), 4, 4, 6);
    const int expected[] = {10, 20, 20, 20, 30, 90};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(p[r * 4 + 3], expected[r]) << r;
}

// The de-interlacing copy gives what a copy followed by the in-place filter
// gives, from a source with a stride wider than its rows, which it leaves
// alone; odd and even heights, and pictures too short for any median. Copied
// a strip at a time (strips of one to four rows, starting on odd rows too),
// the strips put together are the same.
TEST(PixelFilters, DeinterlacingCopyEqualsCopyThenDeinterlace) {
    const int width = 37, stride = 48;
    for (int height : {1, 2, 3, 6, 7}) {
        SCOPED_TRACE(height);
        std::vector<uint8_t> src(size_t(stride) * height);
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t((i * 7919 + i / 5) % 251);
        const std::vector<uint8_t> before = src;
        std::vector<uint8_t> expected(size_t(width) * height);
        for (int y = 0; y < height; ++y)
            std::copy_n(src.begin() + ptrdiff_t(y) * stride, width, expected.begin() + ptrdiff_t(y) * width);
        media::MedianDeinterlace(expected.data(), width, width, height);
        std::vector<uint8_t> out(expected.size(), 0xEE);
        media::CopyPlaneMedianDeinterlaced(out.data(), src.data(), stride, width, height);
        EXPECT_EQ(out, expected);
        for (int strip = 1; strip <= 4; ++strip) {
            std::vector<uint8_t> strips(expected.size(), 0xEE);
            for (int first = 0; first < height; first += strip)
                media::CopyPlaneRowsMedianDeinterlaced(strips.data() + ptrdiff_t(first) * width, src.data(), stride,
                                                       width, height, first, std::min(strip, height - first));
            EXPECT_EQ(strips, expected) << "strips of " << strip;
        }
        EXPECT_EQ(src, before);
    }
}

}  // namespace
