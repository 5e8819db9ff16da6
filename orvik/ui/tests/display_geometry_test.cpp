/*
 * Checks the display arithmetic on fixed numbers, without a window: where a picture lies in its
 * tile, which code a resolution gets, and how large the grid is for a model and its flags.
 */
#include "orvik/ui/display_geometry.h"

#include <gtest/gtest.h>

namespace {

using namespace orvik;

TEST(DisplayGeometry, WidePicturesAreLetterboxedOthersFill) {
    const win::RECT wide = CalcPictureRect(0, 0, 400, 300, 1920, 1080, nullptr);
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(wide.right, 400);
    // At width 400 a 1920x1080 picture needs 400 * 1080 / 1920 = 225 rows. Of the 75 left over,
    // integer division puts 37 above and 38 below.
    EXPECT_EQ(wide.top, (300 - 225) / 2);
    EXPECT_EQ(wide.bottom, (300 - 225) / 2 + 225);
    const win::RECT fill = CalcPictureRect(10, 20, 400, 300, 704, 576, nullptr);
    EXPECT_EQ(fill.left, 10);
    EXPECT_EQ(fill.top, 20);
    EXPECT_EQ(fill.right, 410);
    EXPECT_EQ(fill.bottom, 320);
}

TEST(DisplayGeometry, ZoomInsideABlackBarIsEmptied) {
    win::RECT zoom{0, 0, 100, 50};  // rows 0..13 of a 300-row tile: inside the top bar
    CalcPictureRect(0, 0, 400, 300, 1920, 1080, &zoom);
    EXPECT_EQ(zoom.bottom, zoom.top);
}

TEST(DisplayGeometry, ResolutionCodes) {
    EXPECT_EQ(ResolutionCode(704, 480), 17u);
    EXPECT_EQ(ResolutionCode(704, 576), 18u);
    EXPECT_EQ(ResolutionCode(1920, 1072), 32769u);
    EXPECT_EQ(ResolutionCode(100, 100), 262145u);
    // Sizes that are too wide or have no width give 0 instead of a code.
    EXPECT_EQ(ResolutionCode(2594, 100), 0u);
    EXPECT_EQ(ResolutionCode(0, 100), 0u);
}

TEST(DisplayGeometry, SmartGridFollowsTheModel) {
    struct Case {
        uint32_t model, flags;
        int columns, rows;
    };
    // Flag value 2 adds a row for model 5 but changes nothing for model 3.
    for (const Case c :
         {Case{3, 0, 12, 8}, Case{3, 2, 12, 8}, Case{5, 2, 11, 9}, Case{5, 1, 11, 8}, Case{0, 0, 11, 8}}) {
        int columns = 0, rows = 0;
        SmartGridSize(c.model, c.flags, &columns, &rows);
        EXPECT_EQ(columns, c.columns) << c.model << "/" << c.flags;
        EXPECT_EQ(rows, c.rows) << c.model << "/" << c.flags;
    }
}

}  // namespace
