#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "filters/common/osd_blend.h"
#include "filters/common/osd_draw.h"
#include "testing/support/scoped_env.h"

namespace zr_filters {
namespace {

TEST(OsdDraw, TextHeights) {
    const struct {
        int height, strip, time;
    } cases[] = {{240, 16, 15},  {288, 16, 18},  {480, 20, 24}, {576, 26, 24},
                 {1080, 48, 24}, {1536, 64, 24}, {100, 16, 13}, {2000, 64, 24}};
    for (const auto& c : cases) {
        EXPECT_EQ(OsdTextHeight(c.height), c.strip) << c.height;
        EXPECT_EQ(OsdTimeHeight(c.height), c.time) << c.height;
    }
}

// A mid-grey picture with its own planes, as a decoder hands it out.
struct GreyPicture {
    int width, height;
    std::vector<uint8_t> y, u, v;
    GreyPicture(int w, int h)
        : width(w),
          height(h),
          y(size_t(w + 32) * h, 120),
          u(size_t(w / 2 + 16) * h / 2, 100),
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

// Draws the two strips over `*p` and completes the copy: `*p` then
// describes the whole drawn picture, as the filters write it out.
bool DrawWhole(COsdDrawer& drawer, tagDecodedPicture* p, const tagOsdTextState& state, std::vector<uint8_t>& work) {
    tagOsdDrawnPicture drawn;
    if (!drawer.DrawTwoStrips(*p, state, work.data(), work.size(), &drawn)) return false;
    *p = drawn.CompleteCopy();
    return true;
}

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
        const int c = OsdTextHeight(height);
        // Drawn, the rows between the strips are still only the decoder's.
        tagOsdDrawnPicture drawn;
        ASSERT_TRUE(drawer.DrawTwoStrips(grey.Record(), state, work.data(), work.size(), &drawn)) << height;
        EXPECT_EQ(drawn.decoded.y, grey.y.data());
        EXPECT_EQ(drawn.copy.y, work.data() + kOsdStripBytes);
        EXPECT_EQ(drawn.betweenTop, c + 4);
        EXPECT_EQ(drawn.betweenRows, height - 2 * c - 6);
        tagDecodedPicture p = grey.Record();
        ASSERT_TRUE(DrawWhole(drawer, &p, state, work)) << height;
        EXPECT_EQ(p.y, work.data() + kOsdStripBytes);
        EXPECT_EQ(p.yStride, 704);
        EXPECT_EQ(p.uStride, 352);
        EXPECT_GT(BrightRows(p, 0, c + 4), c / 2) << height;
        EXPECT_GT(BrightRows(p, height - c - 2, height), c / 2) << height;
        // Between the strips, and on the background of the strips, the picture stays.
        EXPECT_EQ(BrightRows(p, c + 4, height - c - 2), 0) << height;
        for (int r = c + 4; r < height - c - 2; r += 7) EXPECT_EQ(p.y[size_t(r) * 704 + 300], 120);
        EXPECT_EQ(p.y[size_t(1) * 704 + 690], 120);         // right of the title
        EXPECT_EQ(p.u[size_t(1) * 352 + 345], 100);         // chroma too
        EXPECT_EQ(p.y[size_t(height - 1) * 704 + 2], 120);  // left of the centred time
    }
    // Too few rows for two strips: nothing drawn, the record unchanged.
    GreyPicture tiny(64, 32);
    tagDecodedPicture t = tiny.Record();
    EXPECT_FALSE(DrawWhole(drawer, &t, state, work));
    EXPECT_EQ(t.y, tiny.y.data());
}

// The blend against its rule, sample by sample, on layers where black and
// non-black samples mix in every kind of 2 x 2 block, for widths that leave
// every kind of tail behind the vector loops and for rows off the top.
TEST(OsdDraw, BlendFollowsTheRuleAtEveryWidth) {
    std::mt19937 random(7);
    const struct {
        int width, height, top, layerTop, rows;
    } cases[] = {{2, 4, 0, 0, 4}, {34, 6, 2, 0, 4}, {66, 8, 4, 2, 2}, {704, 10, 0, 2, 8}, {130, 12, 6, 0, 6}};
    for (const auto& c : cases) {
        GreyPicture original(c.width, c.height);
        for (auto* plane : {&original.y, &original.u, &original.v})
            for (uint8_t& b : *plane) b = uint8_t(random());
        const int layerRows = c.layerTop + c.rows;
        std::vector<uint8_t> layer(size_t(c.width) * layerRows * 3 / 2);
        // Mostly black luma, so that whole black blocks are common.
        for (size_t i = 0; i < size_t(c.width) * layerRows; ++i) layer[i] = random() % 3 ? 16 : uint8_t(random());
        for (size_t i = size_t(c.width) * layerRows; i < layer.size(); ++i) layer[i] = uint8_t(random());
        const size_t half = size_t(c.width / 2);
        const OsdPlanes layerPlanes{layer.data(), layer.data() + size_t(c.width) * layerRows,
                                    layer.data() + size_t(c.width) * layerRows + half * (layerRows / 2)};
        std::vector<uint8_t> copy(size_t(c.width) * c.height * 3 / 2, 0xEE);
        const OsdPlanes copyPlanes{copy.data(), copy.data() + size_t(c.width) * c.height,
                                   copy.data() + size_t(c.width) * c.height + half * (c.height / 2)};
        const tagDecodedPicture p = original.Record();
        BlendOsdRows(p, copyPlanes, layerPlanes, c.top, c.layerTop, c.rows);

        for (int r = 0; r < c.height; ++r) {
            for (int x = 0; x < c.width; ++x) {
                const uint8_t got = copyPlanes.y[size_t(r) * c.width + x];
                if (r < c.top || r >= c.top + c.rows) {
                    ASSERT_EQ(got, 0xEE) << c.width << " row " << r;  // rows outside stay untouched
                    continue;
                }
                const uint8_t l = layerPlanes.y[size_t(r - c.top + c.layerTop) * c.width + x];
                ASSERT_EQ(got, l == 16 ? p.y[size_t(r) * p.yStride + x] : l) << c.width << " row " << r << " x " << x;
            }
        }
        for (int r = c.top / 2; r < (c.top + c.rows) / 2; ++r) {
            const int lr = r - c.top / 2 + c.layerTop / 2;
            for (size_t x = 0; x < half; ++x) {
                bool black = true;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        black = black && layerPlanes.y[size_t(2 * lr + dy) * c.width + 2 * x + dx] == 16;
                const size_t at = size_t(r) * half + x;
                const size_t l = size_t(lr) * half + x;
                ASSERT_EQ(copyPlanes.u[at], black ? p.u[size_t(r) * p.uStride + x] : layerPlanes.u[l]) << c.width;
                ASSERT_EQ(copyPlanes.v[at], black ? p.v[size_t(r) * p.vStride + x] : layerPlanes.v[l]) << c.width;
            }
        }
    }
}

// A renderer keeps the glyphs it rendered: drawing a line again, after other
// sizes and the other face were drawn, gives the bytes a new renderer gives.
// The lines hold no character twice, so the new renderer's drawing is the
// first rendering of every glyph.
TEST(OsdDraw, GlyphsDrawnAgainMatchAFreshRendering) {
    const struct {
        OsdFace face;
        const char32_t* text;
        OsdAlign align;
    } lines[] = {{OsdFace::TimeRegular, U"2014.35 6:789", OsdAlign::Centre},
                 {OsdFace::TitleBold, U"Gate 4Nord", OsdAlign::LeftMiddle}};
    constexpr int kWidth = 400, kHeight = 40;
    const auto draw = [&](COsdTextRenderer& renderer, const auto& line, int height) {
        std::vector<uint8_t> bgr(size_t(kWidth) * 3 * kHeight, 0);
        const int count = int(std::char_traits<char32_t>::length(line.text));
        EXPECT_TRUE(renderer.DrawLine({bgr.data(), kWidth * 3, kWidth, kHeight}, {3, 2, kWidth - 3, kHeight - 2},
                                      line.text, count, line.face, height, line.align, 255, 255, 255));
        return bgr;
    };
    COsdTextRenderer kept;
    ASSERT_TRUE(kept.IsReady());
    for (const auto& line : lines) draw(kept, line, 26);
    for (int round = 0; round < 2; ++round) {
        for (const auto& line : lines) {
            for (const int height : {20, 26}) {
                COsdTextRenderer fresh;
                const std::vector<uint8_t> expected = draw(fresh, line, height);
                EXPECT_NE(std::count(expected.begin(), expected.end(), 0), std::ptrdiff_t(expected.size()));
                EXPECT_EQ(draw(kept, line, height), expected) << int(line.face) << " " << height << " " << round;
            }
        }
    }
}

// A drawer that keeps what it drew must give, picture after picture, the
// bytes a new drawer gives for the same text: whichever of the title, the
// time and the size changed from the picture before, and after a title that
// does not convert.
TEST(OsdDraw, KeptStripsMatchAFreshDrawing) {
    testutil::ScopedTz tz("UTC");
    const struct {
        int height;
        const char* title;
        uint32_t time;
    } steps[] = {{480, "Gate 4", 1700000000},     {480, "Gate 4", 1700000001}, {480, "Nord 17", 1700000001},
                 {480, "Gate 4", 1700003599},     {480, "Gate 4", 1700003599}, {288, "Gate 4", 1700003599},
                 {288, "", 1700003600},           {480, "", 1700003600},       {480, "Gate 4", 1700000000},
                 {480, "\xC3\x28 x", 1700000000}, {480, "Gate 4", 1700000000}};
    COsdDrawer kept;
    ASSERT_TRUE(kept.IsReady());
    std::vector<uint8_t> keptWork(kOsdWorkBytes), freshWork(kOsdWorkBytes);
    tagOsdTextState state;
    state.osdOn = true;
    int step = 0;
    for (const auto& s : steps) {
        state.time = s.time;
        std::strcpy(state.titleUtf8, s.title);
        GreyPicture grey(704, s.height);
        tagDecodedPicture drawn = grey.Record();
        ASSERT_TRUE(DrawWhole(kept, &drawn, state, keptWork)) << step;
        COsdDrawer fresh;
        tagDecodedPicture expected = grey.Record();
        ASSERT_TRUE(DrawWhole(fresh, &expected, state, freshWork)) << step;
        const size_t bytes = size_t(704) * s.height * 3 / 2;
        EXPECT_TRUE(std::equal(drawn.y, drawn.y + bytes, expected.y)) << "step " << step;
        ++step;
    }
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
    ASSERT_TRUE(DrawWhole(drawer, &p, state, work));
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
