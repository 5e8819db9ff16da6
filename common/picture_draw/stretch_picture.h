#pragma once
// Draws a 24-bit top-down picture (blue, green, red) of width x height
// stretched over `target`, pixel for pixel (no smoothing).
#include <cstdint>

#include "platform/ui/dc.h"

void StretchPicture24(ui::CDC& dc, const ui::RECT& target, const uint8_t* bits, int width, int height);
