/*
 * Checks how FitPicture places a picture in its tile and rewrites a zoom rectangle, using a table
 * of answers worked out by hand. Each row holds the input with the expected drawn rectangle, flags
 * and zoom, and one loop compares them all. A separate test covers a tile so narrow that the
 * letter-box band has no rows. The tests share no changing state, so rows can be added or
 * reordered freely.
 */
#include "libs/umbrik/letterbox.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using win::RECT;

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// An absent zoom is passed to FitPicture as null, and zoomAfter is then not compared. The drawn
// rectangle is compared even when nothing is true, so those rows expect the whole tile. In "zoom
// from the top bar", picture rows 75 to 769 become tile rows 40 to 410; 50 of these 370 rows are
// bar, so drawing starts at 50 x 576 / 370 = 77.
struct Case {
    const char* what;
    RECT tile;
    int width, height;
    std::optional<RECT> zoom;
    RECT drawn;
    bool letterBoxed;
    bool nothing;
    RECT zoomAfter;
};

// Worked out by hand: band P = tile width x height / width, top (tile height - P) / 2;
// for 1920 x 1080 in 704 x 576, P 396 from row 90, J 1.875, M 576 / 396.
const Case kCases[] = {
    {"1920 x 1080 in 704 x 576", {0, 0, 704, 576}, 1920, 1080, {}, {0, 90, 704, 486}, true, false, {}},
    {"1920 x 1072 alike", {0, 0, 704, 576}, 1920, 1072, {}, {0, 91, 704, 484}, true, false, {}},
    {"1280 x 720 in a tile lower down", {100, 200, 452, 488}, 1280, 720, {}, {100, 245, 452, 443}, true, false, {}},
    {"band no higher than the tile", {0, 0, 704, 300}, 1920, 1080, {}, {0, 0, 704, 300}, true, false, {}},
    {"1600 x 1200 fills the tile", {0, 0, 704, 576}, 1600, 1200, {}, {0, 0, 704, 576}, false, false, {}},
    {"704 x 480 fills the tile",
     {0, 0, 352, 240},
     704,
     480,
     RECT{1, 2, 3, 4},
     {0, 0, 352, 240},
     false,
     false,
     {1, 2, 3, 4}},
    {"zoom in the top bar",
     {0, 0, 704, 576},
     1920,
     1080,
     RECT{0, 0, 100, 100},
     {0, 0, 704, 576},
     true,
     true,
     {0, 0, 100, 0}},
    {"zoom in the bottom bar",
     {0, 0, 704, 576},
     1920,
     1080,
     RECT{0, 950, 100, 1000},
     {0, 0, 704, 576},
     true,
     true,
     {0, 950, 100, 950}},
    {"zoom inside the band",
     {0, 0, 704, 576},
     1920,
     1080,
     RECT{0, 300, 704, 600},
     {0, 0, 704, 576},
     true,
     false,
     {0, 190, 704, 627}},
    {"zoom from the top bar",
     {0, 0, 704, 576},
     1920,
     1080,
     RECT{0, 75, 704, 769},
     {0, 77, 704, 576},
     true,
     false,
     {0, 0, 704, 872}},
    {"zoom into the bottom bar",
     {0, 0, 704, 576},
     1920,
     1080,
     RECT{0, 750, 704, 1080},
     {0, 0, 704, 281},
     true,
     false,
     {0, 845, 704, 1080}},
    // Lower tiles map the zoom in their own rows, then move down.
    {"zoom inside the band of a lower tile",
     {0, 576, 704, 1152},
     1920,
     1080,
     RECT{0, 300, 704, 600},
     {0, 576, 704, 1152},
     true,
     false,
     {0, 190, 704, 627}},
    {"zoom from the top bar of a lower tile",
     {0, 576, 704, 1152},
     1920,
     1080,
     RECT{0, 75, 704, 769},
     {0, 653, 704, 1152},
     true,
     false,
     {0, 0, 704, 872}},
};

TEST(Letterbox, Table) {
    for (const Case& c : kCases) {
        // A copy, because FitPicture writes the adjusted zoom through the pointer and the table is
        // const.
        RECT zoom = c.zoom.value_or(RECT{});
        const umbrik::PictureFit fit = umbrik::FitPicture(c.tile, c.width, c.height, c.zoom ? &zoom : nullptr);
        EXPECT_TRUE(Same(fit.tile, c.drawn)) << c.what << ": " << fit.tile.left << "," << fit.tile.top << ","
                                             << fit.tile.right << "," << fit.tile.bottom;
        EXPECT_EQ(fit.bLetterBoxed, c.letterBoxed) << c.what;
        EXPECT_EQ(fit.bNothingToDraw, c.nothing) << c.what;
        if (c.zoom) {
            EXPECT_TRUE(Same(zoom, c.zoomAfter))
                << c.what << ": zoom " << zoom.left << "," << zoom.top << "," << zoom.right << "," << zoom.bottom;
        }
    }
}

// The band height is 1 x 1080 / 1920, which truncates to 0. The zoom must come back with equal top
// and bottom, the same empty form that the table expects for a zoom lying in a bar.
TEST(Letterbox, ABandOfNoRowsDrawsNothingWithAZoom) {
    RECT zoom{0, 0, 10, 10};
    const umbrik::PictureFit fit = umbrik::FitPicture(RECT{0, 0, 1, 100}, 1920, 1080, &zoom);
    EXPECT_TRUE(fit.bNothingToDraw);
    EXPECT_EQ(zoom.bottom, zoom.top);
}

}  // namespace
