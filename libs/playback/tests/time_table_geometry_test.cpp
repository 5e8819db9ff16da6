// The time table's arithmetic: spans, first minute, cursor and mouse
// positions, colours, ruler and time scroll bar.
#include "libs/playback/time_table_geometry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace playback;

// Checks the time table's calculations as plain functions, without a window. Levels 5 down to 1
// show 1440, 480, 240, 60 and 15 minutes on a width of 480 pixels. The functions build on one
// another: level and cursor give the first shown minute, and that minute then places cursor,
// mouse, ruler and scroll bar. Expected values are mostly written out as numbers, so a change of
// scale or rounding shows up here before it shows in a picture.
TEST(TimeTableGeometry, CursorXFromTheLevelScale) {
    // A third of a pixel per minute, scaled by 3334 / 10000: 720 * 3334 / 10000 = 240, where 3333
    // would round down to 239.
    EXPECT_EQ(CursorX(5, 720, 0), 240);
    EXPECT_EQ(CursorX(1, 607, 600), 224);
    EXPECT_EQ(CursorX(2, 90, 60), 240);
    EXPECT_EQ(CursorX(4, 479, 0), 479);
    EXPECT_LT(CursorX(1, 599, 600), 0);  // before the shown span: outside the control
    EXPECT_GE(CursorX(1, 615, 600), kTableWidth);
}

