#pragma once
// The per-tile day tables that the central view fills and the playback pane
// reads in place. The record is shared with the pane library (one definition
// for both sides); these helpers read and write a minute of the day's 1,500
// slots: the 1,440 minutes of the day, then the 60 of an hour that lies
// past its end on a daylight-saving day.
#include <cstdint>

#include "common/play_records/play_table.h"
#include "common/tile_records/tile_records.h"

namespace orvik {

using ::CHANNEL_PLAY_INFO;

constexpr int PLAY_MINUTE_SLOTS = PLAY_MINUTES_PER_DAY + 60;
// Flag bit of a minute that the recorder's clock recorded twice.
constexpr uint8_t PLAY_MINUTE_DUPLICATE = 0x20;

// Flags of slot m (0..PLAY_MINUTE_SLOTS-1); 0 outside.
inline uint8_t PlayMinuteFlags(const CHANNEL_PLAY_INFO& info, int m) {
    if (m < 0 || m >= PLAY_MINUTE_SLOTS) return 0;
    return m < PLAY_MINUTES_PER_DAY ? info.minuteFlags[m] : info.extraFlags[m - PLAY_MINUTES_PER_DAY];
}

inline void SetPlayMinuteFlags(CHANNEL_PLAY_INFO& info, int m, uint8_t flags) {
    if (m < 0 || m >= PLAY_MINUTE_SLOTS) return;
    if (m < PLAY_MINUTES_PER_DAY) info.minuteFlags[m] = flags;
    else info.extraFlags[m - PLAY_MINUTES_PER_DAY] = flags;
}

}  // namespace orvik
