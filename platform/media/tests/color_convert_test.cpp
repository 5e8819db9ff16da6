/*
 * Checks the conversions between planar 4:2:0 pictures and packed YUV or BGR pixels. Each test
 * fills an I420 picture or a packed buffer with known values, converts it, and compares the result
 * with a rule written out in the test, with xvidcore's output or with another conversion of the
 * same picture. Several tests give the output padded rows filled with a guard byte, so that a
 * write outside the picture is seen as well. Most run over several formats and both row orders,
 * and the trace or message names the failing combination.
 */
#include "platform/media/color_convert.h"

#include <gtest/gtest.h>
#include <xvid.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using media::PackedFormat;

// One buffer with the Y, U and V planes back to back, w * h * 3 / 2 bytes in all, which needs even
// sizes. planes() returns pointers into data, so the object must outlive them.
struct I420 {
    I420(int w, int h) : width(w), height(h), data(size_t(w) * h * 3 / 2) {}
    media::PlanarPicture planes() { return media::I420Planes(data.data(), width, height); }
    int width, height;
    std::vector<uint8_t> data;
};

// Luma stays within 16..235 and chroma within 40..219. U changes only along a row and V only down
// the rows, so swapped chroma planes or a wrong chroma row show up.
I420 Gradient(int w, int h) {
    I420 p(w, h);
    auto pl = p.planes();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pl.y[y * w + x] = uint8_t(16 + (x * 3 + y * 5) % 220);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            pl.u[y * (w / 2) + x] = uint8_t(40 + (x * 7) % 180);
            pl.v[y * (w / 2) + x] = uint8_t(40 + (y * 11) % 180);
        }
    return p;
}

TEST(ColorConvert, PackedYuvCarriesTheSamplesAndRoundTrips) {
    const int w = 64, h = 32;
    I420 src = Gradient(w, h);
    for (PackedFormat f : {PackedFormat::YUY2, PackedFormat::UYVY}) {
        for (bool flip : {false, true}) {
            SCOPED_TRACE(std::to_string(int(f)) + (flip ? " flipped" : ""));
            std::vector<uint8_t> packed(size_t(w) * h * 2);
            ASSERT_TRUE(media::ConvertFromPlanar(src.planes(), packed.data(), w * 2, f, w, h, flip));
            // YUY2 stores Y U Y V and UYVY stores U Y V Y, so the first luma and the first U trade
            // places.
            const int yAt = f == PackedFormat::YUY2 ? 0 : 1, uAt = f == PackedFormat::YUY2 ? 1 : 0;
            for (int y = 0; y < h; ++y) {
                const int row = flip ? h - 1 - y : y;
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(packed[size_t(row) * w * 2 + x * 2 + yAt], src.data[size_t(y) * w + x]) << x << "," << y;
                // Two picture rows share a chroma row, hence y / 2. This looks at the first pair
                // of each row only; the round trip below covers the rest.
                ASSERT_EQ(packed[size_t(row) * w * 2 + uAt], src.planes().u[(y / 2) * (w / 2)]);
            }
            I420 back(w, h);
            // The same flip both ways cancels out. Nothing is lost on the way back, since both
            // packed rows of a pair carry the same chroma.
            ASSERT_TRUE(media::ConvertToPlanar(packed.data(), w * 2, f, back.planes(), w, h, flip));
            EXPECT_EQ(back.data, src.data);
        }
    }
}

