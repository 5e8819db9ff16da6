// Selecting and dragging the editor's icons: the Ctrl and Shift rules, a
// press on a handle that only selects, and a group drag kept on the canvas.
#include "libs/hollin/multi_tracker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hollin::CIconTracker;
using hollin::CMultiTracker;
using ui::POINT;
using ui::RECT;

// The canvas size passed to the tracker, which is the limit for each drag.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Icons A, B and C of 40 x 40 in a row.
struct Icons {
    Icons() {
        // Add takes ownership and returns a plain pointer, good as long as the tracker keeps the
        // icon. The null argument leaves these trackers without an icon window.
        a = tracker.Add(std::make_unique<CIconTracker>(nullptr, RECT{10, 10, 50, 50}));
        b = tracker.Add(std::make_unique<CIconTracker>(nullptr, RECT{100, 10, 140, 50}));
        c = tracker.Add(std::make_unique<CIconTracker>(nullptr, RECT{200, 10, 240, 50}));
    }
    // Lists the names in the fixed order A, B, C, whatever the order of selection, so that strings
    // can be compared.
    std::string Selection() const {
        std::string s;
        for (const CIconTracker* t : {a, b, c})
            if (tracker.IsSelected(t)) s += t == a ? 'A' : t == b ? 'B' : 'C';
        return s;
    }
    CMultiTracker tracker;
    CIconTracker* a;
    CIconTracker* b;
    CIconTracker* c;
};

TEST(MultiTracker, PressesSelectByTheCtrlAndShiftRules) {
    struct Case {
        const char* what;
        std::string before;
        POINT at;
        ui::WPARAM keys;
        std::string after;
        // The result of HitAndTrack: true when the press started a drag.
        bool drags;
    };
    // A plain press on an unselected icon replaces the selection, but one inside the selection
    // keeps it so that the group can be dragged. Presses with Ctrl or Shift only change the
    // selection. In the last case x = 52 is 2 past A's right edge of 50, on the handle and not
    // inside the icon.
    const Case cases[] = {
        {"inside B alone", "A", {120, 30}, 0, "B", true},
        {"inside A of the selection keeps it", "AB", {30, 30}, 0, "AB", true},
        {"Ctrl toggles A off", "AB", {30, 30}, ui::MK_CONTROL, "B", false},
        {"Ctrl adds C", "A", {220, 30}, ui::MK_CONTROL, "AC", false},
        {"Shift adds B", "A", {120, 30}, ui::MK_SHIFT, "AB", false},
        {"Shift keeps A", "A", {30, 30}, ui::MK_SHIFT, "A", false},
        {"beside every icon clears", "AB", {300, 200}, 0, "", false},
        {"beside every icon with Ctrl keeps", "AB", {300, 200}, ui::MK_CONTROL, "AB", false},
        {"the side handle of A selects A without a drag", "", {52, 30}, 0, "A", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New icons for each case, as the selection and a started drag would carry over.
        Icons icons;
        for (char name : c.before) icons.tracker.Select(name == 'A' ? icons.a : name == 'B' ? icons.b : icons.c);
        EXPECT_EQ(icons.tracker.HitAndTrack(c.at, c.keys, kWidth, kHeight), c.drags);
        EXPECT_EQ(icons.Selection(), c.after);
    }
}

TEST(MultiTracker, APressOnAHandleSelectsWithoutMoving) {
    Icons icons;
    // B ends at x = 140 and begins at y = 10, so this point is 2 to the right of its corner and 3
    // above it.
    const POINT topRightHandle{142, 7};
    EXPECT_EQ(icons.b->HitTest(topRightHandle), CIconTracker::hitTopRight);
    EXPECT_FALSE(icons.tracker.HitAndTrack(topRightHandle, 0, kWidth, kHeight));
    EXPECT_EQ(icons.Selection(), "B");
    // No drag was started, so the move must have no effect and EndTrack reports false.
    icons.tracker.TrackTo(POINT{300, 200});
    EXPECT_FALSE(icons.tracker.EndTrack());
    EXPECT_EQ(icons.b->GetRect().left, 100);
    EXPECT_FALSE(icons.b->m_bMoved);
}

TEST(MultiTracker, AGroupDragStopsAtTheRightEdge) {
    Icons icons;
    icons.tracker.Select(icons.a);
    icons.tracker.Select(icons.b);
    // The press is inside B, but it drags the whole selection; moves are measured from this point.
    ASSERT_TRUE(icons.tracker.HitAndTrack(POINT{120, 30}, 0, kWidth, kHeight));
    // The pointer goes 780 right and 10 down. The union's right edge may go only from 140 to 400,
    // so both icons move 260 right: A from 10 to 270, which is 400 - 130.
    icons.tracker.TrackTo(POINT{900, 40});
    EXPECT_EQ(icons.tracker.GetTrackRect().right, kWidth);
    ASSERT_TRUE(icons.tracker.EndTrack());
    // The union (10..140) now ends at the edge; both moved alike, 10 down.
    EXPECT_EQ(icons.b->GetRect().right, kWidth);
    EXPECT_EQ(icons.a->GetRect().left, kWidth - 130);
    EXPECT_EQ(icons.a->GetRect().top, 20);
    EXPECT_TRUE(icons.a->m_bMoved && icons.b->m_bMoved);
    EXPECT_EQ(icons.c->GetRect().left, 200);
    EXPECT_FALSE(icons.c->m_bMoved);
}

TEST(MultiTracker, TheDraggedUnionStaysOnTheCanvas) {
    struct Case {
        RECT in;
        RECT out;
    };
    // The rectangle is shifted, never resized. Right and bottom may touch the edge, while left and
    // top stop at 2: -30..10 moves by 32 to 2..42.
    const Case cases[] = {
        {{50, 60, 90, 100}, {50, 60, 90, 100}},      // inside: as it is
        {{380, 60, 420, 100}, {360, 60, 400, 100}},  // past the right edge
        {{50, 280, 90, 320}, {50, 260, 90, 300}},    // past the bottom
        {{-30, 60, 10, 100}, {2, 60, 42, 100}},      // past the left edge
        {{50, -5, 90, 35}, {50, 2, 90, 42}},         // past the top
    };
    for (const Case& c : cases) {
        const RECT r = CMultiTracker::LimitTrackRect(c.in, kWidth, kHeight);
        // Comparing tuples of the four sides needs no comparison operator for RECT.
        EXPECT_EQ(std::tie(r.left, r.top, r.right, r.bottom),
                  std::tie(c.out.left, c.out.top, c.out.right, c.out.bottom))
            << c.in.left << "," << c.in.top;
    }
}

TEST(MultiTracker, RemovingAnIconTakesItOutOfTheSelection) {
    Icons icons;
    icons.tracker.Select(icons.b);
    // Removal must also clear the icon from the selection, or a later drag would still reach for
    // it.
    EXPECT_TRUE(icons.tracker.Remove(icons.b));
    EXPECT_TRUE(icons.tracker.GetSelection().empty());
    EXPECT_EQ(icons.tracker.GetTrackers().size(), 2u);
    // A null pointer matches no icon and is refused.
    EXPECT_FALSE(icons.tracker.Remove(nullptr));
}

}  // namespace
