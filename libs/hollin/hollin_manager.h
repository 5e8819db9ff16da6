#pragma once
// CHollinManager: the e-map window (dialog 143) that the host creates as
// its child. The host hands it the tree of groups, sites, cameras and
// sensors it may place; it keeps that block (and frees it when its window
// closes). The host posts it alarm-input, motion and video-loss events
// (S_HOLLIN_EVENT, freed by the e-map), and the e-map asks the host for the
// live picture of one camera (WM_HOLLIN_SHOW_CHANNEL), which comes through
// the "HollinMemMap" shared memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

namespace ui {
class CWnd;
}

constexpr win::UINT IDD_HOLLIN = 143;
constexpr win::UINT WM_HOLLIN_ALARM_IN = 4124;
constexpr win::UINT WM_HOLLIN_EVENT_MOTION = 4224;
constexpr win::UINT WM_HOLLIN_VIDEO_LOSS = 4274;

constexpr int HOLLIN_MAX_GROUPS = 32;
constexpr int HOLLIN_MAX_SITES = 300;
constexpr int HOLLIN_CAMERA_SLOTS = 36;
constexpr int HOLLIN_SENSOR_SLOTS = 36;
constexpr int HOLLIN_CAMERAS_USED = 24;
constexpr int HOLLIN_SENSORS_USED = 16;

struct HOLLIN_CAMERA_ENTRY {
    char szTitle[32];      // UTF-8
    uint32_t dwCamera;     // 0-based
    uint32_t dwSite;
    uint32_t dwGroup;
    uint32_t dwReserved;
    uint32_t dwMapped;     // 0 from the host; set by the e-map
};
static_assert(sizeof(HOLLIN_CAMERA_ENTRY) == 52);

struct HOLLIN_SENSOR_ENTRY {
    char szName[32];       // ANSI: "Sensor In" and the two-digit number
    uint32_t dwSensor;     // 0-based
    uint32_t dwSite;
    uint32_t dwGroup;
    uint32_t dwReserved;
    uint32_t dwMapped;
    uint32_t dwShowCamera;  // 1-based, 0 none
};
static_assert(sizeof(HOLLIN_SENSOR_ENTRY) == 56);

struct HOLLIN_SITE_ENTRY {
    char16_t szName[32];
    int32_t nSite;          // index in the site store, -1 when unknown
    uint32_t dwCameraCount;
    uint32_t dwSensorCount;
    uint32_t dwShown;       // 1: cameras and sensors may be placed
    HOLLIN_CAMERA_ENTRY Camera[HOLLIN_CAMERA_SLOTS];
    HOLLIN_SENSOR_ENTRY Sensor[HOLLIN_SENSOR_SLOTS];
};
static_assert(sizeof(HOLLIN_SITE_ENTRY) == 3968);
static_assert(offsetof(HOLLIN_SITE_ENTRY, Camera) == 80 && offsetof(HOLLIN_SITE_ENTRY, Sensor) == 1952);

struct HOLLIN_GROUP_ENTRY {
    char16_t szName[32];    // "None" for the sites outside any group
    uint32_t dwSiteCount;
    HOLLIN_SITE_ENTRY Site[HOLLIN_MAX_SITES];
};
static_assert(sizeof(HOLLIN_GROUP_ENTRY) == 1190468);

struct _tagHollinTreeInfo {
    uint32_t dwGroupCount;
    HOLLIN_GROUP_ENTRY Group[HOLLIN_MAX_GROUPS];
};
static_assert(sizeof(_tagHollinTreeInfo) == 38094980);

struct S_HOLLIN_EVENT {
    int32_t nSite;
    int32_t tTime;    // seconds since 1970, UTC
    uint32_t dwValue;  // alarm input (0-based), or the bits that rose
};
static_assert(sizeof(S_HOLLIN_EVENT) == 12);

class ZR_EXPORT CHollinManager {
public:
    CHollinManager(ui::CWnd* parent, const std::u16string& languageFile);
    ~CHollinManager();
    CHollinManager(const CHollinManager&) = delete;
    CHollinManager& operator=(const CHollinManager&) = delete;

    // The e-map keeps the block until its window closes.
    void SetHollinTreeInfo(std::unique_ptr<_tagHollinTreeInfo> info);
    win::BOOL Create(win::UINT templateId, ui::CWnd* parent);
    win::BOOL DestroyWindow();
    win::HWND GetSafeHwnd() const;
    void GetClientRect(win::RECT* rect) const;
    void SetHollinGroupBoxWidth(int width);
    // 1 when the site is placed on some map.
    int IsHollinSite(int site) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
