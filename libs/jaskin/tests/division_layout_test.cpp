/*
 * Checks how CDivisionLayout turns a mode, an area and a division command into slot rectangles and
 * a page of visible panes, by direct calls with no window. The slot cases set mode, area and
 * command in that order and then read the rectangles; cases that read only pane numbers can leave
 * the area out. State carries over between the calls of a case: the same command again asks for
 * the next page, and the selected pane decides which page a new division opens on.
 */
#include "libs/jaskin/division_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using jaskin::CDivisionLayout;
using Rect = std::array<int, 4>;

Rect R(const win::RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The result is in pane order, not slot order, so a page that wraps lists its low panes first.
std::vector<int> Visible(const CDivisionLayout& l) {
    std::vector<int> panes;
    for (int i = 0; i < jaskin::kPanes; ++i)
        if (l.IsVisible(i)) panes.push_back(i);
    return panes;
}

std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

// The area starts at (10, 20) in its window, so a window offset that leaked into the slots would
// show: slots count from the area's own corner.
CDivisionLayout Area700x500(int command, int mode = jaskin::kModeNormal) {
    CDivisionLayout l;
    l.SetMode(mode);
    l.SetArea(10, 20, 710, 520);
    l.ApplyDivisionCommand(command);
    return l;
}

TEST(DivisionLayout, SlotsOfA700By500Area) {
    const CDivisionLayout four = Area700x500(jaskin::ID_DIVISION_4);
    // The columns are 350 apart and a slot is 348 wide, which leaves 2 pixels between neighbours:
    // 349 to 351.
    EXPECT_EQ(R(four.m_rcSlots[0]), (Rect{1, 1, 349, 249}));
    EXPECT_EQ(R(four.m_rcSlots[1]), (Rect{351, 1, 699, 249}));
    EXPECT_EQ(R(four.m_rcSlots[2]), (Rect{1, 251, 349, 499}));
    EXPECT_EQ(R(four.m_rcSlots[3]), (Rect{351, 251, 699, 499}));
    // Slots beyond the division's count are zeroed, so nothing of a larger division stays behind.
    EXPECT_EQ(R(four.m_rcSlots[4]), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(R(four.m_rcBounds), (Rect{0, 0, 700, 500}));
    EXPECT_EQ(R(four.m_rcAreaInWindow), (Rect{10, 20, 710, 520}));

    const CDivisionLayout six = Area700x500(jaskin::ID_DIVISION_6);
    // Three columns from 1, 234 and 467, each 231 wide. Slot 0 spans two of them and the gap
    // between: 234 + 231 = 465.
    const Rect expected6[] = {{1, 1, 465, 331},   {467, 1, 698, 165},   {467, 167, 698, 331},
                              {1, 333, 232, 497}, {234, 333, 465, 497}, {467, 333, 698, 497}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(R(six.m_rcSlots[i]), expected6[i]) << "slot " << i;

    const CDivisionLayout one = Area700x500(jaskin::ID_DIVISION_1);
    EXPECT_EQ(R(one.m_rcSlots[0]), (Rect{1, 1, 700, 500}));
}

TEST(DivisionLayout, MultiCellSlotsOfEightAndTen) {
    // 4 x 4 cells of 700 x 500: Wg 701, Hg 501; columns from 1, 176, 351, 526,
    // rows from 1, 126, 251, 376; each cell 173 wide and 123 high.
    const CDivisionLayout eight = Area700x500(jaskin::ID_DIVISION_8);
    EXPECT_EQ(R(eight.m_rcSlots[0]), (Rect{1, 1, 524, 374})) << "cells 0 to 10";
    EXPECT_EQ(R(eight.m_rcSlots[1]), (Rect{526, 1, 699, 124})) << "cell 3";
    EXPECT_EQ(R(eight.m_rcSlots[7]), (Rect{526, 376, 699, 499})) << "cell 15";
    const CDivisionLayout ten = Area700x500(jaskin::ID_DIVISION_10);
    EXPECT_EQ(R(ten.m_rcSlots[0]), (Rect{1, 1, 349, 249})) << "cells 0 to 5";
    EXPECT_EQ(R(ten.m_rcSlots[1]), (Rect{351, 1, 699, 249})) << "cells 2 to 7";
    EXPECT_EQ(R(ten.m_rcSlots[2]), (Rect{1, 251, 174, 374})) << "cell 8";
    EXPECT_EQ(R(ten.m_rcSlots[9]), (Rect{526, 376, 699, 499})) << "cell 15";
}

TEST(DivisionLayout, FullScreenOrigins) {
    // Full screen moves the origin but keeps the size: slot 0 is still 348 x 248, now from (0, 0).
    // The origin differs by division, hence the three cases.
    const CDivisionLayout four = Area700x500(jaskin::ID_DIVISION_4, jaskin::kModeFullScreen);
    EXPECT_EQ(R(four.m_rcSlots[0]), (Rect{0, 0, 348, 248}));
    EXPECT_EQ(four.m_rcBounds.left, -1);
    EXPECT_EQ(four.m_rcBounds.top, -1);
    const CDivisionLayout nine = Area700x500(jaskin::ID_DIVISION_9, jaskin::kModeFullScreen);
    EXPECT_EQ(nine.m_rcSlots[0].left, 0);
    EXPECT_EQ(nine.m_rcSlots[0].top, 1);
    const CDivisionLayout six = Area700x500(jaskin::ID_DIVISION_6, jaskin::kModeFullScreen);
    EXPECT_EQ(six.m_rcSlots[0].left, 2);
    EXPECT_EQ(six.m_rcSlots[0].top, 2);
}

TEST(DivisionLayout, PagingWrapsRoundThe36Panes) {
    CDivisionLayout l;
    EXPECT_EQ(Visible(l), Range(0, 15)) << "page 1 of 16 at first";
    l.NextPage();
    EXPECT_EQ(Visible(l), Range(16, 31));
    l.NextPage();
    // Page 3 starts at pane 32 and has 16 slots: four take 32 to 35 and the other twelve go on
    // from pane 0.
    std::vector<int> page3 = Range(0, 11);
    for (int i = 32; i < 36; ++i) page3.push_back(i);
    EXPECT_EQ(Visible(l), page3) << "panes 32..35 and 0..11";
    l.NextPage();
    EXPECT_EQ(l.m_nPage, 1);

    CDivisionLayout ten = Area700x500(jaskin::ID_DIVISION_10);
    const int starts[] = {0, 10, 20, 30};
    for (int page = 1; page <= 4; ++page) {
        EXPECT_EQ(ten.m_nPage, page);
        EXPECT_EQ(ten.m_nStart, starts[page - 1]);
        if (page < 4) ten.ApplyDivisionCommand(jaskin::ID_DIVISION_10);  // the same button pages
    }
    std::vector<int> page4 = Range(0, 3);
    for (int i = 30; i < 36; ++i) page4.push_back(i);
    EXPECT_EQ(Visible(ten), page4);
    EXPECT_EQ(ten.SlotOfPane(30), 0);
    // Pane 3 comes after the wrap: 3 + 36 - 30 = slot 9.
    EXPECT_EQ(ten.SlotOfPane(3), 9);
}

TEST(DivisionLayout, ThirtySixNeverPages) {
    CDivisionLayout l = Area700x500(jaskin::ID_DIVISION_36);
    EXPECT_EQ(Visible(l), Range(0, 35));
    // The repeated command is still reported as NextPage; it is NextPage() that refuses, because
    // one page already holds all 36 panes.
    EXPECT_EQ(l.ApplyDivisionCommand(jaskin::ID_DIVISION_36), CDivisionLayout::Change::NextPage);
    EXPECT_FALSE(l.NextPage());
    EXPECT_EQ(l.m_nPage, 1);
    EXPECT_EQ(Visible(l), Range(0, 35));
}

TEST(DivisionLayout, ANewDivisionOpensThePageOfTheSelectedPane) {
    CDivisionLayout l;
    l.SetArea(0, 0, 700, 500);
    l.NextPage();
    l.Select(20);
    EXPECT_EQ(l.m_nSelectedChannel, 20);
    EXPECT_EQ(l.ApplyDivisionCommand(jaskin::ID_DIVISION_9), CDivisionLayout::Change::NewDivision);
    // Pane 20 lies on page 20 / 9 + 1 = 3, whose first pane is 18.
    EXPECT_EQ(l.m_nPage, 3);
    EXPECT_EQ(Visible(l), Range(18, 26));
    EXPECT_EQ(l.m_nLastDivision, 9);
    EXPECT_EQ(l.ApplyDivisionCommand(9999), CDivisionLayout::Change::NewDivision) << "unknown: the default 16";
    EXPECT_EQ(l.m_nDivision, 16);
    // The division is 16 already, but the command before was 9999, so this is neither a new
    // division nor a request for the next page.
    EXPECT_EQ(l.ApplyDivisionCommand(jaskin::ID_DIVISION_16), CDivisionLayout::Change::Unchanged);
}

TEST(DivisionLayout, SingleViewToggle) {
    CDivisionLayout l;
    l.SetArea(0, 0, 700, 500);
    l.Select(5);
    l.ToggleSingleView(16);
    EXPECT_EQ(l.m_nDivision, 1);
    EXPECT_EQ(l.m_nCommand, jaskin::ID_DIVISION_1);
    EXPECT_EQ(Visible(l), std::vector<int>{5});
    // The argument counts on the way back: single view gives way to division 6, on the page that
    // holds pane 5.
    l.ToggleSingleView(6);
    EXPECT_EQ(l.m_nDivision, 6);
    EXPECT_EQ(l.m_nCommand, jaskin::ID_DIVISION_6);
    EXPECT_EQ(Visible(l), Range(0, 5));
}

TEST(DivisionLayout, DrawablePanes) {
    CDivisionLayout l;
    // With the second argument false, neither a picture nor enabled drawing is needed, just a pane
    // on the page.
    EXPECT_TRUE(l.IsDrawable(3, false, false));
    EXPECT_FALSE(l.IsDrawable(20, false, false)) << "not on the page";
    EXPECT_FALSE(l.IsDrawable(-1, false, false));
    EXPECT_FALSE(l.IsDrawable(36, false, false));
    l.m_bHasPicture[3] = 1;
    l.SetPaneState(3, TILE_STATE_VIDEO);
    EXPECT_FALSE(l.IsDrawable(3, true, false)) << "drawing not enabled";
    l.EnableDrawing(true);
    EXPECT_TRUE(l.IsDrawable(3, true, false));
    l.SetPaneState(3, TILE_STATE_CAMERA_OFF);
    EXPECT_FALSE(l.IsDrawable(3, true, false));
    EXPECT_TRUE(l.IsDrawable(3, true, true)) << "a playback picture";
    l.ClearPictureMarks();
    EXPECT_FALSE(l.IsDrawable(3, true, true));
    l.SetPaneState(-1, 3);
    l.SetPaneState(36, 3);
}

}  // namespace
