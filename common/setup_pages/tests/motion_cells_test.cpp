// The motion cells in the layouts the pages use: which stored bytes a cell
// is, its byte order, what Select All reaches, and what stays untouched.
#include "common/setup_pages/motion_cells.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using setup_pages::CMotionCells;
using setup_pages::kMotionAreaBytes;
using setup_pages::MotionCellRange;
using setup_pages::MotionLayout;

// 28 of 30 stored cells a row shown, 16-bit big-endian; Select All reaches
// the hidden two as well.
constexpr MotionLayout kThirtyCellRows{28, 24, 12, 12, 336, 288, 30, 1, 2, true, true};
// 44 one-byte cells a row, 15 rows of 7 x 18 pixels.
constexpr MotionLayout kByteCells{44, 15, 7, 18, 308, 270, 44, 0, 1, true, true};
// 29 of 30 shown; Select All reaches the shown cells only.
constexpr MotionLayout kShownOnly{29, 24, 12, 12, 348, 288, 30, 1, 2, true, false};
// A stored grid of 22 x 18 cells of 15 x 15 pixels, little-endian.
constexpr MotionLayout kStoredGrid{22, 18, 15, 15, 330, 270, 22, 0, 2, false, false};

int CountMarked(const CMotionCells& cells, int camera) {
    // Every stored 2-byte or 1-byte cell, shown or not.
    const MotionLayout& g = cells.Layout();
    int marked = 0;
    for (size_t at = 0; at + g.cellBytes <= kMotionAreaBytes; at += g.cellBytes) {
        const uint16_t mask = g.cellBytes == 1 ? cells.Data()[at]
                              : g.bigEndian    ? uint16_t(cells.Data()[at] << 8 | cells.Data()[at + 1])
                                               : uint16_t(cells.Data()[at + 1] << 8 | cells.Data()[at]);
        marked += (mask >> camera) & 1;
    }
    return marked;
}

TEST(MotionLayout, FitsOnlyWhenTheGridLiesInTheAreaAndTheBytes) {
    for (const MotionLayout& g : {kThirtyCellRows, kByteCells, kShownOnly, kStoredGrid}) EXPECT_TRUE(g.Fits());
    EXPECT_EQ(kThirtyCellRows.BytesUsed(), 1440u);
    EXPECT_EQ(kByteCells.BytesUsed(), 660u);
    struct Case {
        const char* what;
        MotionLayout g;
    } cases[] = {
        {"no columns", {0, 15, 15, 18, 330, 270, 22, 0, 2, false, false}},
        {"no rows", {22, 0, 15, 18, 330, 270, 22, 0, 2, false, false}},
        {"cells of no width", {400, 15, 0, 18, 330, 270, 400, 0, 2, false, false}},
        {"wider than the area", {23, 15, 15, 18, 330, 270, 23, 0, 2, false, false}},
        {"more cells than 1,440 bytes hold", {30, 25, 11, 10, 330, 270, 30, 0, 2, false, false}},
        {"shown cells past the stored row", {30, 24, 11, 11, 330, 270, 30, 1, 2, false, false}},
        {"three-byte cells", {22, 15, 15, 18, 330, 270, 22, 0, 3, false, false}},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.g.Fits()) << c.what;
    CMotionCells cells;
    ASSERT_TRUE(cells.SetLayout(kStoredGrid));
    EXPECT_FALSE(cells.SetLayout(cases[3].g));
    EXPECT_EQ(cells.Layout().columns, 22);  // the layout in force kept
}

