#pragma once
// The per-tile day tables that the central view fills and the playback pane
// reads in place: one CHANNEL_PLAY_INFO per display tile (minute flags of
// the shown day, the recorded range and the repeated hour of a
// daylight-saving change), then a reserved word and the month record.
#include <cstddef>
#include <cstdint>

#include "common/tile_records/tile_records.h"

namespace orvik {

constexpr int PLAY_MINUTES_PER_DAY = 1440;
constexpr int PLAY_MINUTE_SLOTS = 1500;  // the day plus one repeated hour
// Flag bit of a minute that the recorder's clock recorded twice.
constexpr uint8_t PLAY_MINUTE_DUPLICATE = 0x20;

struct CHANNEL_PLAY_INFO {
    uint8_t byMinutes[PLAY_MINUTE_SLOTS];  // byte m > 0: minute m (local) holds a recording
    uint32_t dwFirstTime;                  // time_t of the first recorded minute
    uint32_t dwLastTime;                   // time_t of the last recorded minute
    uint32_t dwFillTick;                   // timeGetTime of the last fill
    uint32_t dwHasData;                    // 1 when a recorded minute was found
    uint8_t byRepeatedHour[60];            // minute flags of the hour repeated when summer time ends
    uint32_t dwRepeatedHour;               // its local hour plus 100
    uint32_t dwHasRepeatedHour;
};
static_assert(sizeof(CHANNEL_PLAY_INFO) == 1584);
static_assert(offsetof(CHANNEL_PLAY_INFO, dwFirstTime) == 1500 && offsetof(CHANNEL_PLAY_INFO, dwHasData) == 1512);
static_assert(offsetof(CHANNEL_PLAY_INFO, byRepeatedHour) == 1516 && offsetof(CHANNEL_PLAY_INFO, dwRepeatedHour) == 1576);

}  // namespace orvik
