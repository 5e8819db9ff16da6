#pragma once
// The records the host and the e-map share: the site tree the host builds
// when it opens the e-map (one heap block, kept and finally freed by the
// e-map, which writes the mapped flags into it), and the event record the
// host posts with each alarm-input, motion and video-loss message (freed by
// the e-map as soon as it takes the message). Layouts as the e-map reads
// them; a site has room for 36 cameras and 36 sensors, of which 24 and 16
// are used.
#include <cstddef>
#include <cstdint>

constexpr int HOLLIN_MAX_GROUPS = 32;
constexpr int HOLLIN_MAX_SITES = 300;
constexpr int HOLLIN_CAMERA_SLOTS = 36;
constexpr int HOLLIN_SENSOR_SLOTS = 36;
constexpr int HOLLIN_CAMERAS_USED = 24;
constexpr int HOLLIN_SENSORS_USED = 16;

struct HOLLIN_CAMERA_ENTRY {
    char szTitle[32];   // UTF-8
    uint32_t dwCamera;  // 0-based
    uint32_t dwSite;
    uint32_t dwGroup;
    uint32_t dwReserved;
    uint32_t dwMapped;  // 0 from the host; set by the e-map
};
static_assert(sizeof(HOLLIN_CAMERA_ENTRY) == 52);
static_assert(offsetof(HOLLIN_CAMERA_ENTRY, dwCamera) == 32 && offsetof(HOLLIN_CAMERA_ENTRY, dwMapped) == 48);

struct HOLLIN_SENSOR_ENTRY {
    char szName[32];    // ANSI: "Sensor In" and the two-digit number
    uint32_t dwSensor;  // 0-based
    uint32_t dwSite;
    uint32_t dwGroup;
    uint32_t dwReserved;
    uint32_t dwMapped;
    uint32_t dwShowCamera;  // 1-based, 0 none
};
static_assert(sizeof(HOLLIN_SENSOR_ENTRY) == 56);
static_assert(offsetof(HOLLIN_SENSOR_ENTRY, dwMapped) == 48 && offsetof(HOLLIN_SENSOR_ENTRY, dwShowCamera) == 52);

struct HOLLIN_SITE_ENTRY {
    char16_t szName[32];
    int32_t nSite;  // index in the site store, -1 when unknown
    uint32_t dwCameraCount;
    uint32_t dwSensorCount;
    uint32_t dwShown;  // 1: cameras and sensors may be placed
    HOLLIN_CAMERA_ENTRY Camera[HOLLIN_CAMERA_SLOTS];
    HOLLIN_SENSOR_ENTRY Sensor[HOLLIN_SENSOR_SLOTS];
};
static_assert(sizeof(HOLLIN_SITE_ENTRY) == 3968);
static_assert(offsetof(HOLLIN_SITE_ENTRY, nSite) == 64 && offsetof(HOLLIN_SITE_ENTRY, dwShown) == 76);
static_assert(offsetof(HOLLIN_SITE_ENTRY, Camera) == 80 && offsetof(HOLLIN_SITE_ENTRY, Sensor) == 1952);

struct HOLLIN_GROUP_ENTRY {
    char16_t szName[32];  // "None" for the sites outside any group
    uint32_t dwSiteCount;
    HOLLIN_SITE_ENTRY Site[HOLLIN_MAX_SITES];
};
static_assert(sizeof(HOLLIN_GROUP_ENTRY) == 1190468);
static_assert(offsetof(HOLLIN_GROUP_ENTRY, dwSiteCount) == 64 && offsetof(HOLLIN_GROUP_ENTRY, Site) == 68);

struct _tagHollinTreeInfo {
    uint32_t dwGroupCount;
    HOLLIN_GROUP_ENTRY Group[HOLLIN_MAX_GROUPS];
};
static_assert(sizeof(_tagHollinTreeInfo) == 38094980);
static_assert(offsetof(_tagHollinTreeInfo, Group) == 4);

struct S_HOLLIN_EVENT {
    int32_t nSite;
    int32_t tTime;     // seconds since 1970, UTC
    uint32_t dwValue;  // alarm input (0-based), or the bits that rose
};
static_assert(sizeof(S_HOLLIN_EVENT) == 12);
static_assert(offsetof(S_HOLLIN_EVENT, tTime) == 4 && offsetof(S_HOLLIN_EVENT, dwValue) == 8);