// Packed YUV from xvidcore's planar-to-packed conversion, which the
// conversion's bytes must stay: the picture as one YV12 buffer, written into
// rows with room to spare (xvidcore writes whole blocks of 16 pixels).
std::vector<uint8_t> XvidcorePacked(const I420& src, PackedFormat f, bool flip, int stride) {
    // A static local is set up on the first call only, so the library is initialised once and
    // before any conversion.
    static const bool ready = [] {
        xvid_gbl_init_t init{};
        init.version = XVID_VERSION;
        return xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr) >= 0;
    }();
    // EXPECT and not ASSERT, because the fatal form can only be used in functions that return
    // void.
    EXPECT_TRUE(ready);
    // It reads whole blocks too, so the buffer has room to spare after it.
    const int w = src.width, h = src.height;
    const size_t luma = size_t(w) * h, chroma = luma / 4;
    std::vector<uint8_t> yv12(src.data.size() + 256);
    std::copy_n(src.data.begin(), luma, yv12.begin());
    // I420 has U before V and YV12 has V before U, so the source's last plane is copied first and
    // its middle plane last.
    std::copy_n(src.data.begin() + luma + chroma, chroma, yv12.begin() + luma);
    std::copy_n(src.data.begin() + luma, chroma, yv12.begin() + luma + chroma);
    std::vector<uint8_t> out(size_t(stride) * h + 256);
    xvid_gbl_convert_t conv{};
    conv.version = XVID_VERSION;
    conv.input.csp = XVID_CSP_YV12;
    conv.input.plane[0] = yv12.data();
    conv.input.stride[0] = w;
    // The row order is asked for by a flag added to the output colour space.
    conv.output.csp = (f == PackedFormat::YUY2 ? XVID_CSP_YUY2 : XVID_CSP_UYVY) | (flip ? XVID_CSP_VFLIP : 0);
    conv.output.plane[0] = out.data();
    conv.output.stride[0] = stride;
    conv.width = w;
    conv.height = h;
    EXPECT_GE(xvid_global(nullptr, XVID_GBL_CONVERT, &conv, nullptr), 0);
    return out;
}

// Sizes whose rows are and are not whole vector steps, in both layouts and
// both row orders: every row holds the pixel rule's bytes, and nothing between
// rows or after the last one is written. The rows are also xvidcore's where
// it can be asked: it breaks down on widths of no whole 16-pixel blocks with
// more than two rows.
TEST(ColorConvert, PackedYuvOfAnyEvenSizeIsThePixelRuleAndWritesOnlyItsRows) {
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{2, 2}, Size{6, 4}, Size{14, 6}, Size{16, 2}, Size{18, 8}, Size{30, 10}, Size{34, 6},
                         Size{176, 144}, Size{704, 480}, Size{706, 12}}) {
        I420 src(s.w, s.h);
        // Multiplying by a large odd number scatters the bytes but gives the same ones on each
        // run. Neighbouring samples mostly differ, so a value from the wrong place is likely to be
        // caught.
        for (size_t i = 0; i < src.data.size(); ++i) src.data[i] = uint8_t((i * 2654435761u) >> 13);
        const media::PlanarPicture pl = src.planes();
        for (PackedFormat f : {PackedFormat::YUY2, PackedFormat::UYVY}) {
            // In a group of 4 bytes YUY2 has Y at 0, U at 1 and V at 3, and UYVY has Y at 1, U at
            // 0 and V at 2.
            const int yAt = f == PackedFormat::YUY2 ? 0 : 1, uAt = 1 - yAt, vAt = uAt + 2;
            for (bool flip : {false, true}) {
                SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " " + std::to_string(int(f)) +
                             (flip ? " flipped" : ""));
                // Each row is followed by 36 spare bytes that must keep the 0xAB they are filled
                // with.
                const int rowBytes = s.w * 2, stride = rowBytes + 36;
                std::vector<uint8_t> out(size_t(stride) * s.h + 64, 0xAB);
                ASSERT_TRUE(media::ConvertFromPlanar(pl, out.data(), stride, f, s.w, s.h, flip));
                const bool xvidcoreCan = s.w % 16 == 0 || s.h == 2;
                // The width is rounded up to blocks of 16 pixels, 32 bytes each, with 64 bytes to
                // spare: a picture 2 wide gets rows of 96 bytes.
                const int xvidStride = ((s.w + 15) / 16) * 32 + 64;
                const std::vector<uint8_t> xvid =
                    xvidcoreCan ? XvidcorePacked(src, f, flip, xvidStride) : std::vector<uint8_t>();
                for (int r = 0; r < s.h; ++r) {
                    // o is the packed row that holds picture row r, counted from the bottom when
                    // flipped.
                    const uint8_t* o = &out[size_t(flip ? s.h - 1 - r : r) * stride];
                    for (int x = 0; x < s.w; ++x) {
                        ASSERT_EQ(o[x * 2 + yAt], pl.y[r * s.w + x]) << "luma " << x << "," << r;
                        // x & ~1 is the first pixel of the pair. Pixel 5 finds its U at byte 4 * 2
                        // + uAt and compares it with sample 2 of the chroma row.
                        ASSERT_EQ(o[(x & ~1) * 2 + uAt], pl.u[(r / 2) * (s.w / 2) + x / 2]) << "U " << x << "," << r;
                        ASSERT_EQ(o[(x & ~1) * 2 + vAt], pl.v[(r / 2) * (s.w / 2) + x / 2]) << "V " << x << "," << r;
                    }
                    if (xvidcoreCan) {
                        // Only the picture's own bytes are compared, since xvidcore may write on
                        // to the end of its block.
                        ASSERT_TRUE(std::equal(o, o + rowBytes, &xvid[size_t(flip ? s.h - 1 - r : r) * xvidStride]))
                            << "row " << r << " differs from xvidcore's";
                    }
                    ASSERT_TRUE(std::all_of(o + rowBytes, o + stride, [](uint8_t b) { return b == 0xAB; }))
                        << "written past row " << r;
                }
                // The 64 bytes after the last row catch a write past the end of the picture.
                EXPECT_TRUE(std::all_of(out.end() - 64, out.end(), [](uint8_t b) { return b == 0xAB; }));
            }
        }
    }
}