// Each expected minute starts the span-long block that holds the cursor. At level 3 the span is
// 240, so 1430 / 240 * 240 = 1200, and the view ends exactly at midnight.
TEST(TimeTableGeometry, FirstMinuteKeepsTheSpanInsideTheDay) {
    struct Case {
        int level, cursor, first;
    } cases[] = {
        {2, 1430, 1380}, {1, 607, 600},  {1, 1439, 1425}, {3, 1430, 1200},
        {4, 1000, 960},  {4, 1439, 960}, {5, 1000, 0},    {3, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstMinuteFor(c.level, c.cursor), c.first) << c.level << " " << c.cursor;
    EXPECT_EQ(SpanOfLevel(2), 60);
    // A level outside 1 to 5 counts as the whole day.
    EXPECT_EQ(SpanOfLevel(0), kDayMinutes);
}

TEST(TimeTableGeometry, EveryPixelColumnHasItsOwnMinute) {
    EXPECT_EQ(MinuteAtX(0, 1440, 0), 0);
    EXPECT_EQ(MinuteAtX(0, 1440, 240), 720);
    // 224 * 15 / 480 = 7 minutes after 600. The division rounds down, so pixel 479 still belongs
    // to minute 614.
    EXPECT_EQ(MinuteAtX(600, 15, 224), 607);
    EXPECT_EQ(MinuteAtX(600, 15, 479), 614);
    EXPECT_EQ(MinuteAtX(600, 15, 900), 614);  // beyond the right edge: the last shown minute
    EXPECT_EQ(MinuteAtX(600, 15, -5), 600);
}

TEST(TimeTableGeometry, CellsAreAtLeastOnePixel) {
    // 480 / 15 gives 32 pixels per cell, so cell 3 runs from 96 up to 128, where cell 4 begins.
    EXPECT_EQ(CellLeft(3, 15), 96);
    EXPECT_EQ(CellRight(3, 15), 128);
    EXPECT_EQ(CellLeft(1, 1440), 0);
    // With 1440 cells, both edges of cell 1 would round down to 0; the right edge is moved to 1 so
    // that something is painted.
    EXPECT_EQ(CellRight(1, 1440), 1);
}

// The order of the test is not the order of the bits: 0x04 wins over 0x02, 0x08 and 0x10, and 0x02
// shows its colour when none of those is set. 0x01 and 0x20 have no colour here.
TEST(TimeTableGeometry, FirstColourBitWins) {
    struct Case {
        uint8_t flags;
        win::COLORREF colour;
    } cases[] = {
        {0x06, win::RGB(187, 3, 36)},
        {0x0A, win::RGB(104, 160, 89)},
        {0x12, win::RGB(135, 20, 140)},
        {0x02, win::RGB(164, 166, 46)},
        {0x20, kCellGrey},
        {0x00, kCellGrey},
        {0x1E, win::RGB(187, 3, 36)},
        {0x01, kCellGrey},
    };
    for (const Case& c : cases) EXPECT_EQ(CellColour(c.flags), c.colour) << int(c.flags);
}

TEST(TimeTableGeometry, RepeatedHourNeedsItsFlagAndAnHourOfTheDay) {
    // The value is 100 plus the hour, so 102 covers minutes 120 to 179 and 125 is inside.
    EXPECT_TRUE(IsRepeatedHour(2 * 60 + 5, 1, 102));
    EXPECT_FALSE(IsRepeatedHour(3 * 60, 1, 102));
    EXPECT_FALSE(IsRepeatedHour(2 * 60, 0, 102));
    EXPECT_FALSE(IsRepeatedHour(0, 1, 100 - 100));  // value outside 100..123
    // 124 would be hour 24, which no day has; 123 is the highest value accepted.
    EXPECT_FALSE(IsRepeatedHour(23 * 60, 1, 124));
    EXPECT_TRUE(IsRepeatedHour(23 * 60, 1, 123));
}

// Writes a tick as x/top with :label if it has one, so "0/8:10:00" is x 0, top 8, label "10:00". A
// smaller top means a taller tick. The hour flag is left out and needs a check of its own.
std::string Describe(const std::vector<RulerTick>& ticks) {
    std::string out;
    for (const RulerTick& t : ticks)
        out += std::to_string(t.x) + "/" + std::to_string(t.top) + (t.label[0] ? std::string(":") + t.label : "") + " ";
    return out;
}

TEST(TimeTableGeometry, RulerPerLevel) {
    // Level 1, 10:00 to 10:15: :00 tall with label, :05 short, :10 middle with label.
    EXPECT_EQ(Describe(RulerTicks(1, 600)), "0/8:10:00 160/16 320/12:10:10 ");
    // Level 2, one hour.
    EXPECT_EQ(Describe(RulerTicks(2, 600)),
              "0/8:10:00 80/16:10:10 160/16:10:20 240/12:10:30 320/16:10:40 400/16:10:50 ");
    // Level 3: ten-minute ticks without labels, the half hour labelled.
    const auto level3 = RulerTicks(3, 0);
    // The first six ticks are one hour, 120 pixels wide at this level.
    EXPECT_EQ(Describe({level3.begin(), level3.begin() + 6}), "0/8:00:00 20/16 40/16 60/12:00:30 80/16 100/16 ");
    // Level 4: hours and half hours only.
    const auto level4 = RulerTicks(4, 0);
    // Eight hours with two ticks each.
    EXPECT_EQ(level4.size(), 16u);
    EXPECT_EQ(Describe({level4.begin(), level4.begin() + 2}), "0/8:00:00 30/16 ");
    // Level 5: one labelled hour tick each 20 pixels, 24 of them.
    const auto level5 = RulerTicks(5, 0);
    // ASSERT, because the lines below reach into the list up to its thirteenth tick.
    ASSERT_EQ(level5.size(), 24u);
    EXPECT_EQ(Describe({level5.begin() + 12, level5.begin() + 13}), "240/16:12 ");
    EXPECT_TRUE(level5[0].hour);
}

// Level 1 scrolls by 15 minutes: 96 positions, 0 to 95, and 615 / 15 = 41. Levels 2 to 4 scroll by
// hours, with the shown hours as the page, so minute 1200 at level 3 is position 20 with a page of
// 4.
TEST(TimeTableGeometry, TimeScrollBarPerLevel) {
    struct Case {
        int level, first, max, page, pos;
    } cases[] = {{1, 615, 95, 1, 41}, {2, 1380, 23, 1, 23}, {3, 1200, 23, 4, 20}, {4, 480, 23, 8, 8}};
    for (const Case& c : cases) {
        const ScrollSetup s = TimeScrollSetup(c.level, c.first);
        EXPECT_FALSE(s.keep);
        EXPECT_EQ(s.min, 0);
        EXPECT_EQ(s.max, c.max);
        EXPECT_EQ(s.page, c.page);
        EXPECT_EQ(s.pos, c.pos);
        // The way back must give the same first minute, or the view would jump when the bar is
        // used.
        EXPECT_EQ(FirstMinuteFromScroll(c.level, c.pos), c.first);
    }
    EXPECT_TRUE(TimeScrollSetup(5, 0).keep);
    // Position 23 would be minute 1380, but four hours have to fit, so the start is held at 1440 -
    // 240.
    EXPECT_EQ(FirstMinuteFromScroll(3, 23), 1200);  // never past the end of the day
}

}  // namespace
