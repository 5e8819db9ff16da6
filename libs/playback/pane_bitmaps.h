#pragma once
// The bitmaps built into the library: 3001, the pattern OR-ed over minutes
// with flag 0x20 (16 pixels wide, the data row's height). The check boxes
// use the controls' own built-in strip 17.
#include <QImage>

namespace playback {

constexpr unsigned kPatternBitmapId = 3001;
constexpr int kPatternWidth = 16;

QImage PatternBitmap();

}  // namespace playback
