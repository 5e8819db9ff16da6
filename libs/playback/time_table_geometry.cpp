/*
 * Converts between minutes and pixels for a table 480 pixels wide, and between minutes and scroll
 * positions, in integer arithmetic without state. A level picks a span, FirstMinuteFor or
 * FirstMinuteFromScroll picks where it starts, and other functions place cells, cursor and ruler
 * ticks relative to that start. CursorX and MinuteAtX are opposite directions of the same mapping.
 */
#include "libs/playback/time_table_geometry.h"

#include <algorithm>
#include <cstdio>

namespace playback {

namespace {

constexpr int kSpans[kMaxLevel + 1] = {0, 15, 60, 240, 480, 1440};
// Cursor scale per level: x = k * (cursor - first) / 10,000.
constexpr int kCursorScale[kMaxLevel + 1] = {0, 320000, 80000, 20000, 10000, 3334};

bool ValidLevel(int level) { return level >= kMinLevel && level <= kMaxLevel; }

}  // namespace

int SpanOfLevel(int level) { return ValidLevel(level) ? kSpans[level] : kDayMinutes; }

int FirstMinuteFor(int level, int cursor) {
    if (!ValidLevel(level) || level == kMaxLevel) return 0;
    const int span = kSpans[level];
    const int minute = std::clamp(cursor, 0, kDayMinutes - 1);
    int first = minute / span * span;
    if (first + span > kDayMinutes) first = kDayMinutes - span;
    return first;
}

int CursorX(int level, int cursor, int first) {
    // The level 5 scale is rounded up from 3333.3 so that minute 3 gives 3 * 3334 / 10000 = 1;
    // with 3333 it would fall to 0.
    const int k = kCursorScale[ValidLevel(level) ? level : kMaxLevel];
    return static_cast<int>(static_cast<int64_t>(k) * (cursor - first) / 10000);
}

int MinuteAtX(int first, int span, int x) {
    // During a drag x can lie outside the control. At level 3 with first 480, x 250 gives 480 +
    // 250 * 240 / 480 = 605.
    const int column = std::clamp(x, 0, kTableWidth - 1);
    return first + column * span / kTableWidth;
}

int CellLeft(int j, int span) { return j * kTableWidth / span; }

// At level 5 minute 0 would end at 480 / 1440 = 0, hence the minimum of one pixel.
int CellRight(int j, int span) { return std::max((j + 1) * kTableWidth / span, CellLeft(j, span) + 1); }

win::COLORREF CellColour(uint8_t flags) {
    if (flags & 0x04) return win::RGB(187, 3, 36);
    if (flags & 0x10) return win::RGB(135, 20, 140);
    if (flags & 0x08) return win::RGB(104, 160, 89);
    if (flags & 0x02) return win::RGB(164, 166, 46);
    return kCellGrey;
}

bool IsRepeatedHour(int minute, int32_t hasRepeatHour, int32_t repeatHour) {
    if (hasRepeatHour != 1 || repeatHour < 100 || repeatHour > 123) return false;
    return minute / 60 + 100 == repeatHour;
}

std::vector<RulerTick> RulerTicks(int level, int first) {
    if (!ValidLevel(level)) level = kMaxLevel;
    const int span = kSpans[level];
    std::vector<RulerTick> ticks;
    // The hour in which the span ends is included, and ticks before the start are worked out too;
    // the test on x drops those outside. At level 1 with first 645, 11:00 lands on x 480 and is
    // left out.
    for (int h = first / 60; h <= (first + span) / 60; ++h) {
        for (int minute = 0; minute < 60; minute += 5) {
            int top = 0;
            bool label = false;
            const bool tens = minute % 10 == 0 && minute != 0 && minute != 30;
            if (minute == 0) {
                top = level == kMaxLevel ? 16 : 8;
                label = true;
            } else if (level == kMaxLevel) {
                continue;
            } else if (minute == 30) {
                top = level == 4 ? 16 : 12;
                label = level != 4;
            } else if (tens) {
                if (level == 4) continue;
                top = level == 1 ? 12 : 16;
                label = level <= 2;
            } else {
                if (level != 1) continue;
                top = 16;
            }
            const int x = (h * 60 + minute - first) * kTableWidth / span;
            if (x < 0 || x >= kTableWidth) continue;
            RulerTick tick{x, top, minute == 0, {}};
            if (label) {
                if (level == kMaxLevel) std::snprintf(tick.label, sizeof(tick.label), "%02d", h % 100);
                else std::snprintf(tick.label, sizeof(tick.label), "%02d:%02d", h % 100, minute % 60);
            }
            ticks.push_back(tick);
        }
    }
    return ticks;
}

ScrollSetup TimeScrollSetup(int level, int first) {
    // Positions count quarter hours at level 1 (95 is the last of 96) and hours at levels 2 to 4;
    // page is the span in that unit.
    switch (level) {
    case 1: return {false, 0, 95, 1, first / 15};
    case 2: return {false, 0, 23, 1, first / 60};
    case 3: return {false, 0, 23, 4, first / 60};
    case 4: return {false, 0, 23, 8, first / 60};
    default: return {true, 0, 0, 0, 0};
    }
}

int FirstMinuteFromScroll(int level, int pos) {
    if (!ValidLevel(level) || level == kMaxLevel) return 0;
    const int span = kSpans[level];
    const int first = pos * (level == 1 ? 15 : 60);
    // At level 4 position 20 would start at 1,200; the clamp gives 960, so that the eight hours
    // shown stay inside the day.
    return std::clamp(first, 0, kDayMinutes - span);
}

}  // namespace playback
