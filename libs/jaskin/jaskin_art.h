#pragma once
// The multi-window's own bitmaps, built into the library.
#include "platform/win/win_types.h"

#include <QImage>

namespace jaskin {

enum JaskinBitmap : win::UINT {
    IDR_JASKIN_TOOLBAR = 128,  // 360 x 32: ten 36 x 32 buttons on RGB(192,192,192)
    IDB_SPEAKER = 146,         // 12 x 12, black transparent
    IDB_DOME = 147,
    IDB_DOME_GREY = 191,
    IDB_SPEAKER_GREY = 192,
};

// The bitmap as an RGB32 image; a null image for a number the library lacks.
QImage LoadJaskinBitmap(win::UINT id);

}  // namespace jaskin
