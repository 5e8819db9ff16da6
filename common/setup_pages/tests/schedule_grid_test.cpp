// The shared schedule grid: the drag's cell arithmetic, the day-copy targets
// and the mode colours.
#include "common/setup_pages/schedule_grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace setup_pages;

struct Point {
    int x, y;
};

TEST(ScheduleDrag, CoversWholeCellsRightAndDownFromThePressedCell) {
    // The expected ranges follow from cells of 20 x 20 pixels starting at x 80 and y 26. In
    // "across rows" the press at (125, 50) is hour 45 / 20 = 2 and row 24 / 20 = 1, and the move
    // to (165, 95) is hour 85 / 20 = 4 and row 69 / 20 = 3. Ranges are written as first row, last
    // row, first hour, last hour, both ends included.
    struct Case {
        const char* name;
        Point press;
        std::vector<Point> moves;
        ScheduleCellRange expected;  // empty: nothing written
    } cases[] = {
        {"click", {85, 30}, {}, {0, -1, 0, -1}},
        {"move inside the pressed cell", {85, 30}, {{90, 31}}, {0, 0, 0, 0}},
        {"two hours of row 0", {81, 30}, {{119, 40}}, {0, 0, 0, 1}},
        {"across rows", {125, 50}, {{165, 95}}, {1, 3, 2, 4}},
        {"pressed over the labels anchors hour 0", {30, 70}, {{95, 80}}, {2, 2, 0, 0}},
        {"left of the press is refused", {125, 50}, {{105, 60}}, {0, -1, 0, -1}},
        {"above the pressed row is refused", {125, 50}, {{160, 40}}, {0, -1, 0, -1}},
        {"a refused move after an accepted one keeps it", {125, 50}, {{150, 60}, {100, 20}}, {1, 1, 2, 3}},
        {"below the grid is refused", {85, 30}, {{150, 26 + 20 * 9 + 1}}, {0, -1, 0, -1}},
        {"on the grid's bottom line", {85, 30}, {{150, 26 + 20 * 9}}, {0, 8, 0, 3}},
        {"right of the grid clamps to hour 23", {545, 30}, {{700, 30}}, {0, 0, 23, 23}},
        {"pressed above the rows starts at row 0", {85, 10}, {{95, 30}}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScheduleDrag drag(9);
        ASSERT_TRUE(drag.Press(c.press.x, c.press.y));
        // The result is not checked here because some cases contain refused moves; what counts is
        // the range left at the end. A click without a move gives an empty range, while one
        // accepted move inside the pressed cell is enough to give that cell.
        for (const Point& p : c.moves) drag.Move(p.x, p.y);
        const ScheduleCellRange got = drag.Release();
        // Release ends the drag whether or not it yields cells, so both states must be clear
        // afterwards.
        EXPECT_FALSE(drag.Pressed());
        EXPECT_FALSE(drag.Dragging());
        // Only emptiness is compared, since the numbers inside an empty range carry no meaning.
        if (c.expected.Empty()) {
            EXPECT_TRUE(got.Empty());
            continue;
        }
        EXPECT_EQ(got.firstRow, c.expected.firstRow);
        EXPECT_EQ(got.lastRow, c.expected.lastRow);
        EXPECT_EQ(got.firstHour, c.expected.firstHour);
        EXPECT_EQ(got.lastHour, c.expected.lastHour);
    }
}

TEST(ScheduleDrag, APressRightOfTheLastHourStartsNothing) {
    // The 24 hours end at x = 80 + 24 * 20 = 560, which is still accepted; 561 is refused, and the
    // moves after a refused press are refused with it.
    CScheduleDrag drag(4);
    EXPECT_FALSE(drag.Press(561, 30));
    EXPECT_FALSE(drag.Move(570, 40));
    EXPECT_TRUE(drag.Release().Empty());
    EXPECT_TRUE(drag.Press(560, 30));  // still on the last column's edge
}

TEST(ScheduleDrag, TheRectangleShownFollowsTheAcceptedMoves) {
    CScheduleDrag drag(4);
    // The rectangle snaps outwards to whole cells: the press is hour 2, row 1, giving 80 + 40 and
    // 26 + 20. The move is hour 4, row 2, whose far edges are 80 + 5 * 20 = 180 and 26 + 3 * 20 =
    // 86.
    drag.Press(130, 50);
    EXPECT_TRUE(drag.Move(161, 67));
    const win::RECT r = drag.Rect();
    EXPECT_EQ(r.left, 120);
    EXPECT_EQ(r.top, 46);
    EXPECT_EQ(r.right, 180);
    EXPECT_EQ(r.bottom, 86);
}

TEST(ScheduleCopy, TargetsOfEachChoice) {
    // Choices 0 to 6 give the single bit of that day. Choice 7 gives bits 1 to 5 and choice 8 bits
    // 0 and 6, so the two groups share no day and together cover all seven.
    const uint32_t expected[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x3E, 0x41};
    for (int to = 0; to <= 8; ++to) EXPECT_EQ(ScheduleCopyTargets(to), expected[to]) << to;
    EXPECT_EQ(ScheduleCopyTargets(-1), 0u);
    EXPECT_EQ(ScheduleCopyTargets(9), 0u);
}

TEST(ScheduleModes, ColoursOfEveryModeAndTheTextCodesOnlyWhereDrawn) {
    // Modes are sums of 2, 4, 8 and 16. A combination mostly splits the bar, as 6 shows the colour
    // of 2 above that of 4, but 12 and 30 have colours of their own. That of 12 is also used as a
    // half, in 14 and 28. Modes containing 16 are drawn only with textModes set.
    struct Case {
        int mode;
        bool textModes;
        bool drawn;
        win::COLORREF upper, lower;
    } cases[] = {
        {0, true, false, 0, 0},
        {2, false, true, win::RGB(164, 166, 46), win::RGB(164, 166, 46)},
        {4, false, true, win::RGB(187, 3, 36), win::RGB(187, 3, 36)},
        {8, false, true, win::RGB(104, 160, 89), win::RGB(104, 160, 89)},
        {12, false, true, win::RGB(255, 188, 21), win::RGB(255, 188, 21)},
        {6, false, true, win::RGB(164, 166, 46), win::RGB(187, 3, 36)},
        {10, false, true, win::RGB(164, 166, 46), win::RGB(104, 160, 89)},
        {14, false, true, win::RGB(164, 166, 46), win::RGB(255, 188, 21)},
        {16, false, false, 0, 0},
        {16, true, true, win::RGB(135, 20, 140), win::RGB(135, 20, 140)},
        {18, true, true, win::RGB(164, 166, 46), win::RGB(135, 20, 140)},
        {28, true, true, win::RGB(255, 188, 21), win::RGB(135, 20, 140)},
        {30, true, true, win::RGB(6, 217, 219), win::RGB(6, 217, 219)},
        {30, false, false, 0, 0},
        {3, true, false, 0, 0},
        {255, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        const ScheduleBar bar = ScheduleModeBar(c.mode, c.textModes);
        EXPECT_EQ(bar.drawn, c.drawn) << c.mode;
        // The colours of a bar that is not drawn are left unchecked.
        if (!c.drawn) continue;
        EXPECT_EQ(bar.upper, c.upper) << c.mode;
        EXPECT_EQ(bar.lower, c.lower) << c.mode;
    }
}

}  // namespace
