#pragma once
// Varrow: the status page of the selected recorder (connection and name, the
// recorder's clock, the use of its two disks, and the check box that switches
// the main program between the recorder's time and the PC's time).
//
// The host creates one page as a child of its container window, then feeds it
// with the messages below on its user-interface thread: SendMessage for the
// connection and the storage record (the record may lie on the sender's
// stack; the page copies it during the call), PostMessage for the rest (the
// time record stays in the host's buffer until the page has handled it).
// Every handler returns 0. The page posts WM_STATUS_TIME_CHECK_CHANGED to the
// notify window when the user clicks the check box.
//
// DLL_CreateStatusPage(page, parent, notify, language id): only page.right and
//     page.bottom count, as the page's width and height; 1 created, 0 failed.
//     A page that exists is deleted first.
// DLL_GetStatusHwnd(): the page window, 0 when there is none.
// DLL_DeleteStatusPage(): destroys the page, if any; always 1.
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <cstddef>
#include <cstdint>

// Host to page. wParam connected flag; lParam the NUL-terminated ANSI
// recorder name (const char*) or 0.
constexpr win::UINT WM_STATUS_CONNECT = 1326;
// Host to page. wParam const STATUS_STORAGE_INFO*; lParam 0.
constexpr win::UINT WM_STATUS_STORAGE_INFO = 1924;
// Host to page. wParam const STATUS_TIME_INFO*; lParam the form
// (STATUS_TIME_FORM_TK or STATUS_TIME_FORM_QD; other values are ignored).
constexpr win::UINT WM_STATUS_TIME_INFO = 1974;
// Host to page. wParam non-zero when the recorder can report its time;
// lParam the recorder type (model index).
constexpr win::UINT WM_STATUS_RECORDER_TYPE = 1979;
// Host to page. wParam 0: the host allows the check box; non-zero: disables it.
constexpr win::UINT WM_STATUS_ENABLE_TIME_CHECK = 1984;
// Host to page: unchecks the box and turns the server-time switch off.
constexpr win::UINT WM_STATUS_CLEAR_TIME_CHECK = 1985;
// Page to notify window (posted). wParam 1 when the server-time switch was
// turned on, 0 otherwise; lParam 0.
constexpr win::UINT WM_STATUS_TIME_CHECK_CHANGED = 4254;

// The forms of WM_STATUS_TIME_INFO.
constexpr win::LPARAM STATUS_TIME_FORM_TK = 0;  // recorder and PC seconds, time zone
constexpr win::LPARAM STATUS_TIME_FORM_QD = 1;  // the recorder's local SYSTEMTIME

// The values of STATUS_STORAGE_INFO::storageState that change the rows.
constexpr int32_t STATUS_STORAGE_NOT_AVAILABLE = 2;         // both rows
constexpr int32_t STATUS_STORAGE_SECOND_NOT_AVAILABLE = 3;  // disk 2, while connected

// The page's size as the host places it.
constexpr int32_t kStatusPageWidth = 267;
constexpr int32_t kStatusPageHeight = 123;

// The disk use of the recorder: the first 28 bytes of the body of its
// site-information reply, little-endian; sizes in megabytes.
struct STATUS_STORAGE_INFO {
    int32_t full1;  // disk 1 shown full: whole bar with a mark, capacity as used
    int32_t capacity1;
    int32_t used1;
    int32_t full2;
    int32_t capacity2;
    int32_t used2;
    int32_t storageState;  // STATUS_STORAGE_NOT_AVAILABLE, STATUS_STORAGE_SECOND_NOT_AVAILABLE, else bars
};
static_assert(sizeof(STATUS_STORAGE_INFO) == 28);
static_assert(offsetof(STATUS_STORAGE_INFO, full1) == 0);
static_assert(offsetof(STATUS_STORAGE_INFO, capacity1) == 4);
static_assert(offsetof(STATUS_STORAGE_INFO, used1) == 8);
static_assert(offsetof(STATUS_STORAGE_INFO, full2) == 12);
static_assert(offsetof(STATUS_STORAGE_INFO, capacity2) == 16);
static_assert(offsetof(STATUS_STORAGE_INFO, used2) == 20);
static_assert(offsetof(STATUS_STORAGE_INFO, storageState) == 24);

