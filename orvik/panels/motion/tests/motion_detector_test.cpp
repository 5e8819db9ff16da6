/*
 * Checks the motion detector on small synthetic pictures whose sums of differences can be worked
 * out by hand. Most tests hand in one picture as the reference and a second one to compare, then
 * look at the return value and the block codes. Buffers are prefilled with 0xAA, which is no valid
 * code, so an untouched entry can be told from a written one. The pictures are named variables
 * because the detector keeps a pointer to the last one.
 */
#include "orvik/panels/motion/motion_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Lets the unique_ptr release a context through MotionDestroy, also when an ASSERT leaves the test
// early.
struct ContextDeleter {
    void operator()(tagMotionContext* m) const { MotionDestroy(m); }
};
using Context = std::unique_ptr<tagMotionContext, ContextDeleter>;

Context Make(int w, int h) { return Context(MotionCreate(w, h)); }

// A luminance picture exactly as large as its rows, so that a read past it
// shows under AddressSanitizer.
struct Picture {
    // The stride is declared before y because members are initialised in that order and the size
    // of y is computed from it. A rowLength of 0 means rows without padding.
    int w, h, stride;
    std::vector<uint8_t> y;
    Picture(int width, int height, uint8_t value = 100, int rowLength = 0)
        : w(width), h(height), stride(rowLength ? rowLength : width), y(size_t(stride) * height, value) {}
    uint8_t& at(int x, int yy) { return y[size_t(yy) * stride + x]; }
    // Every pixel of block (bx, by) inside the picture moved by `delta`.
    Picture& ChangeBlock(int bx, int by, int delta) {
        // The min calls stop at the picture's edge, so a cut block changes only its real pixels.
        // The sum is stored as a byte and would wrap past 255.
        for (int yy = 8 * by; yy < std::min(h, 8 * by + 8); ++yy)
            for (int x = 8 * bx; x < std::min(w, 8 * bx + 8); ++x) at(x, yy) = uint8_t(at(x, yy) + delta);
        // Returns a reference to the object itself, so a picture initialised from a temporary's
        // ChangeBlock gets its own copy of the pixels.
        return *this;
    }
};

// Only the address of the pixels is handed over, so p has to live until the detector has moved on
// to another picture.
int Detect(tagMotionContext* m, uint8_t* codes, const Picture& p) {
    return MotionDetect(m, codes, p.y.data(), p.stride, p.w, p.h);
}

// Cells are given as row, then column, and become bit 1 << column in word row: {2, 3} sets word 2
// to 0x08.
std::vector<uint32_t> Area(std::initializer_list<std::pair<int, int>> cells) {
    std::vector<uint32_t> mask(kMotionMaskWords, 0);
    for (auto [row, column] : cells) mask[size_t(row)] |= 1u << column;
    return mask;
}

const std::vector<uint32_t> kWholePicture(kMotionMaskWords, 0xFFFFFFFFu);

// In mode 2 with codes a compared picture returns its block count whether anything changed or not,
// so 0 can only mean that it became the reference.
TEST(MotionDetector, FirstPictureOfEachRunOnlyBecomesTheReference) {
    const Picture a(64, 48), b = Picture(64, 48).ChangeBlock(0, 0, 100);
    const Picture wider(72, 48), padded(64, 48, 100, 80);
    std::vector<uint8_t> codes(64, 0xAA);
    const Context m = Make(128, 128);
    MotionSetup(m.get(), 2, 64, kWholePicture.data());

    EXPECT_EQ(Detect(m.get(), codes.data(), a), 0);
    EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](uint8_t c) { return c == 0xAA; }));
    EXPECT_EQ(Detect(m.get(), codes.data(), b), 48);  // compared: 8 x 6 codes

    // A new size, a new row length or a new setup starts again.
    EXPECT_EQ(Detect(m.get(), codes.data(), wider), 0);
    EXPECT_EQ(Detect(m.get(), codes.data(), padded), 0);
    // The same picture again has equal size and row length, so it is compared and gives 48 codes
    // although nothing differs.
    EXPECT_EQ(Detect(m.get(), codes.data(), padded), 48);
    MotionSetup(m.get(), 2, 64, kWholePicture.data());
    // Refilled so that codes left by the earlier comparisons cannot hide a write by the next call.
    std::fill(codes.begin(), codes.end(), 0xAA);
    EXPECT_EQ(Detect(m.get(), codes.data(), a), 0);
    EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](uint8_t c) { return c == 0xAA; }));
}

