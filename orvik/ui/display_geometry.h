#pragma once
// Geometry of the display window's tiles: where a picture lies in its tile
// (16:9 sizes letter-boxed), the smart-search grid and the resolution code.
#include <cstdint>

#include "platform/win/win_types.h"

namespace orvik {

bool IsWidePicture(int width, int height);
// The picture's rectangle in the tile (x, y, w, h). `zoom` (picture pixels)
// is adjusted in place for 16:9 pictures; null for none.
win::RECT CalcPictureRect(int x, int y, int w, int h, int picWidth, int picHeight, win::RECT* zoom);
// The smart-search grid of a recorder: 12 x 8 for model 3, else 11 x 9 with
// device flag bit 1 (value 2), else 11 x 8.
void SmartGridSize(uint32_t modelIndex, uint32_t deviceFlags, int* columns, int* rows);
// The recorder's code for a picture size (0 outside 1..2592 x 1..1952).
unsigned ResolutionCode(int width, int height);

}  // namespace orvik
