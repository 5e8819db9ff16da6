#pragma once
// The page's own bitmaps, built into the library.
#include "platform/win/win_types.h"

#include <QImage>

namespace varrow {

enum StatusBitmap : win::UINT {
    IDB_CLOCK_DIGITS = 7003,    // 151 x 21: ten 14 x 21 digits, the time and date separators (5 x 21)
    IDB_BACKGROUND = 7016,      // 267 x 123
    IDB_DISK1_SEGMENT = 7022,   // 2 x 13
    IDB_DISK2_SEGMENT = 7023,   // 2 x 13
    IDB_BAR_MARK = 7025,        // 2 x 13
    IDB_TIME_CHECK_BOX = 7027,  // 156 x 13: twelve box images, magenta transparent
};

// The bitmap as an RGB32 image; a null image for a number the library lacks.
QImage LoadStatusBitmap(win::UINT id);

}  // namespace varrow
