#pragma once
// Playback: the playback control pane that the main program shows in search
// mode (date and time, calendar, time table of the recorded minutes, play
// buttons, speed and audio buttons).
//
// The host creates the pane with DLL_CreateControlPane, feeds it state by
// posting the WM_PANE_ messages "to the pane" below to the pane's window
// (which WM_PANE_CREATED reports), and receives the user's actions as the
// messages "from the pane", posted to its notify window. Every export and
// message runs on the host's user-interface thread. The library holds at most
// one pane; the other exports do nothing without one.
//
// The host keeps its play table in a CHANNEL_PLAY_BLOCK and passes the
// address of the block's table; the pane reads the table and the month record
// behind it in place for as long as it lives, so the host writes them on the
// user-interface thread only.
#include <cstddef>
#include <cstdint>

#include "common/play_records/play_table.h"
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

// The selected camera as the central view describes it (posted by address
// with WM_PANE_CAMERA_INFO; the pane copies it before the handler returns).
struct tagPaneCameraInfo {
    char16_t siteName[32];  // @0: UTF-16, NUL-terminated unless full
    int32_t camera;         // @64: camera index, -1 = no camera
    int32_t channel;        // @68: index into CHANNEL_PLAY_TABLE
    int32_t connection;     // @72: connection value of the site (2 or more to play; 4 also needs rights[1])
    int32_t siteType;       // @76: recorder type of the site
    int32_t covert;         // @80: 1 = covert camera or no camera
    int32_t ipCamera;       // @84: IP camera number 1..24, else 0
    int32_t audioChannel;   // @88: audio channel of the camera plus 1, 0 = none
    uint8_t rights[32];     // @92: the site's eight words; byte 1 (@93) must be set for connection value 4
};
static_assert(sizeof(tagPaneCameraInfo) == 124);
static_assert(offsetof(tagPaneCameraInfo, camera) == 64 && offsetof(tagPaneCameraInfo, channel) == 68);
static_assert(offsetof(tagPaneCameraInfo, connection) == 72 && offsetof(tagPaneCameraInfo, siteType) == 76);
static_assert(offsetof(tagPaneCameraInfo, covert) == 80 && offsetof(tagPaneCameraInfo, ipCamera) == 84);
static_assert(offsetof(tagPaneCameraInfo, audioChannel) == 88 && offsetof(tagPaneCameraInfo, rights) == 92);

// Creation record of DLL_CreateControlPane. It stays in the process, so it is
// a native record (no byte layout is promised).
struct tagPaneCreateInfo {
    win::RECT rect;             // only right and bottom count: the pane's width and height
    win::HWND parent;           // the pane becomes its child
    win::HWND notify;           // receives every message the pane posts
    CHANNEL_PLAY_TABLE* table;  // the table of the host's CHANNEL_PLAY_BLOCK
    win::WORD langId;           // Windows language identifier
};

// Messages from the pane to the notify window (all posted). wParam of the
// date messages points to the pane's own SYSTEMTIME: copy it before the
// handler returns.
constexpr win::UINT WM_PANE_SET_TIME = 1227;       // wParam date, lParam 1 = jump there now, 0 = shown time changed
constexpr win::UINT WM_PANE_CREATED = 1228;        // wParam date, lParam the pane's window
constexpr win::UINT WM_PANE_DATE_CHANGED = 1230;   // wParam date
constexpr win::UINT WM_PANE_MONTH_REQUEST = 1254;  // wParam year, lParam month
constexpr win::UINT WM_PANE_COMMAND = 1325;        // wParam PANE_CMD_ code, lParam argument
constexpr win::UINT WM_PANE_REFRESH = 1329;        // the calendar popup was closed
constexpr win::UINT WM_PANE_ENABLE_STATE = 3324;   // wParam 1 controls enabled, 0 disabled
constexpr win::UINT WM_PANE_OPTION_TOGGLE = WM_PANE_ENABLE_STATE;  // the main program's name for it

