#pragma once
// The play table: which minutes of the shown day each display tile has
// recorded. The main program's central view fills it; the playback pane
// library reads it in place, with the month record right behind it. One
// definition for both sides; fixed-width fields, sizes held by asserts.
#include <cstddef>
#include <cstdint>

#include "common/play_records/month_info.h"

constexpr int PLAY_CHANNEL_COUNT = 64;
constexpr int PLAY_MINUTES_PER_DAY = 1440;

// One display tile's recordings of the shown day.
struct CHANNEL_PLAY_INFO {
    uint8_t minuteFlags
        [PLAY_MINUTES_PER_DAY];  // @0: one flag byte per minute (local time): bits 0x02, 0x04, 0x08, 0x10 colour, 0x20 pattern
    uint8_t extraFlags[60];   // @1440: not read by the pane
    int32_t firstTime;        // @1500: first recorded time, seconds since 1970
    int32_t lastTime;         // @1504: last recorded time, seconds since 1970
    uint32_t fillTick;        // @1508: tick count of the last fill
    int32_t hasData;          // @1512: 1 when a recorded minute was found
    uint8_t repeatFlags[60];  // @1516: flags of the repeated hour of a daylight-saving change
    int32_t repeatHour;       // @1576: that repeated hour plus 100
    int32_t hasRepeatHour;    // @1580: 1 when the day has a repeated hour
};
static_assert(sizeof(CHANNEL_PLAY_INFO) == 1584);
static_assert(offsetof(CHANNEL_PLAY_INFO, firstTime) == 1500 && offsetof(CHANNEL_PLAY_INFO, lastTime) == 1504);
static_assert(offsetof(CHANNEL_PLAY_INFO, fillTick) == 1508 && offsetof(CHANNEL_PLAY_INFO, hasData) == 1512);
static_assert(offsetof(CHANNEL_PLAY_INFO, repeatFlags) == 1516 && offsetof(CHANNEL_PLAY_INFO, repeatHour) == 1576);
static_assert(offsetof(CHANNEL_PLAY_INFO, hasRepeatHour) == 1580);

struct CHANNEL_PLAY_TABLE {
    CHANNEL_PLAY_INFO channel[PLAY_CHANNEL_COUNT];  // @0: one per display tile
    uint32_t count;                                 // @101376
};
static_assert(sizeof(CHANNEL_PLAY_TABLE) == 101380);
static_assert(offsetof(CHANNEL_PLAY_TABLE, count) == 101376);

// The host's whole block: the table with the month record right behind it.
struct CHANNEL_PLAY_BLOCK {
    CHANNEL_PLAY_TABLE table;  // @0: its address goes to DLL_CreateControlPane
    tagMonthInfo monthInfo;    // @101380: stored before WM_PANE_MONTH_INFO is posted
};
static_assert(sizeof(CHANNEL_PLAY_BLOCK) == 101508);
static_assert(offsetof(CHANNEL_PLAY_BLOCK, monthInfo) == 101380);
