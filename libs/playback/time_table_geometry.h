#pragma once
// The arithmetic of the time table: spans of the zoom levels, the first
// minute shown, the cursor's x position, the minute under the mouse, the
// colour of a minute's flag byte, the ruler and the time scroll bar's set-up.
// No widgets: the control paints and the pane scrolls with these.
#include "platform/win/win_types.h"

#include <cstdint>
#include <vector>

namespace playback {

constexpr int kTableWidth = 480;
constexpr int kTableHeight = 40;
constexpr int kDayMinutes = 1440;
constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 5;  // the whole day

// The data row and its two halves for a repeated hour.
constexpr int kRowTop = 23;
constexpr int kRowBottom = 36;  // last row of pixels
constexpr int kSplitTop = 30;   // first row of the lower half
constexpr int kRowLine = 39;
// Mouse presses in the top rows above this one are ignored.
constexpr int kFirstActiveRow = 2;

constexpr win::COLORREF kCellGrey = win::RGB(230, 230, 230);
constexpr win::COLORREF kGridColour = win::RGB(150, 150, 150);
constexpr uint8_t kPatternBit = 0x20;

// Minutes shown at a zoom level (1..5: 15, 60, 240, 480, 1440); a level
// outside that range shows the whole day.
int SpanOfLevel(int level);
// First minute shown for a cursor at `cursor`: levels 1 to 4 round the
// cursor down to a multiple of the span and keep first + span inside the
// day; level 5 starts at 0.
int FirstMinuteFor(int level, int cursor);
// x of the cursor minute relative to the first minute shown (outside 0..479
// when the cursor is not in the shown span).
int CursorX(int level, int cursor, int first);
// The minute under x (clamped to the control), multiplied out before the
// division so that each pixel column has its own minute.
int MinuteAtX(int first, int span, int x);
// Left and right edges of shown minute j; at least one pixel wide.
int CellLeft(int j, int span);
int CellRight(int j, int span);

// Colour of a minute's flag byte: the first of 0x04, 0x10, 0x08, 0x02 that
// is set picks it; none of them is grey.
win::COLORREF CellColour(uint8_t flags);
// Whether minute m lies in the day's repeated hour (stored as hour + 100,
// 100..123; any other value is no repeated hour).
bool IsRepeatedHour(int minute, int32_t hasRepeatHour, int32_t repeatHour);

// One tick of the ruler; `label` is empty for ticks without one.
struct RulerTick {
    int x;
    int top;  // the tick runs from here down to kRulerBottom
    bool hour;
    char label[8];
};
constexpr int kRulerBottom = 20;
constexpr int kLabelY = 3;
// The ticks of the ruler at a level for the first minute shown, left to
// right, inside the control.
std::vector<RulerTick> RulerTicks(int level, int first);

// The time scroll bar of a level; `keep` is true at level 5 (left as it is).
struct ScrollSetup {
    bool keep;
    int min;
    int max;
    int page;
    int pos;
};
ScrollSetup TimeScrollSetup(int level, int first);
// The first minute shown for a time scroll bar position at a level.
int FirstMinuteFromScroll(int level, int pos);

}  // namespace playback
