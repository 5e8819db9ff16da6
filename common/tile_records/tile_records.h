#pragma once
// Records of the display tiles that the main program hands to the
// multi-window library by address: fixed-width fields in the stored order,
// sizes held by asserts. Both sides include this one header.
#include <cstddef>
#include <cstdint>

constexpr int TILE_COUNT = 64;
constexpr int OUTPUT_PANE_COUNT = 36;

// Tile states; other values are set by the receive side.
enum : int32_t {
    TILE_STATE_EMPTY = 0,       // empty or not shown
    TILE_STATE_CAMERA_OFF = 1,  // the camera delivers no picture
    TILE_STATE_COVERT = 2,      // covert camera: no picture shown
    TILE_STATE_VIDEO = 3,       // video expected
};

struct TILE_MAP_ENTRY {
    int32_t site;    // -1 = empty
    int32_t camera;  // -1 = empty
    int32_t state;
    uint32_t spare;
};
static_assert(sizeof(TILE_MAP_ENTRY) == 16);

// One tile's on-screen display.
struct tagOSDInfo {
    uint8_t covert;         // covert flag of the camera
    uint8_t secondDisplay;  // second display flag of the camera
    uint8_t audioChannel;   // audio channel of the camera plus 1
    uint8_t recording;      // recording flag of the camera
    uint8_t capability40;   // capability bit 0x40 of the site (0 or 1)
    uint8_t playbackTile;   // 1 when the tile plays recorded video in the live view
    uint8_t zero[2];
    char cameraText[32];    // ANSI, zero-terminated
    char16_t siteName[32];  // UTF-16
};
static_assert(sizeof(tagOSDInfo) == 104);
static_assert(offsetof(tagOSDInfo, cameraText) == 8 && offsetof(tagOSDInfo, siteName) == 40);

// What the multi-window output shows: the tiles that follow the current page.
struct tagMWindowInfo {
    int32_t firstTile;
    int32_t endTile;
    TILE_MAP_ENTRY entries[OUTPUT_PANE_COUNT];
    tagOSDInfo osd[OUTPUT_PANE_COUNT];
};
static_assert(sizeof(tagMWindowInfo) == 8 + 36 * 16 + 36 * 104);
static_assert(offsetof(tagMWindowInfo, entries) == 8 && offsetof(tagMWindowInfo, osd) == 8 + 36 * 16);