// Uses the context as created, without MotionSetup. The changed block (7, 7) is the last of the 8
// x 8 blocks, so it also shows that the default area reaches the corner.
TEST(MotionDetector, CreatedContextWatchesTheWholePictureAtThreshold1024) {
    // The detector keeps the last picture by reference: each stays alive.
    const Picture a(64, 64), below = Picture(64, 64).ChangeBlock(7, 7, 15),
                             reaching = Picture(64, 64).ChangeBlock(7, 7, 16);
    // Two contexts, so that both changed pictures are compared with a. In a single one, below
    // would become the reference and reaching would differ from it by only 64 x 1 = 64.
    const Context first = Make(64, 64), second = Make(64, 64);
    EXPECT_EQ(Detect(first.get(), nullptr, a), 0);
    EXPECT_EQ(Detect(first.get(), nullptr, below), 0);  // 64 x 15 = 960
    EXPECT_EQ(Detect(second.get(), nullptr, a), 0);
    EXPECT_EQ(Detect(second.get(), nullptr, reaching), 1);  // 64 x 16 = 1024, in the corner block
}

// One block changes against a flat picture; what each mode reports.
struct ChangeCase {
    // One row of the table. The expected sum is pixels times delta: 64 pixels by 64 give 4,096 and
    // reach that threshold, while 64 by 63 give 4,032 and do not.
    const char* what;
    int mode;
    unsigned threshold;
    std::vector<uint32_t> area;
    int pixels;  // how many pixels of block (2, 1) change
    int delta;   // by how much
    bool useCodes;
    int result;    // the return value
    uint8_t code;  // the code of block (2, 1) (codes only)
};

class MotionChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(MotionChange, ReportsTheBlock) {
    const ChangeCase& c = GetParam();
    const Context m = Make(64, 32);
    MotionSetup(m.get(), c.mode, c.threshold, c.area.data());
    Picture before(64, 32), after(64, 32);
    // Fills the block row by row from its corner at pixel (16, 8): i = 10 lands on (18, 9). At
    // most 64 pixels fit in the block, and 100 + delta must stay within a byte.
    for (int i = 0; i < c.pixels; ++i) after.at(16 + i % 8, 8 + i / 8) = uint8_t(100 + c.delta);
    std::vector<uint8_t> codes(32, 0xAA);
    ASSERT_EQ(Detect(m.get(), codes.data(), before), 0);
    EXPECT_EQ(Detect(m.get(), c.useCodes ? codes.data() : nullptr, after), c.result);
    // Without codes, or in mode 0, the detector writes none and the buffer still holds 0xAA, so
    // there is nothing to compare.
    if (!c.useCodes || c.mode == 0) return;
    // Codes run row after row with 8 blocks to a row, so block (2, 1) is entry 8 + 2 = 10. The
    // other 31 must be zero in every mode.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(codes[size_t(i)], i == 8 + 2 ? c.code : uint8_t{MOTION_CODE_NONE}) << "block " << i;
}

