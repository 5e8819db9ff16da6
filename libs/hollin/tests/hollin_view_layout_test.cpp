// The map view's paging, zoom and icon geometry.
#include "libs/hollin/hollin_view_layout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace win {
// Rectangles and points compared and printed in the assertions below.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// The operators stand in the win namespace because argument-dependent lookup, which the gtest
// macros rely on, searches the namespace of the type; in the unnamed namespace below they would
// not be found.
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}
inline std::ostream& operator<<(std::ostream& out, const POINT& p) { return out << "(" << p.x << ", " << p.y << ")"; }
}  // namespace win

namespace {

using namespace hollin;

// Starts from the default state and applies one command, so a test that wants the next page
// repeats the same command on the result.
HollinViewState InDivision(ui::UINT command) {
    HollinViewState s;
    ApplyDivisionCommand(s, command);
    return s;
}

TEST(HollinViewLayout, DivisionButtonsPageThroughTheCanvases) {
    HollinViewState four = InDivision(ID_HOLLIN_DIVISION4);
    std::vector<int> firsts{four.first};
    for (int i = 0; i < 4; ++i) {
        ApplyDivisionCommand(four, ID_HOLLIN_DIVISION4);
        firsts.push_back(four.first);
    }
    // Pages of four over the sixteen canvases; the fifth press has no page left and wraps to 0.
    EXPECT_EQ(firsts, (std::vector<int>{0, 4, 8, 12, 0}));

    HollinViewState nine = InDivision(ID_HOLLIN_DIVISION9);
    EXPECT_EQ(nine.first, 0);
    EXPECT_TRUE(nine.IsShown(8) && !nine.IsShown(9));
    ApplyDivisionCommand(nine, ID_HOLLIN_DIVISION9);
    // The second page of nine starts at 16 - 9 = 7 so that it is full, which shows canvases 7 and
    // 8 on both pages. EndShown is one past the last, 7 + 9 = 16.
    EXPECT_EQ(nine.first, 7);
    EXPECT_TRUE(nine.IsShown(7) && nine.IsShown(15) && !nine.IsShown(6));
    EXPECT_EQ(nine.EndShown(), 16);
    ApplyDivisionCommand(nine, ID_HOLLIN_DIVISION9);
    EXPECT_EQ(nine.first, 0);

    HollinViewState sixteen = InDivision(ID_HOLLIN_DIVISION16);
    // All sixteen are already on one page, so a repeat changes nothing and returns false.
    EXPECT_FALSE(ApplyDivisionCommand(sixteen, ID_HOLLIN_DIVISION16));

    // One division: the selected canvas, then the next, 15 wrapping to 0.
    HollinViewState one = InDivision(ID_HOLLIN_DIVISION16);
    one.selected = 15;
    ApplyDivisionCommand(one, ID_HOLLIN_DIVISION1);
    EXPECT_EQ(one.first, 15);
    ApplyDivisionCommand(one, ID_HOLLIN_DIVISION1);
    EXPECT_EQ(one.first, 0);
    HollinViewState none = InDivision(ID_HOLLIN_DIVISION16);
    // Nothing here sets a selection first, so the single view falls back to canvas 0 and selects
    // it too.
    ApplyDivisionCommand(none, ID_HOLLIN_DIVISION1);
    EXPECT_EQ(none.first, 0);
    EXPECT_EQ(none.selected, 0);
}

TEST(HollinViewLayout, DoubleClickZoomsOneCanvasAndBack) {
    HollinViewState s = InDivision(ID_HOLLIN_DIVISION16);
    EXPECT_FALSE(ToggleCanvasZoom(s, 5, false));  // an empty canvas does not zoom
    ASSERT_TRUE(ToggleCanvasZoom(s, 5, true));
    EXPECT_EQ(s.division, 1);
    EXPECT_EQ(s.first, 5);
    EXPECT_EQ(s.selected, 5);
    EXPECT_EQ(s.command, ID_HOLLIN_DIVISION1);
    // Zooming replaced the command with the one for a single canvas, so the way back depends on
    // the state remembering the earlier division.
    ASSERT_TRUE(ToggleCanvasZoom(s, 5, true));
    EXPECT_EQ(s.division, 16);
    EXPECT_EQ(s.first, 0);
    EXPECT_EQ(s.command, ID_HOLLIN_DIVISION16);
    HollinViewState one = InDivision(ID_HOLLIN_DIVISION1);
    // One division chosen by its button has no earlier division to go back to.
    EXPECT_FALSE(ToggleCanvasZoom(one, 0, true));
}

TEST(HollinViewLayout, CellsFillTheAreaRowByRow) {
    const auto cells = CalculateCanvasCells(ui::RECT{10, 20, 410, 320}, 2, 4);
    // (400 - 6 + 3) / 2 = 198 wide, (300 - 3) / 2 = 148 high.
    EXPECT_EQ(cells[4], (ui::RECT{10, 20, 208, 168}));
    // Cells are indexed by canvas number, not by place on the page: 5 is the second cell, one
    // width and a gap of 3 further on, 10 + 198 + 3 = 211.
    EXPECT_EQ(cells[5], (ui::RECT{211, 20, 409, 168}));
    EXPECT_EQ(cells[6], (ui::RECT{10, 171, 208, 319}));
    // A canvas that is not on the page gets an empty rectangle.
    EXPECT_EQ(cells[3], (ui::RECT{}));
    const auto paged = CalculateCanvasCells(ui::RECT{0, 0, 300, 300}, 3, 7);
    // Three in a row are (300 - 9 + 3) / 3 = 98 wide, so the third column starts at 2 x (98 + 3) =
    // 202.
    EXPECT_EQ(paged[15].left, 202);  // the ninth cell of the page starting at 7
}

TEST(HollinViewLayout, IconsScaleToTheCanvasAndDivision) {
    struct Case {
        int division;
        ui::UINT command;
        ui::RECT expected;
    };
    // The canvas is half the picture, so 100,50 becomes 50,25. The icon side is 40, 30, 20 or 15
    // for 1, 4, 9 or 16 canvases; all but the single view then shrink by 0.96 and drop the
    // fraction: (50 + 20) x 0.96 = 67.2 gives 67.
    const Case cases[] = {
        {4, ID_HOLLIN_DIVISION4, {48, 24, 76, 52}},  // 50,25 + 30, then 0.96
        {1, ID_HOLLIN_DIVISION1, {50, 25, 90, 65}},
        {9, ID_HOLLIN_DIVISION9, {48, 24, 67, 43}},
        {16, ID_HOLLIN_DIVISION16, {48, 24, 62, 38}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceIconOnCanvas(100, 50, 200, 150, 400, 300, c.division, c.command), c.expected) << c.division;
    // A picture of width 0 gives no scale to divide by; the icon goes to the corner at full size.
    EXPECT_EQ(PlaceIconOnCanvas(100, 50, 200, 150, 0, 300, 1, ID_HOLLIN_DIVISION1), (ui::RECT{0, 0, 40, 40}));
}

TEST(HollinViewLayout, ZoomedPositionsAndTheirInverse) {
    // Zoom 2 on a 400-wide picture in a 200-wide canvas, scrolled 20.
    const ui::POINT p = ZoomedIconOrigin(100, 50, 2.0f, 20, 0, 400, 300, 200, 150);
    EXPECT_EQ(p.x, 200 - 20);
    EXPECT_EQ(p.y, 100);
    // The inverse adds the scroll before it divides by the zoom: (180 + 20) / 2 = 100.
    EXPECT_EQ(StoredFromZoomed(p.x, 2.0f, 20, 400, 200), 100);
    EXPECT_EQ(ZoomedIconOrigin(7, 9, 1.0f, 0, 0, 640, 480, 320, 240).x, 7);
}

TEST(HollinViewLayout, EditorDropsStayOffTheEdges) {
    EXPECT_EQ(EditorDropOrigin(390, 100, 400, 300).x, 350);  // 10 px from the right edge
    // The bottom margin is 5, not 10: 300 - 40 - 5 = 255.
    EXPECT_EQ(EditorDropOrigin(100, 295, 400, 300).y, 255);
    EXPECT_EQ(EditorDropOrigin(100, 100, 400, 300), (ui::POINT{100, 100}));
}

}  // namespace
