#pragma once
// Numbers of the private messages that the client's workers, the facade and
// the neighbouring libraries post or send to the central view, the main
// frame, the search tabs, the setup pages and the backup search worker.
// One table, so that a number is defined once.
#include "orvik/core/bsw_requests.h"
#include "platform/win/win_types.h"

namespace orvik {

// ---- to the central view ----
constexpr win::UINT WM_VIEW_NOP = 1226;            // returns 1, nothing else
constexpr win::UINT WM_SERVER_EVENT = 1233;        // wParam event code, lParam site
constexpr win::UINT WM_DISCONNECT_SITE = 1724;     // wParam site, lParam reason
constexpr win::UINT WM_SHOW_RESULT = 2124;         // wParam result code, lParam kind
constexpr win::UINT WM_PTZ_NOTICE = 2374;          // lParam pad state
constexpr win::UINT WM_SITE_DISCONNECTED = 2824;   // wParam site
constexpr win::UINT WM_LOGIN_FAILED = 3035;        // wParam failure code, lParam 5 login / 6 another user
constexpr win::UINT WM_HDD_CONFIG_CHANGED = 4264;  // wParam site
constexpr win::UINT WM_FAVORITE_CALLUP = 4304;     // wParam state, region, area, address; lParam site
constexpr win::UINT WM_HDD_DAMAGED = 4314;         // wParam site, lParam damaged-disk bits
constexpr win::UINT WM_SW_UPDATE_FAILED = 7024;    // wParam failure code
constexpr win::UINT WM_PLAYBACK_TIME = 8024;       // wParam frame time
// wParam: a tagTimeTable made with new by the receive side; the view copies
// it and deletes it. When the post fails the sender deletes it.
constexpr win::UINT WM_TIME_SEARCH_REPLY = 8025;

// ---- to the main frame ----
constexpr win::UINT WM_AUTO_CONNECT_DONE = 8026;  // the last automatic connection job ran (0, 0)

// ---- to the status page of the system status library ----
constexpr win::UINT WM_STATUS_CLEAR_TIME_CHECK = 1985;  // (0, 0): the recorder-time display goes off

// ---- display worker ----
constexpr win::UINT WM_DISPLAY_CHANNEL_READY = 3554;  // wParam channel

// ---- search tabs and the backup search worker ----
// The thread messages to the backup search worker are in bsw_requests.h.
constexpr win::UINT WM_TREETAB_SET_MODE = 2024;  // to a tree tab: wParam mode
constexpr win::UINT WM_TREETAB_SELECT = 2025;    // to a tree tab: wParam 1 site tree / 3 backup tree, lParam tile
constexpr win::UINT WM_TAB_SEARCH_NEXT = 4125;   // to a search tab: its list holds new records (wParam list kind)

// ---- setup pages, Ex2555 series ----
constexpr win::UINT WM_SETUP_PREVIEW_CHANNEL = 3024;     // pages to host: wParam camera mask
constexpr win::UINT WM_SETUP_PAGE_CREATED = 3124;        // pages to host: wParam setup frame window
constexpr win::UINT WM_SETUP_PREVIEW_READY = 3524;       // host to pages: wParam camera, lParam 1 or 2
constexpr win::UINT WM_SETUP_IPCAM_VERIFY = 3534;        // pages to host: wParam block, lParam length
constexpr win::UINT WM_SETUP_IPCAM_VERIFY_REPLY = 3544;  // host to pages: wParam reply block, lParam length
constexpr win::UINT WM_SETUP_REBOOT_RECORDER = 7124;     // pages to host

// ---- export dialog ----
constexpr win::UINT WM_EXPORT_JOB_START = 3724;    // wParam job, lParam 6 start, 7 cancel, 8 user cancel
constexpr win::UINT WM_EXPORT_CURRENT_JOB = 3924;  // sent: wParam the shown job
constexpr win::UINT WM_EXPORT_NEXT_JOB = 3930;     // wParam 1, lParam next job
constexpr win::UINT WM_EXPORT_DZR_CLOSED = 3931;

// ---- e-map and multi-window ----
constexpr win::UINT WM_HOLLIN_SHOW_CHANNEL = 3074;
constexpr win::UINT WM_HOLLIN_VIEW_UPDATE = 6024;
constexpr win::UINT WM_HOLLIN_CREATED = 6124;
constexpr win::UINT WM_HOLLIN_CLOSED = 6125;
constexpr win::UINT WM_JASKIN_CLOSED = 6224;
constexpr win::UINT WM_JASKIN_LAYOUT = 6225;

// Event codes of WM_SERVER_EVENT are defined with the view's handler.

}  // namespace orvik