// The same picture laid out as packed I420, packed YV12 (V before U) and
// with padded rows converts to the same pixels in every packed format.
TEST(ColorConvert, EveryPlanarLayoutGivesTheSamePixels) {
    const int w = 32, h = 16;
    I420 i420 = Gradient(w, h);
    const media::PlanarPicture src = i420.planes();
    const size_t luma = size_t(w) * h, chroma = luma / 4;
    std::vector<uint8_t> yv12(i420.data.size());
    std::copy_n(src.y, luma, yv12.begin());
    std::copy_n(src.v, chroma, yv12.begin() + luma);
    std::copy_n(src.u, chroma, yv12.begin() + luma + chroma);
    // The members are Y, U and V in that order, so U points at the second chroma plane and V at
    // the first, which lies directly after the luma.
    const media::PlanarPicture yv12Planes{yv12.data(), yv12.data() + luma + chroma, yv12.data() + luma, w, w / 2};
    // Rows take 40 bytes for 32 luma samples and 24 for 16 chroma samples. Code that took the
    // width for the stride would drift by 8 bytes a row.
    const int pad = 8, ps = w + pad, pcs = w / 2 + pad;
    std::vector<uint8_t> padded(size_t(ps) * h + 2 * size_t(pcs) * (h / 2), 0);
    const media::PlanarPicture paddedPlanes{padded.data(), padded.data() + size_t(ps) * h,
                                            padded.data() + size_t(ps) * h + size_t(pcs) * (h / 2), ps, pcs};
    for (int y = 0; y < h; ++y) std::copy_n(src.y + y * w, w, paddedPlanes.y + y * ps);
    for (int y = 0; y < h / 2; ++y) {
        std::copy_n(src.u + y * (w / 2), w / 2, paddedPlanes.u + y * pcs);
        std::copy_n(src.v + y * (w / 2), w / 2, paddedPlanes.v + y * pcs);
    }
    for (PackedFormat f : {PackedFormat::YUY2, PackedFormat::UYVY, PackedFormat::BGR24, PackedFormat::BGR32}) {
        const int bpp = media::BytesPerPixel(f);
        std::vector<uint8_t> expected(size_t(w) * h * bpp), other(expected.size());
        // The packed I420 result is the reference that both other layouts must match.
        ASSERT_TRUE(media::ConvertFromPlanar(src, expected.data(), w * bpp, f, w, h, false));
        for (const media::PlanarPicture& layout : {yv12Planes, paddedPlanes}) {
            ASSERT_TRUE(media::ConvertFromPlanar(layout, other.data(), w * bpp, f, w, h, false));
            EXPECT_EQ(other, expected) << int(f);
        }
    }
}