// Messages from the host to the pane's window (all posted; none answered).
constexpr win::UINT WM_PANE_TILE_STATE = 1229;          // wParam channel index (-1 = none, shown as 0)
constexpr win::UINT WM_PANE_SPLIT = 1232;               // wParam tiles per page
constexpr win::UINT WM_PANE_MONTH_INFO = 1234;          // a month record waits behind the table
constexpr win::UINT WM_PANE_SET_TIME_INDICATOR = 1284;  // wParam -> SYSTEMTIME
constexpr win::UINT WM_PANE_RESET_PLAY_STATE = 1304;
constexpr win::UINT WM_PANE_CAMERA_INFO = 1524;      // wParam -> tagPaneCameraInfo
constexpr win::UINT WM_PANE_SET_SEARCH_KIND = 1624;  // wParam search kind, 0 = none
constexpr win::UINT WM_PANE_SET_DATE = 2024;         // wParam -> SYSTEMTIME (year, month, day)
constexpr win::UINT WM_PANE_SET_MODE = 2224;         // wParam mode: 0 normal, 3 backup
constexpr win::UINT WM_PANE_PAGE_INFO = 2424;        // wParam current page, lParam page count
constexpr win::UINT WM_PANE_SMART_DONE = 2724;       // wParam 0 or not 0
constexpr win::UINT WM_PANE_SET_TOGGLE1 = 2934;      // lParam state of the first audio button
constexpr win::UINT WM_PANE_SET_TOGGLE2 = 2935;      // lParam state of the talk button
constexpr win::UINT WM_PANE_SET_PLAY_BUTTON = 2936;  // wParam play command 1..8
constexpr win::UINT WM_PANE_BUSY = 3424;             // lParam 1 busy, 0 done

// WM_PANE_COMMAND codes; 1 to 9 are the playback engine's E_PLAY_CMD codes.
enum : int32_t {
    PANE_CMD_PLAY = 1,
    PANE_CMD_BACK = 2,  // play backward
    PANE_CMD_PAUSE = 3,
    PANE_CMD_STOP = 4,
    PANE_CMD_NEXT = 5,             // step forward
    PANE_CMD_PREVIOUS = 6,         // step backward
    PANE_CMD_FIRST = 7,            // first recording of the day
    PANE_CMD_LAST = 8,             // last recording of the day
    PANE_CMD_SPEED = 9,            // lParam slider position 0..6 (1/8 .. 8)
    PANE_CMD_CHANNEL = 10,         // lParam -1 = all channels, else the camera index; before every click's code
    PANE_CMD_PLAYBACK_AUDIO = 11,  // lParam 1 on, 0 off
    PANE_CMD_LISTEN = 13,          // lParam 1 on, 0 off
    PANE_CMD_TALK = 14,            // lParam 1 on, 0 off
};

// DLL_SetPanelProperty mask bit: enable (value non-zero) or disable the controls.
constexpr int PANE_PROPERTY_ENABLE = 0x01;

extern "C" {
// Creates the pane as child of info.parent: 1 created, 0 failed (nothing
// posted). Posts WM_PANE_CREATED and WM_PANE_SET_TIME (lParam 0) to
// info.notify. A second call while a pane lives replaces it.
ZR_EXPORT int DLL_CreateControlPane(tagPaneCreateInfo info);
// Destroys the pane when there is one. Returns 1.
ZR_EXPORT int DLL_DeleteControlPane(void);
// Shows a new playback time; a new day also posts WM_PANE_DATE_CHANGED. Returns 1.
ZR_EXPORT int DLL_SetFrameTime(win::SYSTEMTIME time);
// mask PANE_PROPERTY_ENABLE: enables (*value non-zero) or disables the
// controls and posts WM_PANE_ENABLE_STATE. Returns 1.
ZR_EXPORT int DLL_SetPanelProperty(int mask, int* value);
// Does nothing. Returns 1.
ZR_EXPORT int DLL_GetPanelProperty(void);
}
