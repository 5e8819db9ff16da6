#pragma once
// The bitmaps built into the e-map library (res/, drawn by tools/make-art
// --hollin): the camera and sensor icons (40 x 40, white transparent) and
// the thumbnail of a map that is a CAD drawing.
#include "platform/ui/ui_defs.h"

#include <QImage>

namespace hollin {

constexpr ui::UINT IDB_HOLLIN_DRAWING_MAP = 190;
constexpr ui::UINT IDB_HOLLIN_CAMERA = 218;
constexpr ui::UINT IDB_HOLLIN_SENSOR = 220;

// A null image for an id that is not built in.
QImage LoadHollinBitmap(ui::UINT id);

}  // namespace hollin