TEST(ColorConvert, RgbFollowsBt601AndFlips) {
    struct Case {
        uint8_t y, u, v;
        int b, g, r;
    };
    // With chroma at 128 the result is grey: luma 16 is black, 235 is white, and 126 gives (126 -
    // 16) * 255 / 219, about 128.
    const Case cases[] = {
        {16, 128, 128, 0, 0, 0},        {235, 128, 128, 255, 255, 255},
        {126, 128, 128, 128, 128, 128}, {82, 90, 240, 0, 0, 255},  // red
        {41, 240, 110, 255, 0, 0},                                 // blue
    };
    const int w = 16, h = 8;
    for (const auto& c : cases) {
        for (PackedFormat f : {PackedFormat::BGR24, PackedFormat::BGR32}) {
            I420 src(w, h);
            auto pl = src.planes();
            std::fill(pl.y, pl.y + w * h, c.y);
            std::fill(pl.u, pl.u + w * h / 4, c.u);
            std::fill(pl.v, pl.v + w * h / 4, c.v);
            const int bpp = media::BytesPerPixel(f);
            std::vector<uint8_t> rgb(size_t(w) * h * bpp);
            ASSERT_TRUE(media::ConvertFromPlanar(pl, rgb.data(), w * bpp, f, w, h, false));
            // The whole picture has one colour, so the first pixel is enough. The margin of 4
            // leaves room for the converter's rounding.
            EXPECT_NEAR(rgb[0], c.b, 4);
            EXPECT_NEAR(rgb[1], c.g, 4);
            EXPECT_NEAR(rgb[2], c.r, 4);
        }
    }
    // Flip: the first planar row becomes the last packed row.
    I420 src(w, h);
    auto pl = src.planes();
    std::fill(pl.y, pl.y + w * h, 16);
    std::fill(pl.u, pl.u + w * h / 4, 128);
    std::fill(pl.v, pl.v + w * h / 4, 128);
    // Painted over the black fill, so it must come after it. Two luma rows become white, the
    // height of one chroma row.
    std::fill(pl.y, pl.y + 2 * w, 235);
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    ASSERT_TRUE(media::ConvertFromPlanar(pl, rgb.data(), w * 3, PackedFormat::BGR24, w, h, true));
    // Row 0 of the picture is now packed row 7, and the first packed row comes from the black last
    // row.
    EXPECT_GT(rgb[size_t(h - 1) * w * 3], 250);
    EXPECT_LT(rgb[0], 5);
}

// The 32-bit pixels are the 24-bit ones with an opaque fourth byte (what a
// QImage RGB32 picture needs), flipped or not, at a padded stride.
TEST(ColorConvert, ThirtyTwoBitBgrIsTheTwentyFourBitPixelAndAnOpaqueByte) {
    const int w = 48, h = 20;
    I420 src = Gradient(w, h);
    for (bool flip : {false, true}) {
        // The 32-bit buffer starts as zeros, so a fourth byte of 255 must have been written by the
        // conversion. Its rows are 3 pixels longer than the picture.
        std::vector<uint8_t> bgr(size_t(w) * h * 3), bgra(size_t(w + 3) * 4 * h, 0);
        ASSERT_TRUE(media::ConvertFromPlanar(src.planes(), bgr.data(), w * 3, PackedFormat::BGR24, w, h, flip));
        ASSERT_TRUE(media::ConvertFromPlanar(src.planes(), bgra.data(), (w + 3) * 4, PackedFormat::BGR32, w, h, flip));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p3 = &bgr[size_t(y) * w * 3 + size_t(x) * 3];
                const uint8_t* p4 = &bgra[size_t(y) * (w + 3) * 4 + size_t(x) * 4];
                // Compared as vectors of int so that one check covers all four bytes and a failure
                // prints them as numbers.
                ASSERT_EQ((std::vector<int>{p4[0], p4[1], p4[2], p4[3]}), (std::vector<int>{p3[0], p3[1], p3[2], 255}))
                    << x << "," << y << (flip ? " flipped" : "");
            }
    }
}

