#pragma once
// The recording-status box of a tile's on-screen display: its letter and
// fill by the camera's status code (0 "N" on white, 1 "I", 2 "C", 3 "S",
// 4 "M", 5 "T"). Every tile of the suite takes the box from here.
#include <cstdint>

namespace tile_draw {

struct StatusLook {
    char16_t letter;  // 0: none (a covert camera's "N" box)
    uint8_t red, green, blue;
};

// The look of status `code`; false for a code outside 0..5, which draws no box.
bool StatusLookOf(int code, bool covert, StatusLook* look);

}  // namespace tile_draw