// Block (2, 1) of a 64 x 32 picture (8 x 4 blocks) lies in area cell row 2,
// column 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, MotionChange,
    ::testing::Values(
        ChangeCase{"identical pictures", 0, 64, kWholePicture, 0, 0, true, 0, 0},
        ChangeCase{"identical pictures, codes", 1, 64, kWholePicture, 0, 0, true, 32, MOTION_CODE_NONE},
        ChangeCase{"one pixel by 64 reaches threshold 64", 0, 64, kWholePicture, 1, 64, false, 1, 0},
        ChangeCase{"one pixel by 63 stays below", 0, 64, kWholePicture, 1, 63, false, 0, 0},
        ChangeCase{"average 64 reaches 4096", 1, 4096, kWholePicture, 64, 64, true, 32, MOTION_CODE_INSIDE},
        ChangeCase{"average 63 stays below 4096", 1, 4096, kWholePicture, 64, 63, true, 32, MOTION_CODE_NONE},
        ChangeCase{"inside the marked cell", 0, 64, Area({{2, 3}}), 1, 64, false, 1, 0},
        ChangeCase{"outside the area, mode 0", 0, 64, Area({{0, 0}}), 64, 100, false, 0, 0},
        ChangeCase{"outside the area, mode 1", 1, 64, Area({{0, 0}}), 64, 100, true, 32, MOTION_CODE_NONE},
        ChangeCase{"outside the area, mode 2", 2, 64, Area({{0, 0}}), 64, 100, true, 32, MOTION_CODE_OUTSIDE},
        ChangeCase{"inside the area, mode 2", 2, 64, Area({{2, 3}}), 64, 100, true, 32, MOTION_CODE_INSIDE},
        ChangeCase{"mode 1 without codes answers as mode 0", 1, 64, kWholePicture, 1, 64, false, 1, 0}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so other characters are
        // replaced. They must also stay unique, so two descriptions may not differ in punctuation
        // alone.
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

// 704 x 576: 88 x 72 blocks. With the whole picture changed, the blocks of
// code 3 are exactly those of the marked cell.
TEST(MotionDetector, AreaCellsCoverTheirBlocksOf704x576) {
    // Worked out from the grid's rounding: cell row 3, column 5 starts at block 5 x 88 / 12 = 36
    // and ends before (6 x 88 + 11) / 12 = 44, hence 36 to 43. Columns 1 and 2 both list block 14,
    // which lies on their border.
    const struct {
        int row, column;
        int top, bottom, left, right;  // block rows and columns covered, inclusive
    } cells[] = {
        {0, 0, 0, 8, 0, 7},   {0, 1, 0, 8, 7, 14},    {0, 2, 0, 8, 14, 21},
        {0, 3, 0, 8, 22, 29}, {3, 5, 27, 35, 36, 43}, {7, 11, 63, 71, 80, 87},
    };
    // Each pixel differs by 150, so a block sums to 9,600, far above the threshold of 1,024. The
    // codes then depend on the area alone.
    const Picture before(704, 576, 50), after(704, 576, 200);
    std::vector<uint8_t> codes(88 * 72);
    for (const auto& cell : cells) {
        // Created much larger than the picture, which shows that the mask follows the size of the
        // picture and not that of the context.
        const Context m = Make(2592, 1952);
        MotionSetup(m.get(), 2, 1024, Area({{cell.row, cell.column}}).data());
        ASSERT_EQ(Detect(m.get(), codes.data(), before), 0);
        ASSERT_EQ(Detect(m.get(), codes.data(), after), 88 * 72);
        for (int by = 0; by < 72; ++by)
            for (int bx = 0; bx < 88; ++bx) {
                const bool inside = by >= cell.top && by <= cell.bottom && bx >= cell.left && bx <= cell.right;
                ASSERT_EQ(codes[size_t(by) * 88 + bx], inside ? MOTION_CODE_INSIDE : MOTION_CODE_OUTSIDE)
                    << "cell " << cell.row << "," << cell.column << " block " << bx << "," << by;
            }
    }
}

// Sizes that are not a multiple of 8: the last column and row of blocks see
// only the pixels inside the picture, and nothing past it is read.
TEST(MotionDetector, PartialBlocksCompareOnlyPixelsInsideThePicture) {
    // 13 x 11 makes 2 x 2 blocks, the last of them 5 x 3 pixels; 705 x 577 leaves a single pixel
    // in the last one.
    const struct { int w, h; } sizes[] = {{1, 1}, {13, 11}, {705, 577}, {9, 64}, {64, 9}};
    for (const auto& s : sizes) {
        const Context m = Make(2592, 1952);
        MotionSetup(m.get(), 2, 64, kWholePicture.data());
        const int w8 = (s.w + 7) / 8, h8 = (s.h + 7) / 8;
        std::vector<uint8_t> codes(size_t(w8) * h8, 0xAA);
        Picture before(s.w, s.h), after(s.w, s.h);
        // The difference of 64 equals the threshold, so the last block is reported only if its
        // final pixel is read.
        after.at(s.w - 1, s.h - 1) = 164;  // the last pixel, by 64
        ASSERT_EQ(Detect(m.get(), codes.data(), before), 0);
        ASSERT_EQ(Detect(m.get(), codes.data(), after), w8 * h8);
        for (size_t i = 0; i < codes.size(); ++i)
            EXPECT_EQ(codes[i], i + 1 == codes.size() ? MOTION_CODE_INSIDE : MOTION_CODE_NONE)
                << s.w << " x " << s.h << " block " << i;
        // And in mode 0 against the next picture.
        MotionSetup(m.get(), 0, 64, kWholePicture.data());
        // MotionSetup has dropped the reference, so before only becomes the new one and the next
        // call does the comparing.
        EXPECT_EQ(Detect(m.get(), nullptr, before), 0);
        EXPECT_EQ(Detect(m.get(), nullptr, after), 1) << s.w << " x " << s.h;
    }
}

// A refused picture and an unchanged one both return 0, so the refusals prove nothing by
// themselves. The proof is the last comparison: had a picture of another size been kept, b would
// have become a new reference and returned 0.
TEST(MotionDetector, RefusedPicturesAreNotKept) {
    const Context m = Make(64, 64);
    MotionSetup(m.get(), 0, 64, kWholePicture.data());
    const Picture a(64, 64), b = Picture(64, 64).ChangeBlock(3, 3, 100);
    const Picture tooWide(65, 64), tooHigh(64, 65);
    ASSERT_EQ(Detect(m.get(), nullptr, a), 0);
    EXPECT_EQ(Detect(m.get(), nullptr, tooWide), 0);
    EXPECT_EQ(Detect(m.get(), nullptr, tooHigh), 0);
    EXPECT_EQ(MotionDetect(m.get(), nullptr, a.y.data(), 63, 64, 64), 0);  // rows shorter than the width
    EXPECT_EQ(MotionDetect(m.get(), nullptr, nullptr, 64, 64, 64), 0);
    EXPECT_EQ(MotionDetect(m.get(), nullptr, a.y.data(), 64, 0, 64), 0);
    EXPECT_EQ(Detect(m.get(), nullptr, b), 1);  // still compared with a
    EXPECT_EQ(MotionCreate(0, 10), nullptr);
}

// Row lengths 37 and 21 differ so that mixing them up would show, and the offsets make the
// addresses unaligned. The fixed seed repeats the same bytes on each run.
TEST(MotionDetector, Sad8x8MatchesThePlainSum) {
    std::mt19937 random(7);
    // Just large enough for offset 13: the last byte read from b is 7 x 21 + 7 + 13 = 167, the end
    // of its 168 bytes.
    std::vector<uint8_t> a(8 * 37), b(8 * 21);
    for (auto& v : a) v = uint8_t(random());
    for (auto& v : b) v = uint8_t(random());
    for (int offset : {0, 1, 3, 13}) {
        unsigned expected = 0;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                expected +=
                    unsigned(std::abs(int(a[size_t(r * 37 + c + offset)]) - int(b[size_t(r * 21 + c + offset)])));
        EXPECT_EQ(Sad8x8(a.data() + offset, b.data() + offset, 37, 21), expected);
    }
    const std::vector<uint8_t> black(64, 0), white(64, 255);
    // The largest possible sum, 64 x 255, would show a partial sum that overflowed.
    EXPECT_EQ(Sad8x8(black.data(), white.data(), 8, 8), 16320u);
    EXPECT_EQ(Sad8x8(white.data(), white.data(), 8, 8), 0u);
}

}  // namespace