// libswscale writes rows in blocks of 16 pixels: a picture of another width
// must still get nothing past its rows (padded rows, the buffer's end, the
// rows already written when flipped), and the pixels of the same picture
// inside a wider one.
TEST(ColorConvert, BgrOfAnyEvenWidthWritesOnlyItsRows) {
    constexpr uint8_t kGuard = 0xAB;
    constexpr int h = 6, pad = 40;
    for (const int w : {2, 30, 706, 48}) {
        // Rounds up to whole blocks of 16: 2 becomes 16, 30 becomes 32 and 706 becomes 720, while
        // 48 stays and covers the case without a partial block.
        const int wide = (w + 15) / 16 * 16;
        const I420 big = Gradient(wide, h);
        I420 src(w, h);
        const auto pl = src.planes();
        // planes() is not const, hence the cast; big is only read through these pointers.
        const auto bp = const_cast<I420&>(big).planes();
        // The narrow picture is the left part of the wide one, so both must give the same pixels
        // in the columns they share.
        for (int y = 0; y < h; ++y) std::copy_n(bp.y + y * wide, w, pl.y + y * w);
        for (int y = 0; y < h / 2; ++y) {
            std::copy_n(bp.u + y * (wide / 2), w / 2, pl.u + y * (w / 2));
            std::copy_n(bp.v + y * (wide / 2), w / 2, pl.v + y * (w / 2));
        }
        for (PackedFormat f : {PackedFormat::BGR24, PackedFormat::BGR32})
            for (bool flip : {false, true}) {
                SCOPED_TRACE(std::to_string(w) + " wide, " + std::to_string(int(f)) + (flip ? " flipped" : ""));
                const int bpp = media::BytesPerPixel(f), row = w * bpp, stride = row + pad;
                std::vector<uint8_t> expected(size_t(wide) * bpp * h);
                ASSERT_TRUE(media::ConvertFromPlanar(bp, expected.data(), wide * bpp, f, wide, h, flip));
                std::vector<uint8_t> out(size_t(stride) * h + 64, kGuard);
                ASSERT_TRUE(media::ConvertFromPlanar(pl, out.data(), stride, f, w, h, flip));
                for (int y = 0; y < h; ++y) {
                    const uint8_t* got = out.data() + size_t(y) * stride;
                    // The wide picture's rows have no padding and a stride of their own; only the
                    // first row bytes of each are compared.
                    ASSERT_TRUE(std::equal(got, got + row, expected.data() + size_t(y) * wide * bpp)) << "row " << y;
                    ASSERT_TRUE(std::all_of(got + row, got + stride, [](uint8_t b) { return b == kGuard; }))
                        << "row " << y;
                }
                EXPECT_TRUE(std::all_of(out.end() - 64, out.end(), [](uint8_t b) { return b == kGuard; }));
            }
    }
}