// The recorder's clock, little-endian. Form TK reads the seconds and the zone
// (bytes 32-59 are the recorder's 28-byte time-zone record); form QD reads
// recorderLocalTime only. Times are 32-bit time_t seconds: the words at 20
// and 28 carry other data in the recorder's reply.
struct STATUS_TIME_INFO {
    win::SYSTEMTIME recorderLocalTime;  // form QD: the recorder's local time
    int32_t recorderUtcSeconds;         // form TK: the recorder's time
    int32_t ignored20;
    int32_t pcUtcSeconds;  // form TK: the PC's time when the host received it
    int32_t ignored28;
    int32_t utcOffsetMinutes;  // the recorder's standard time east of UTC
    uint8_t dstStartMonth;     // 0 = January
    uint8_t dstStartWeek;      // 0 = first week of the month
    uint8_t dstStartWeekday;   // 0 = Sunday
    uint8_t dstStartHour;
    uint8_t dstStartMinute;
    uint8_t ignored41[3];
    int32_t standardBias;   // minutes
    uint8_t dstEndMonth;    // 0 = January
    uint8_t dstEndWeek;     // 0 = first week of the month
    uint8_t dstEndWeekday;  // 0 = Sunday
    uint8_t dstEndHour;
    uint8_t dstEndMinute;
    uint8_t ignored53[3];
    int32_t daylightBias;  // minutes
};
static_assert(sizeof(STATUS_TIME_INFO) == 60);
static_assert(offsetof(STATUS_TIME_INFO, recorderLocalTime) == 0);
static_assert(offsetof(STATUS_TIME_INFO, recorderUtcSeconds) == 16);
static_assert(offsetof(STATUS_TIME_INFO, ignored20) == 20);
static_assert(offsetof(STATUS_TIME_INFO, pcUtcSeconds) == 24);
static_assert(offsetof(STATUS_TIME_INFO, ignored28) == 28);
static_assert(offsetof(STATUS_TIME_INFO, utcOffsetMinutes) == 32);
static_assert(offsetof(STATUS_TIME_INFO, dstStartMonth) == 36);
static_assert(offsetof(STATUS_TIME_INFO, dstStartWeek) == 37);
static_assert(offsetof(STATUS_TIME_INFO, dstStartWeekday) == 38);
static_assert(offsetof(STATUS_TIME_INFO, dstStartHour) == 39);
static_assert(offsetof(STATUS_TIME_INFO, dstStartMinute) == 40);
static_assert(offsetof(STATUS_TIME_INFO, standardBias) == 44);
static_assert(offsetof(STATUS_TIME_INFO, dstEndMonth) == 48);
static_assert(offsetof(STATUS_TIME_INFO, dstEndWeek) == 49);
static_assert(offsetof(STATUS_TIME_INFO, dstEndWeekday) == 50);
static_assert(offsetof(STATUS_TIME_INFO, dstEndHour) == 51);
static_assert(offsetof(STATUS_TIME_INFO, dstEndMinute) == 52);
static_assert(offsetof(STATUS_TIME_INFO, daylightBias) == 56);

// Where the 28-byte time-zone record lies in STATUS_TIME_INFO.
constexpr size_t kStatusTimeZoneOffset = offsetof(STATUS_TIME_INFO, utcOffsetMinutes);
static_assert(sizeof(STATUS_TIME_INFO) - kStatusTimeZoneOffset == 28);

extern "C" {
ZR_EXPORT int32_t DLL_CreateStatusPage(win::RECT page, win::HWND parent, win::HWND notify, win::DWORD languageId);
ZR_EXPORT win::HWND DLL_GetStatusHwnd();
ZR_EXPORT int32_t DLL_DeleteStatusPage();
}

// For hosts that bind the exports by name.
using PFN_DLL_CreateStatusPage = int32_t (*)(win::RECT page, win::HWND parent, win::HWND notify, win::DWORD languageId);
using PFN_DLL_GetStatusHwnd = win::HWND (*)();
using PFN_DLL_DeleteStatusPage = int32_t (*)();

constexpr const char* kCreateStatusPageName = "DLL_CreateStatusPage";
constexpr const char* kGetStatusHwndName = "DLL_GetStatusHwnd";
constexpr const char* kDeleteStatusPageName = "DLL_DeleteStatusPage";
