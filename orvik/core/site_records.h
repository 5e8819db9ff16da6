#pragma once
// Records of the site store. The camera table, the recorder description, the
// setup-user block and the recorder time zone arrive from the recorders or
// go whole to the setup libraries, so they keep their byte layouts (checked
// below). The site record and the status block hold native pointers and
// handles and are used in memory only.
#include <cstddef>
#include <cstdint>

#include "common/setup_entry/device_info.h"
#include "common/time_zone/time_zone_words.h"
#include "common/tile_records/tile_records.h"

namespace orvik {

class CStringArraySet;

constexpr int MAX_SITES = 300;
constexpr int MAX_CAMERAS = 24;

constexpr int SITE_SLOTS = MAX_SITES + 1;  // the sites and the backup pseudo-site
constexpr int MAX_LAYOUT_SLOTS = 64;
constexpr int MAX_INPUT_LINKS = 16;
constexpr int MAX_INPUTS = 16;
constexpr int MAX_OUTPUTS = 4;

// One camera as the recorder describes it.
struct CAMERA_INFO {
    char szName[32];  // ANSI, zero-terminated
    uint16_t wWidth;
    uint16_t wHeight;
    uint8_t byFrameRate;     // frame-rate code
    uint8_t byEventState;    // recording mode shown by the site tree
    uint8_t byQuality;       // 0 to 4
    uint8_t byAudioChannel;  // audio channel plus 1; 0 = none
    uint8_t byRateFraction;  // with code 8 and 0: 7.5 fps, with code 13 and 1: 12.5 fps
    uint8_t byCovert;        // non-zero: covert camera
    uint8_t bySecondDisplay;
    uint8_t byCameraOff;  // non-zero: no picture (tile state 1)
    uint8_t byAudioOn;
    uint8_t byReserved1[3];
    uint32_t dwAlarmOutMask;  // bit r = relay output r + 1
    uint8_t byVideoLoss;
    uint8_t byReserved2[3];
};
static_assert(sizeof(CAMERA_INFO) == 56);
static_assert(offsetof(CAMERA_INFO, wWidth) == 32 && offsetof(CAMERA_INFO, byFrameRate) == 36);
static_assert(offsetof(CAMERA_INFO, byCovert) == 41 && offsetof(CAMERA_INFO, byAudioOn) == 44);
static_assert(offsetof(CAMERA_INFO, dwAlarmOutMask) == 48 && offsetof(CAMERA_INFO, byVideoLoss) == 52);

// Byte 42 of the camera record: non-zero when the camera has PTZ (the record
// names the byte after its second-display use).
inline bool CameraHasPtzByte(const CAMERA_INFO& camera) { return camera.bySecondDisplay != 0; }

// The recorder description and the setup-user block are shared with the
// setup-page libraries and defined there.
using DEVICE_INFO = ::DEVICE_INFO;
using SETUP_USER_INFO = ::SETUP_USER_INFO;

// Capability bits of DEVICE_INFO::dwCapability.
enum : uint32_t {
    CAP_SETUP_HOST_ORDER = DI_CAP_SETUP_HOST_ORDER,
    CAP_STATUS_SEEN = 0x40,
    CAP_TIME_REPLY = 0x80,
    CAP_IP_CHANNELS = 0x100,
    CAP_CAMERA_AUDIO = 0x800,
    CAP_TALK_16K = 0x2000,
    CAP_KEEP_SETUP_USER = DI_CAP_SETUP_USER_INFO,
};

using SERVER_TIME_ZONE = tagTimeZoneRecord;
static_assert(sizeof(SERVER_TIME_ZONE) == 28);

// One recorder site. In memory only: the connection handle holds a socket
// connection id or a protocol client object, and the string table is a
// native pointer, so both are pointer-sized here.
struct SITE_INFO {
    char16_t szName[32];  // unique key of the site
    char szAddress[64];   // ANSI
    char szPort[6];       // decimal text
    char szUserID[32];
    char szPassword[32];
    char LoginUserID[32];
    char LoginPassword[32];
    uint32_t dwSystemType;   // 1 = QD family, else TK family
    uint8_t byConnectState;  // 0 not connected, 1 being disconnected, 3 connected and logged in
    uint8_t byReady;
    uint8_t byLoginStage;  // 0 idle, 1 connecting, 2 connected or refused, 3 logged in
    uint8_t byTimeCheck;
    int32_t nUserLevel;
    uint32_t dwMappedMask;  // bit c: camera c is in a tile
    uint32_t dwIndex;
    uint32_t dwLiveRequested;
    CAMERA_INFO Camera[MAX_CAMERAS];
    DEVICE_INFO Device;
    uintptr_t hConnect;   // 0 = none
    uint32_t dwLastSeen;  // tick of the last keep-alive
    uint8_t byRecording[MAX_CAMERAS];
    SETUP_USER_INFO SetupUser;
    uint8_t byStatus[3];  // byte order (1 = little-endian), option, stream kind
    uint8_t byTimeZonePresent;
    uint8_t byRights[8];  // the second byte is the view right
    uint8_t byCameraRights[MAX_CAMERAS];
    int32_t nAudioPort;
    CStringArraySet* pStringTable;
    SERVER_TIME_ZONE TimeZone;
};

// Per-site input links, I/O states and the site tree's part.
struct INPUT_LINK {
    uint32_t dwAlarmOutMask;
    uint32_t dwCameraMask;
};
static_assert(sizeof(INPUT_LINK) == 8);

struct SITE_STATUS_BLOCK {
    INPUT_LINK Links[MAX_INPUT_LINKS];
    uint8_t byInputState[MAX_INPUTS];
    uint8_t byOutputState[MAX_OUTPUTS];
    // Expanded flags: site item, the three folders, then the leaves.
    uint8_t bySiteExpanded;
    uint8_t byFolderExpanded[3];
    uint8_t byCameraExpanded[MAX_CAMERAS];
    uint8_t byInputExpanded[MAX_INPUTS];
    uint8_t byOutputExpanded[MAX_OUTPUTS];
    // Item handles of the leaves: cameras, inputs, outputs.
    uintptr_t hCameraItem[MAX_CAMERAS];
    uintptr_t hInputItem[MAX_INPUTS];
    uintptr_t hOutputItem[MAX_OUTPUTS];
};
static_assert(offsetof(SITE_STATUS_BLOCK, byInputState) == 128 && offsetof(SITE_STATUS_BLOCK, byOutputState) == 144);

// One site of the site list.
struct CONNECT_ENTRY {
    char16_t szName[32];
    char szAddress[64];  // ANSI
    char szPort[6];
    char szUserID[32];
    char szPassword[32];  // plain, in memory only
    uint32_t dwSystemType;
};

// One slot of a saved layout; tile -1 = unused.
struct GROUP_CHANNEL {
    int32_t nTile;
    char16_t szSite[32];
    int32_t nCamera;
};

// One saved layout ("split_%d").
struct GROUP_INFO {
    char16_t szName[32];
    uint8_t byMappedCount;
    GROUP_CHANNEL Channel[MAX_LAYOUT_SLOTS];
};

// Extra channels of a model that are not cameras of their own.
int GetExtraChannelCount(int modelIndex, int channels);
// Position of a camera among the set bits of a mask, counted from 1; 0 when
// its bit is not set or the camera is outside 0..23.
int GetChannelOrdinal(int camera, uint32_t mask);

}  // namespace orvik