// BGR to planar against the rule written out pixel by pixel (BT.601 studio
// range; each chroma sample the rounded mean of its 2 x 2 block's), for
// widths inside and past a vector's length, flipped and not, at a padded
// stride.
TEST(ColorConvert, BgrToPlanarFollowsThePixelRule) {
    // Whole-number BT.601 with weights in 256ths, where the 128 before the shift rounds to
    // nearest. Pure red (255, 0, 0) gives luma 82, U 90 and V 240, the triple listed as red in
    // RgbFollowsBt601AndFlips.
    const auto luma = [](int r, int g, int b) { return ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16; };
    const auto u = [](int r, int g, int b) { return ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128; };
    const auto v = [](int r, int g, int b) { return ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128; };
    // The seed is fixed and carries on from case to case, so each run tests the same bytes while
    // the cases get different ones.
    uint32_t seed = 7;
    for (PackedFormat f : {PackedFormat::BGR24, PackedFormat::BGR32})
        for (const int w : {2, 30, 64, 706})
            for (bool flip : {false, true}) {
                // The 5 bytes after each row are filled with random values too, so reading them as
                // pixels would change the result.
                const int h = 6, bpp = media::BytesPerPixel(f), stride = w * bpp + 5;
                std::vector<uint8_t> bgr(size_t(stride) * h);
                for (uint8_t& c : bgr) c = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
                I420 out(w, h);
                ASSERT_TRUE(media::ConvertToPlanar(bgr.data(), stride, f, out.planes(), w, h, flip));
                // Finds the packed pixel for a picture position, counting rows from the bottom
                // when flipped, so the checks below need no flip of their own.
                const auto px = [&](int x, int y) {
                    return &bgr[size_t(flip ? h - 1 - y : y) * stride + size_t(x) * bpp];
                };
                const auto pl = out.planes();
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const uint8_t* p = px(x, y);
                        // The bytes lie in the order blue, green, red, so p[2] is the red one.
                        ASSERT_EQ(pl.y[y * w + x], luma(p[2], p[1], p[0])) << w << " " << x << "," << y;
                    }
                for (int y = 0; y < h / 2; ++y)
                    for (int x = 0; x < w / 2; ++x) {
                        int su = 0, sv = 0;
                        for (const uint8_t* p :
                             {px(2 * x, 2 * y), px(2 * x + 1, 2 * y), px(2 * x, 2 * y + 1), px(2 * x + 1, 2 * y + 1)}) {
                            // Each pixel is converted first and the results are averaged.
                            // Averaging the colours first can round to another value.
                            su += u(p[2], p[1], p[0]);
                            sv += v(p[2], p[1], p[0]);
                        }
                        // Adding 2 before the shift rounds the mean: a sum of 402 gives 404 >> 2 =
                        // 101 for a mean of 100.5.
                        ASSERT_EQ(pl.u[y * (w / 2) + x], (su + 2) >> 2) << w << " " << x << "," << y;
                        ASSERT_EQ(pl.v[y * (w / 2) + x], (sv + 2) >> 2) << w << " " << x << "," << y;
                    }
            }
}

