#pragma once
// The private window messages between the host and the setup-page libraries,
// the IP-camera verification blocks and the preview picture memory. All
// messages are posted, never sent.
#include "platform/win/win_types.h"

#include <cstddef>
#include <cstdint>

// Library to host: wParam the camera mask (1 << camera), 0 to stop; lParam 0.
constexpr win::UINT WM_SETUP_PREVIEW_CHANNEL = 3024;
// Library to host: wParam the library's frame window; lParam 0.
constexpr win::UINT WM_SETUP_PAGE_CREATED = 3124;
// Host to the announced frame: wParam the camera, lParam a SetupPreviewState.
constexpr win::UINT WM_SETUP_PREVIEW_READY = 3524;
// Ex2555 library to host: wParam the request block, lParam its size (780).
constexpr win::UINT WM_SETUP_IPCAM_VERIFY = 3534;
// Host to the announced frame: wParam the host's reply block.
constexpr win::UINT WM_SETUP_IPCAM_VERIFY_REPLY = 3544;
// Library to host after the user confirmed a reboot: 0, 0.
constexpr win::UINT WM_SETUP_REBOOT_RECORDER = 7124;

// The preview state WM_SETUP_PREVIEW_READY reports.
enum SetupPreviewState : int32_t {
    SETUP_PREVIEW_NONE = 0,      // drawn as the no-picture logo
    SETUP_PREVIEW_NO_VIDEO = 1,  // the camera has no video
    SETUP_PREVIEW_VIDEO = 2,     // its video is present
};

// The verification request: one text record of lines "key:value\r\n".
constexpr uint32_t kIpCamVerifyFormat = 1;
constexpr size_t kIpCamVerifyTextSize = 768;
struct IPCAM_VERIFY_REQUEST {
    uint32_t dwFormat;                  // 1
    uint32_t dwRecordCount;             // 1
    uint32_t dwRecordSize;              // 768
    char szText[kIpCamVerifyTextSize];  // ANSI, NUL-filled
};
static_assert(sizeof(IPCAM_VERIFY_REQUEST) == 780);

// The head of the host's reply block; a x b text bytes follow (at most 768).
struct IPCAM_VERIFY_REPLY_HEAD {
    uint32_t dwFormat;       // 1
    uint32_t dwRecordCount;  // a
    uint32_t dwRecordSize;   // b
};
static_assert(sizeof(IPCAM_VERIFY_REPLY_HEAD) == 12);
constexpr size_t kIpCamVerifyReplyMax = sizeof(IPCAM_VERIFY_REPLY_HEAD) + kIpCamVerifyTextSize;

// The head of a preview picture memory; the pixels follow at byte 16, packed
// rows of width x 3 bytes in blue-green-red order.
struct tagSharedFrameHeader {
    uint32_t dwPixelBytes;  // width x |height| x 3; 0 = no picture at the moment
    int32_t nWidth;
    int32_t nHeight;      // negative: rows run top-down
    uint32_t dwReserved;  // 0, not read
};
static_assert(sizeof(tagSharedFrameHeader) == 16);

constexpr int32_t kSharedFrameMaxWidth = 2592;
constexpr int32_t kSharedFrameMaxHeight = 1952;
constexpr size_t kSharedFrameMemorySize =
    sizeof(tagSharedFrameHeader) + size_t{kSharedFrameMaxWidth} * kSharedFrameMaxHeight * 3;
static_assert(kSharedFrameMemorySize == 15178768);

// The setup preview's memory and the e-map's; both created by the host.
constexpr const char* kSetupMemMapName = "ZRSetupMemMap";
constexpr const char* kHollinMemMapName = "HollinMemMap";
