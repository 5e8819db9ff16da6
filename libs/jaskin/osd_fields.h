#pragma once
// The bytes of a pane's OSD record as the multi-window reads them (the host
// fills the record for its own tiles; the meanings here are the ones the
// multi-window draws by).
#include <cstdint>

#include "common/tile_records/tile_records.h"

namespace jaskin {

enum OsdByte : int {
    OSD_COVERT = 0,        // covert camera: its name is "CH nn", no letter in the status box
    OSD_DOME_ICON = 1,     // the camera has the dome-camera icon
    OSD_SPEAKER_ICON = 2,  // the camera has the speaker icon
    OSD_STATUS = 3,        // status code 0..5: "N", "I", "C", "S", "M", "T"
    OSD_UTF8_NAME = 4,     // the camera name is UTF-8 (else the 8-bit code page)
    OSD_PLAYBACK = 5,      // a recorded picture: date and time instead of icons and status
    OSD_WHITE_TIME = 6,    // the time in white instead of green
    OSD_REFED = 7,         // the host fed the picture again after a layout change
};

inline uint8_t OsdByteOf(const tagOSDInfo& osd, OsdByte which) { return reinterpret_cast<const uint8_t*>(&osd)[which]; }

// OSD items of SetOsdMenuInfo (127: all).
enum OsdItem : uint32_t {
    OSD_ITEM_CHANNEL = 1,
    OSD_ITEM_SITE = 2,
    OSD_ITEM_CAMERA = 4,
    OSD_ITEM_DATE = 8,
    OSD_ITEM_DOME = 16,
    OSD_ITEM_SPEAKER = 32,
};
constexpr uint32_t kOsdAllItems = 127;

}  // namespace jaskin