// Converting while stretching gives the bytes of converting at the
// picture's size and then stretching by the nearest-pixel rule: each pixel's
// luma from its source pixel, each pair's chroma from the source pair under
// its first pixel; an odd last pixel leaves its pair's second luma alone.
TEST(ColorConvert, StretchedConversionIsConversionThenNearestPixelStretch) {
    struct Size {
        int w, h;
    };
    const int w = 64, h = 40;
    I420 src = Gradient(w, h);
    // Some chroma detail of its own, so that a wrong chroma row or pair shows.
    for (int i = 0; i < w * h / 4; ++i) src.planes().u[i] = uint8_t(30 + (i * 13) % 190);
    for (PackedFormat f : {PackedFormat::YUY2, PackedFormat::UYVY}) {
        std::vector<uint8_t> full(size_t(w) * h * 2);
        // The unstretched conversion is the reference from which each stretched pixel is looked
        // up.
        ASSERT_TRUE(media::ConvertFromPlanar(src.planes(), full.data(), w * 2, f, w, h, false));
        const int yAt = f == PackedFormat::UYVY ? 1 : 0, uAt = 1 - yAt, vAt = uAt + 2;
        for (const Size d : {Size{32, 20}, Size{16, 10}, Size{64, 40}, Size{50, 30}, Size{33, 17}, Size{100, 70},
                             Size{31, 20}, Size{2, 2}}) {
            // Room for whole pairs plus 8 bytes: a width of 33 needs 17 pairs, so 68 + 8 = 76
            // bytes.
            const int stride = ((d.w + 1) / 2) * 4 + 8;
            std::vector<uint8_t> out(size_t(stride) * d.h, 0xAB);
            ASSERT_TRUE(media::ConvertFromPlanarStretched(src.planes(), w, h, out.data(), stride, f, d.w, d.h));
            for (int y = 0; y < d.h; ++y) {
                // Rows are picked by the same rounding down as columns: row 16 of 17 comes from 16
                // * 40 / 17 = 37.
                const uint8_t* row = &full[size_t(y * h / d.h) * w * 2];
                const uint8_t* o = &out[size_t(y) * stride];
                for (int x = 0; x < d.w; ++x) {
                    // For a width of 33, pixel 5 takes its luma from source pixel 5 * 64 / 33 = 9.
                    // Its chroma follows the pair's first pixel, 4 * 64 / 33 = 7, and so comes
                    // from source pair 6 and 7, not from the pair that holds pixel 9.
                    const int sx = x * w / d.w, first = (x & ~1) * w / d.w;
                    const int at = (x & ~1) * 2;
                    // Luma of an odd pixel lies 2 bytes after that of the even one: source pixel 9
                    // is at 16 + 2 + yAt.
                    ASSERT_EQ(o[at + yAt + (x & 1) * 2], row[(sx & ~1) * 2 + yAt + (sx & 1) * 2])
                        << d.w << "x" << d.h << " luma " << x << "," << y;
                    ASSERT_EQ(o[at + uAt], row[(first & ~1) * 2 + uAt]) << d.w << "x" << d.h << " U " << x << "," << y;
                    ASSERT_EQ(o[at + vAt], row[(first & ~1) * 2 + vAt]) << d.w << "x" << d.h << " V " << x << "," << y;
                }
                if (d.w & 1) {
                    // With 33 pixels the last pair starts at byte 64, and the luma at 66 + yAt
                    // belongs to no pixel and must keep its fill.
                    EXPECT_EQ(o[(d.w - 1) * 2 + yAt + 2], 0xAB) << "the odd last pixel's pair partner";
                }
                EXPECT_EQ(o[stride - 1], 0xAB) << "nothing past the row";
            }
        }
    }
    std::vector<uint8_t> out(64);
    // Four pixels need 8 bytes a row, so a stride of 4 is refused. The next two calls have room
    // enough and are refused for a BGR format and for a width of 0.
    EXPECT_FALSE(media::ConvertFromPlanarStretched(src.planes(), w, h, out.data(), 4, PackedFormat::YUY2, 4, 2));
    EXPECT_FALSE(media::ConvertFromPlanarStretched(src.planes(), w, h, out.data(), 8, PackedFormat::BGR24, 2, 2));
    EXPECT_FALSE(media::ConvertFromPlanarStretched(src.planes(), w, h, out.data(), 8, PackedFormat::YUY2, 0, 2));
}

// Each case breaks one argument and keeps the others valid: a zero, odd or negative size, or a
// stride of 31 where 16 pixels need 32 bytes. The buffer holds 16 rows of 64 bytes, so its size is
// not what causes a refusal.
TEST(ColorConvert, BadArgumentsAreRefused) {
    I420 src(16, 16);
    std::vector<uint8_t> out(16 * 16 * 4);
    struct Case {
        int w, h, stride;
    };
    for (const Case c :
         {Case{0, 16, 64}, Case{16, 0, 64}, Case{15, 16, 64}, Case{16, 15, 64}, Case{-16, 16, 64}, Case{16, 16, 31}}) {
        EXPECT_FALSE(media::ConvertFromPlanar(src.planes(), out.data(), c.stride, PackedFormat::YUY2, c.w, c.h, false));
        EXPECT_FALSE(media::ConvertToPlanar(out.data(), c.stride, PackedFormat::YUY2, src.planes(), c.w, c.h, false));
    }
    // Size and stride are valid here, so the refusal comes from the null destination alone.
    EXPECT_FALSE(media::ConvertFromPlanar(src.planes(), nullptr, 64, PackedFormat::YUY2, 16, 16, false));
}

}  // namespace
