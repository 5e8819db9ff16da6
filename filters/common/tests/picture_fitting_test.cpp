/*
 * Checks the helpers that fit a decoded picture to its stream: halving the width, testing the size
 * and deinterlacing the luma. MakePlanes fills a picture from formulas and Describe wraps it in
 * the record the helpers change. Expected samples come from a separate untouched picture, because
 * the helpers may write over their own input. Halving and deinterlacing are therefore run both
 * into a separate buffer and in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "filters/common/picture_fitting.h"

namespace zr_filters {
namespace {

using Bytes = std::vector<uint8_t>;

// A tight planar picture whose every sample tells its plane, row and column.
struct Planes {
    int width, height;
    // Holds Y, U and V one after the other without padding: at 20 x 8 they start at 0, 160 and 200
    // and end at 240. The accessors point into this vector, so resizing it can invalidate pointers
    // taken earlier.
    Bytes data;
    uint8_t* y() { return data.data(); }
    uint8_t* u() { return y() + size_t(width) * height; }
    uint8_t* v() { return u() + size_t(width / 2) * (height / 2); }
    // Values wrap at 256. The column steps 3, 1 and 9 are odd, so two neighbouring samples always
    // have an odd sum and a mean that rounds down would show at every sample.
    static uint8_t Y(int r, int c) { return uint8_t(r * 7 + c * 3); }
    static uint8_t U(int r, int c) { return uint8_t(100 + r * 5 + c); }
    static uint8_t V(int r, int c) { return uint8_t(200 + r + c * 9); }
};

// Width and height must be even, or the half-size chroma planes would not fill the buffer exactly.
Planes MakePlanes(int width, int height) {
    Planes p{width, height, Bytes(size_t(width) * height * 3 / 2)};
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) p.y()[size_t(r) * width + c] = Planes::Y(r, c);
    for (int r = 0; r < height / 2; ++r)
        for (int c = 0; c < width / 2; ++c) {
            p.u()[size_t(r) * (width / 2) + c] = Planes::U(r, c);
            p.v()[size_t(r) * (width / 2) + c] = Planes::V(r, c);
        }
    return p;
}

// The record borrows the planes: it holds good only while `p` lives and its data is not
// reallocated.
tagDecodedPicture Describe(Planes& p) {
    tagDecodedPicture d{};
    d.width = p.width;
    d.height = p.height;
    d.y = p.y();
    d.u = p.u();
    d.v = p.v();
    d.yStride = p.width;
    d.uStride = d.vStride = p.width / 2;
    return d;
}

// The sum is formed as int, so it cannot overflow: 0 and 255 give 256 / 2 = 128.
uint8_t Mean(uint8_t a, uint8_t b) { return uint8_t((a + b + 1) / 2); }

TEST(PictureFitting, HalveRowRoundsUpInGroupsOfSixteen) {
    // The first pairs give (1+2+1)/2 = 2, 3, 128 and (10+13+1)/2 = 12. Twenty bytes hold one whole
    // group of 16, which makes 8 output bytes; the four nines are left over and write nothing.
    const Bytes in = {1, 2, 3, 3, 0, 255, 10, 13, 1, 1, 1, 1, 1, 1, 1, 1, 9, 9, 9, 9};
    Bytes out(12, 0xEE);
    HalveRow(out.data(), 12, in.data(), 20, 20, 1);
    EXPECT_EQ(out, (Bytes{2, 3, 128, 12, 1, 1, 1, 1, 0xEE, 0xEE, 0xEE, 0xEE}));  // 4 bytes beyond the last group
}

// Full-width pictures come out as the 352-pixel stream: every second row
// above 288 lines, averaged pixel pairs, 8 columns (chroma 4) dropped at
// the left of a 720-pixel picture, no more rows than the stream has.
TEST(PictureFitting, ScaleToHalf) {
    const struct {
        int width, height, streamHeight;
        // The expected result: rows written, source rows advanced per output row, and first luma
        // column used. From column 8, 352 pairs end at column 711, so a 720-pixel picture also
        // loses 8 columns at the right. With 480 lines and a 200-line stream, the 240 halved rows
        // are cut to 200.
        int rows, rowStep, from;
    } cases[] = {
        {704, 576, 288, 288, 2, 0},
        {720, 480, 240, 240, 2, 8},
        {704, 288, 288, 288, 1, 0},
        {704, 480, 200, 200, 2, 0},
    };
    for (const auto& c : cases) {
        for (const bool inPlace : {false, true}) {
            Planes p = MakePlanes(c.width, c.height);
            tagDecodedPicture picture = Describe(p);
            Bytes separate(size_t(352) * 288 * 3 / 2);
            // In place, the output starts at the picture's own luma, so the source must be read
            // before it is overwritten.
            uint8_t* buffer = inPlace ? p.y() : separate.data();
            ScaleToHalf(&picture, 352, c.streamHeight, buffer);
            ASSERT_EQ(picture.width, 352);
            ASSERT_EQ(picture.height, c.rows);
            EXPECT_EQ(picture.y, buffer);
            Planes o = MakePlanes(c.width, c.height);  // the original: the buffer may hold the result now
            bool same = true;
            for (int r = 0; r < c.rows && same; ++r)
                for (int k = 0; k < 352 && same; ++k) {
                    // In the 720 x 480 case, output row 1 and column 0 come from source row 2,
                    // columns 8 and 9.
                    const uint8_t* row = o.y() + size_t(r * c.rowStep) * c.width + c.from;
                    same = picture.y[size_t(r) * picture.yStride + k] == Mean(row[2 * k], row[2 * k + 1]);
                }
            for (int r = 0; r < c.rows / 2 && same; ++r)
                for (int k = 0; k < 176 && same; ++k) {
                    // Chroma skips rows by the same step as luma but starts at half the column
                    // offset, 4 instead of 8.
                    const uint8_t* u = o.u() + size_t(r * c.rowStep) * (c.width / 2) + c.from / 2;
                    const uint8_t* v = o.v() + size_t(r * c.rowStep) * (c.width / 2) + c.from / 2;
                    same = picture.u[size_t(r) * picture.uStride + k] == Mean(u[2 * k], u[2 * k + 1]) &&
                           picture.v[size_t(r) * picture.vStride + k] == Mean(v[2 * k], v[2 * k + 1]);
                }
            EXPECT_TRUE(same) << c.width << "x" << c.height << (inPlace ? " in place" : "");
        }
    }
}

TEST(PictureFitting, ScaleToHalfLeavesNarrowPicturesAndWideStreams) {
    for (const auto& [width, streamWidth] : {std::pair{352, 352}, std::pair{360, 352}, std::pair{704, 704}}) {
        Planes p = MakePlanes(width, 240);
        tagDecodedPicture picture = Describe(p);
        const tagDecodedPicture before = picture;
        Bytes buffer(size_t(704) * 576 * 2);
        ScaleToHalf(&picture, streamWidth, 240, buffer.data());
        // The plane pointers and strides are compared as well, so the record must still describe
        // its own planes and not the buffer.
        EXPECT_EQ(std::memcmp(&picture, &before, sizeof picture), 0) << width << " in " << streamWidth;
    }
}

TEST(PictureFitting, SupportedSizes) {
    for (const int w : {352, 704, 720, 640, 1920})
        for (const int h : {240, 288, 480, 576, 1080}) {
            tagDecodedPicture p{};
            p.width = w;
            p.height = h;
            // Of the heights listed here only 1080 is unsupported, which is why one comparison is
            // enough; another height in the list needs this condition looked at again.
            const bool expected = (w == 352 || w == 704 || w == 720) && h != 1080;
            EXPECT_EQ(IsSupportedPictureSize(p), expected) << w << "x" << h;
        }
}

// Odd rows become the median of themselves and their neighbours, over the
// width rounded down to 8, at a stride rounded up to 16; the last odd row
// and the chroma stay.
TEST(PictureFitting, DeinterlaceLuma) {
    for (const bool inPlace : {false, true}) {
        // A width of 20 shows both roundings: 16 columns are filtered, the last 4 are only copied,
        // and the stride becomes 32.
        const int w = 20, h = 8;
        Planes p = MakePlanes(w, h);
        for (int c = 0; c < w; ++c) {
            p.y()[size_t(1) * w + c] = 255;  // a spike between rows 0 and 2
            p.y()[size_t(3) * w + c] = 0;    // a dip
        }
        // Taken after the spike and the dip are set and before the filter runs, so it is the true
        // input even in place.
        const Planes original = p;
        Bytes separate(4096, 0xEE);
        // Eight rows at stride 32 need 256 bytes, more than the 240 of the whole tight picture.
        // The resize has to come before Describe, since it may move the data.
        if (inPlace) p.data.resize(p.data.size() + 1024);  // room behind the planes
        tagDecodedPicture picture = Describe(p);
        uint8_t* buffer = inPlace ? p.data.data() : separate.data();
        DeinterlaceLuma(&picture, buffer, inPlace ? p.data.size() : separate.size());
        EXPECT_EQ(picture.yStride, 32);
        const uint8_t* o = original.data.data();
        auto at = [&](int r, int c) { return picture.y[size_t(r) * picture.yStride + c]; };
        for (int c = 0; c < w; ++c) {
            const bool filtered = c < 16;
            // The median of 255 and two neighbours is the larger neighbour; for the dip to 0 below
            // it is the smaller one.
            EXPECT_EQ(at(1, c), filtered ? std::max(o[c], o[2 * w + c]) : 255) << c;
            EXPECT_EQ(at(3, c), filtered ? std::min(o[2 * w + c], o[4 * w + c]) : 0) << c;
            EXPECT_EQ(at(7, c), o[7 * w + c]) << c;  // the last odd row
            EXPECT_EQ(at(2, c), o[2 * w + c]) << c;
        }
        // One comparison covers both chroma planes, as V follows U directly: 10 x 4 x 2 = 80
        // bytes.
        EXPECT_EQ(std::memcmp(picture.u, o + w * h, size_t(w / 2) * (h / 2) * 2), 0);
    }
}

}  // namespace
}  // namespace zr_filters
