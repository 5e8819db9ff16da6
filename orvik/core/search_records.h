#pragma once
// The records that recorder replies carry to the search tabs, the central
// view and the playback pane. Words are in host order once stored.
#include <cstddef>
#include <cstdint>

#include "common/play_records/month_info.h"

namespace orvik {

// One event of the event search ("722").
struct tagEventLogRecord {
    uint32_t dwTime;  // time_t
    uint32_t dwReserved;
    uint32_t dwChannel;  // 0-based
    uint32_t dwType;     // 1 sensor, 2 motion
};
static_assert(sizeof(tagEventLogRecord) == 16);

// One bookmark ("772").
struct tagBookmarkRecord {
    uint32_t dwTime;        // time_t
    uint32_t dwCameraMask;  // bits 0..23
    uint32_t dwIndex;       // position in the reply, from 0
    char szCameraName[32];  // the camera table's name of the bookmark's camera
};
static_assert(sizeof(tagBookmarkRecord) == 44);

// One protected range ("782").
struct tagProtectRange {
    uint32_t dwStart;  // time_t
    uint32_t dwReserved1;
    uint32_t dwEnd;  // time_t
    uint32_t dwReserved2;
    uint32_t dwValue;  // the recorder's value, given back when the range is deleted
};
static_assert(sizeof(tagProtectRange) == 20);

// Log records of the log search ("752"): 12 bytes for log kinds 0 and 1, 60
// bytes for kinds 2 and 3.
constexpr int LOG_RECORD_SIZE = 12;
constexpr int LOG_RECORD_EX_SIZE = 60;

// One ATM/POS text record ("854").
struct tagAtmPosRecord {
    uint32_t dwTime;  // time_t
    uint32_t dwMicroseconds;
    uint32_t dwChannel;  // 0-based
    uint32_t dwReserved;
    char szText[128];  // ANSI, NUL-terminated
};
static_assert(sizeof(tagAtmPosRecord) == 144);

// The recorded minutes of one day ("328"): byte m of camera c is above 0
// when minute m (1,440 minutes and 60 for the repeated summer-time hour)
// holds a recording.
constexpr int TIME_TABLE_CAMERAS = 24;
constexpr int TIME_TABLE_MINUTES = 1500;
struct tagTimeTable {
    uint8_t byMinute[TIME_TABLE_CAMERAS][TIME_TABLE_MINUTES];
};
static_assert(sizeof(tagTimeTable) == 36000);

}  // namespace orvik
