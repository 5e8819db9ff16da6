#pragma once
// The records, event numbers and callback of the QD-family protocol client.
// The records cross the library's boundary, so their fields are fixed-width
// and their sizes are held below; the picture and day-list records carry a
// native pointer and live in memory only, for the length of one callback.
#include <cstdint>

#include "platform/win/win_types.h"

class WendleClient;

// Events of the client's callback; the value of each is told beside it.
enum E_QD_EVENT : int {
    QD_EVT_CONNECTED = 1,      // 0: the link to the recorder stands
    QD_EVT_STATE = 2,          // 0: the link was lost
    QD_EVT_LOGIN_RESULT = 3,   // 0 accepted; negative: refused, the reason in bits 13-20
    QD_EVT_LIVE_FRAME = 4,     // const WENDLE_PICTURE*
    QD_EVT_PLAY_FRAME = 5,     // const WENDLE_PICTURE* with the frame's time
    QD_EVT_MONTH_INFO = 6,     // 36 bytes: a word, then 31 day numbers
    QD_EVT_MINUTE_INFO = 7,    // 103,680 bytes: 1440 minute records of 72 bytes
    QD_EVT_PLAY_NOTICE = 10,   // the recording being played has ended
    QD_EVT_STATUS = 16,        // AVI writer: 0 finished, else progress
    QD_EVT_SITE_CHANGED = 17,  // the recorder's description changed
    QD_EVT_SETUP_DATA = 45,    // const char*: the setup file written
    QD_EVT_SETUP_END = 46,
    QD_EVT_LOG_RESULT = 47,  // const WENDLE_LOG_DAYS*
    QD_EVT_EVENT_LOG = 48,   // const char*: the event-log file written
    QD_EVT_LAST = 48,        // no event has a higher number
};

// The reason field of a refused log-in value, and the value that carries it.
constexpr int WendleRefusalCode(int32_t value) { return int((uint32_t(value) >> 13) & 0xFF); }
constexpr int32_t WendleRefusalValue(int code) { return int32_t(0x80000000u | (uint32_t(code & 0xFF) << 13)); }
// The reason the client gives when no recorder can be reached.
constexpr int WENDLE_REFUSED_UNREACHABLE = 40;

// Picture formats of SetImageFormat; pictures of format 0 are 24-bit RGB
// with bottom-up rows.
enum : uint32_t { WENDLE_FORMAT_RGB24 = 0, WENDLE_FORMAT_NATIVE = 1 };
constexpr int WENDLE_MAX_WIDTH = 2592;
constexpr int WENDLE_MAX_HEIGHT = 1952;

constexpr int WENDLE_CAMERAS = 32;
constexpr int WENDLE_ALARM_INPUTS = 16;
constexpr int WENDLE_ALARM_OUTPUTS = 16;
constexpr int WENDLE_AUDIO_LINKS = 16;

// The callback: the client that calls, the user pointer and word given to
// AttachCallback, the event and its value. Its result is not read.
using WENDLE_CALLBACK = int (*)(WendleClient* client, void* user, uint32_t param, int event, intptr_t value);

// One picture of events 4 and 5.
struct WENDLE_PICTURE {
    uint32_t dwCamera;
    uint16_t wWidth;
    uint16_t wHeight;
    win::SYSTEMTIME time;  // event 5: the frame's recorded time; event 4: zero
    uint32_t dwFormat;     // WENDLE_FORMAT_*
    uint32_t dwDataSize;   // bytes at pPixels
    const uint8_t* pPixels;
};

// The day list of event 47: lines "year.month.day" separated by "\n".
struct WENDLE_LOG_DAYS {
    int32_t nCount;
    const char* pText;
};

// The recorder's live status.
struct REMOTESTATUS {
    uint32_t dwVideo[WENDLE_CAMERAS];            // 0: no video signal
    uint32_t dwCameraState[WENDLE_CAMERAS];      // low byte: the camera is switched off
    uint32_t dwRecording[WENDLE_CAMERAS];        // 12 or 8 alarm, 4 motion, 2 schedule, 0 continuous, else none
    uint32_t dwEventA[WENDLE_CAMERAS];           // the camera's first event word (non-zero: raised)
    uint32_t dwEventB[WENDLE_CAMERAS];           // its second event word
    uint32_t dwInput[WENDLE_ALARM_INPUTS][2];    // an input is on when both words share a bit
    uint32_t dwOutput[WENDLE_ALARM_OUTPUTS][2];  // likewise an output
    uint32_t dwDisk[3];                          // total, used and free figures of the disks
    uint32_t dwReserved;
};
static_assert(sizeof(REMOTESTATUS) == 5 * 128 + 128 + 128 + 16);

// The recorder's software and its counts.
struct WENDLE_VERSION {
    uint8_t byPresent;  // 0: the recorder gave no version
    uint8_t byReserved[3];
    uint16_t wChannelCount;
    uint16_t wAudioCount;
    uint16_t wAlarmInCount;
    uint16_t wAlarmOutCount;
    char szVersion[32];
};
static_assert(sizeof(WENDLE_VERSION) == 44);

// The recorder's hardware profile.
struct HWSPEC {
    char szProfileName[32];
    uint32_t dwReserved[4];
};
static_assert(sizeof(HWSPEC) == 48);

// The logged-in user.
struct USER {
    char szName[32];
    uint32_t dwRights;      // flag bits
    uint32_t dwCameraMask;  // bit c: camera c may be watched
};
static_assert(sizeof(USER) == 40);

// A request to write recorded video into an AVI file.
struct AVICONV {
    uint32_t dwMode;
    uint32_t dwCamera;
    uint32_t dwStartHour;
    uint32_t dwStartMinute;
    uint32_t dwEndHour;
    uint32_t dwEndMinute;
    uint32_t dwSizeLimit;  // bytes
    char szPath[256];      // ANSI
    uint32_t dwCodec;      // FOURCC
    uint32_t dwReserved;
};
static_assert(sizeof(AVICONV) == 7 * 4 + 256 + 8);

// A PTZ preset.
struct PRESET_DATA {
    int32_t nPreset;
    int32_t nReserved;
};
static_assert(sizeof(PRESET_DATA) == 8);