TEST(MotionCells, ACellIsItsStoredBytesInTheLayoutsOrder) {
    struct Case {
        const char* what;
        MotionLayout g;
        int column, row;
        size_t offset;
        std::vector<uint8_t> bytes;  // camera 2's bit
    } cases[] = {
        {"thirty-cell rows, big-endian", kThirtyCellRows, 0, 1, 2 * (30 + 1), {0x00, 0x04}},
        {"the last shown cell", kThirtyCellRows, 27, 23, 2 * (30 * 23 + 28), {0x00, 0x04}},
        {"one-byte cells", kByteCells, 43, 14, 44 * 14 + 43, {0x04}},
        {"little-endian stored grid", kStoredGrid, 3, 2, 2 * (22 * 2 + 3), {0x04, 0x00}},
    };
    for (const Case& c : cases) {
        CMotionCells cells;
        ASSERT_TRUE(cells.SetLayout(c.g));
        EXPECT_EQ(c.g.CellOffset(c.column, c.row), c.offset) << c.what;
        cells.Mark(MotionCellRange{c.column, c.column + 1, c.row, c.row + 1}, 2, true);
        EXPECT_TRUE(cells.Marked(c.column, c.row, 2)) << c.what;
        EXPECT_EQ(CountMarked(cells, 2), 1) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(cells.Data().begin() + static_cast<long>(c.offset),
                                       cells.Data().begin() + static_cast<long>(c.offset + c.bytes.size())),
                  c.bytes)
            << c.what;
    }
}

TEST(MotionCells, MarkingChangesOneCamerasBitInsideTheGridOnly) {
    CMotionCells cells;
    ASSERT_TRUE(cells.SetLayout(kThirtyCellRows));
    CMotionCells::Bytes stored;
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<uint8_t>(i * 7);
    cells.Load(stored.data());
    const uint16_t before = cells.Mask(5, 5);
    // A range reaching past the grid on every side is cut to it.
    cells.Mark(MotionCellRange{-3, 100, -3, 100}, 15, true);
    for (int r = 0; r < 24; ++r)
        for (int k = 0; k < 28; ++k) ASSERT_TRUE(cells.Marked(k, r, 15)) << k << "," << r;
    EXPECT_EQ(cells.Mask(5, 5), before | 0x8000);
    cells.Mark(MotionCellRange{0, 28, 0, 24}, 15, false);
    CMotionCells::Bytes back;
    cells.Store(back.data());
    for (size_t i = 0; i < back.size(); i += 2) {
        const bool shown = (i / 2) % 30 != 0 && (i / 2) % 30 != 29;
        // Bit 15 is the high byte's top bit; the hidden cells keep theirs.
        EXPECT_EQ(back[i], shown ? (stored[i] & 0x7F) : stored[i]) << i;
        EXPECT_EQ(back[i + 1], stored[i + 1]) << i;
    }
    // Cameras the cells have no bit for, and empty or reversed ranges, change nothing.
    cells.Load(stored.data());
    cells.Mark(MotionCellRange{0, 28, 0, 24}, 16, true);
    cells.Mark(MotionCellRange{0, 28, 0, 24}, -1, true);
    cells.Mark(MotionCellRange{5, 5, 0, 24}, 0, true);
    cells.Mark(MotionCellRange{6, 2, 0, 24}, 0, true);
    cells.Store(back.data());
    EXPECT_EQ(back, stored);
}

TEST(MotionCells, SelectAllReachesTheCellsOfTheLayout) {
    struct Case {
        const char* what;
        MotionLayout g;
        int marked;
    } cases[] = {
        {"every stored cell of 24 rows of 30", kThirtyCellRows, 720},
        {"the shown 29 of each row", kShownOnly, 696},
        {"the 15 used rows of 44", kByteCells, 660},
        {"the stored grid", kStoredGrid, 396},
    };
    for (const Case& c : cases) {
        CMotionCells cells;
        ASSERT_TRUE(cells.SetLayout(c.g));
        CMotionCells::Bytes stored;
        stored.fill(0);
        cells.Load(stored.data());
        cells.MarkAll(0, true);
        EXPECT_EQ(CountMarked(cells, 0), c.marked) << c.what;
        EXPECT_EQ(CountMarked(cells, 1), 0) << c.what;
        cells.MarkAll(0, false);
        EXPECT_EQ(CountMarked(cells, 0), 0) << c.what;
    }
    // The bytes after the used rows stay as they were.
    CMotionCells cells;
    ASSERT_TRUE(cells.SetLayout(kByteCells));
    CMotionCells::Bytes stored;
    std::iota(stored.begin(), stored.end(), uint8_t{0});
    cells.Load(stored.data());
    cells.MarkAll(7, true);
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(cells.Data()[i], i < 660 ? (stored[i] | 0x80) : stored[i]) << i;
}

}  // namespace
