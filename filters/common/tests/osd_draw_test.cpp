#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "filters/common/osd_draw.h"
#include "testing/support/scoped_env.h"

namespace zr_filters {
namespace {

TEST(OsdDraw, TextHeights) {
    const struct {
        int height, strip, time;
    } cases[] = {{240, 16, 15}, {288, 16, 18}, {480, 20, 24}, {576, 26, 24}, {1080, 48, 24}, {1536, 64, 24},
                 {100, 16, 13}, {2000, 64, 24}};
    for (const auto& c : cases) {
        EXPECT_EQ(OsdTextHeight(c.height), c.strip) << c.height;
        EXPECT_EQ(OsdTimeHeight(c.height), c.time) << c.height;
    }
}

// A mid-grey picture with its own planes, as a decoder hands it out.
struct GreyPicture {
    int width, height;
    std::vector<uint8_t> y, u, v;
    GreyPicture(int w, int h) : width(w), height(h), y(size_t(w + 32) * h, 120), u(size_t(w / 2 + 16) * h / 2, 100),
                                v(size_t(w / 2 + 16) * h / 2, 140) {}
    tagDecodedPicture Record() {
        tagDecodedPicture p{};
        p.width = width;
        p.height = height;
        p.y = y.data();
        p.u = u.data();
        p.v = v.data();
        p.yStride = width + 32;
        p.uStride = p.vStride = width / 2 + 16;
        return p;
    }
};

int BrightRows(const tagDecodedPicture& p, int from, int to) {
    int rows = 0;
    for (int r = from; r < to; ++r) {
        bool bright = false;
        for (int x = 0; x < p.width; ++x) bright = bright || p.y[size_t(r) * p.yStride + x] > 200;
        rows += bright;
    }
    return rows;
}

TEST(OsdDraw, TwoStripsOverThePicture) {
    testutil::ScopedTz tz("UTC");
    COsdDrawer drawer;
    ASSERT_TRUE(drawer.IsReady());
    std::vector<uint8_t> work(kOsdWorkBytes);
    tagOsdTextState state;
    state.osdOn = true;
    state.time = 1700000000;
    std::strcpy(state.titleUtf8, "Gate 4");
    for (const int height : {288, 576}) {
        GreyPicture grey(704, height);
        tagDecodedPicture p = grey.Record();
        ASSERT_TRUE(drawer.DrawTwoStrips(&p, state, work.data(), work.size())) << height;
        EXPECT_EQ(p.y, work.data() + kOsdStripBytes);
        EXPECT_EQ(p.yStride, 704);
        EXPECT_EQ(p.uStride, 352);
        const int c = OsdTextHeight(height);
        EXPECT_GT(BrightRows(p, 0, c + 4), c / 2) << height;
        EXPECT_GT(BrightRows(p, height - c - 2, height), c / 2) << height;
        // Between the strips, and on the background of the strips, the picture stays.
        EXPECT_EQ(BrightRows(p, c + 4, height - c - 2), 0) << height;
        for (int r = c + 4; r < height - c - 2; r += 7) EXPECT_EQ(p.y[size_t(r) * 704 + 300], 120);
        EXPECT_EQ(p.y[size_t(1) * 704 + 690], 120);      // right of the title
        EXPECT_EQ(p.u[size_t(1) * 352 + 345], 100);      // chroma too
        EXPECT_EQ(p.y[size_t(height - 1) * 704 + 2], 120);  // left of the centred time
    }
    // Too few rows for two strips: nothing drawn, the record unchanged.
    GreyPicture tiny(64, 32);
    tagDecodedPicture t = tiny.Record();
    EXPECT_FALSE(drawer.DrawTwoStrips(&t, state, work.data(), work.size()));
    EXPECT_EQ(t.y, tiny.y.data());
}

TEST(OsdDraw, UnconvertibleTitleIsEmpty) {
    COsdDrawer drawer;
    ASSERT_TRUE(drawer.IsReady());
    std::vector<uint8_t> work(kOsdWorkBytes);
    tagOsdTextState state;
    state.osdOn = true;
    std::strcpy(state.titleUtf8, "\xC3\x28 broken");
    GreyPicture grey(352, 240);
    tagDecodedPicture p = grey.Record();
    ASSERT_TRUE(drawer.DrawTwoStrips(&p, state, work.data(), work.size()));
    EXPECT_EQ(BrightRows(p, 0, OsdTextHeight(240) + 4), 0);
}

TEST(OsdDraw, FullPictureTimeAtTheBottom) {
    COsdDrawer drawer;
    ASSERT_TRUE(drawer.IsReady());
    GreyPicture grey(352, 240);
    std::vector<uint8_t> work(size_t(352) * 240 * 9 / 2);
    tagDecodedPicture p = grey.Record();
    ASSERT_TRUE(drawer.DrawFullPicture(&p, "2023.11.14 22:13:20", work.data(), work.size()));
    const int a = OsdTimeHeight(240);
    EXPECT_GT(BrightRows(p, 240 - a - 2, 240), a / 2);
    EXPECT_EQ(BrightRows(p, 0, 240 - a - 4), 0);
    EXPECT_FALSE(drawer.DrawFullPicture(&p, "x", work.data(), work.size() - 1));
}

}  // namespace
}  // namespace zr_filters
