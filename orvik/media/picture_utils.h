#pragma once
// Helpers for 24-bit RGB picture buffers (rows of exactly width x 3 bytes,
// blue-green-red as device-independent bitmaps keep them) and tightly packed
// planar 4:2:0 buffers (Y, then U, then V).
#include <cstdint>

#include "platform/win/win_types.h"

namespace orvik {

// The 40-byte header of a device-independent bitmap.
struct BITMAPINFOHEADER {
    win::DWORD biSize;
    win::LONG biWidth;
    win::LONG biHeight;
    win::WORD biPlanes;
    win::WORD biBitCount;
    win::DWORD biCompression;
    win::DWORD biSizeImage;
    win::LONG biXPelsPerMeter;
    win::LONG biYPelsPerMeter;
    win::DWORD biClrUsed;
    win::DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Swaps row i with row height - 1 - i in place; fewer than 2 rows (or a bad
// argument) leave the buffer unchanged.
void FlipImageVertical(int width, int height, uint8_t* rgb);

// Planar 4:2:0 <-> 24-bit RGB with BT.601 coefficients, not flipped. False
// for a null buffer or a size that is not positive and even.
bool ConvertYuv420ToRgb24(const uint8_t* yuv, uint8_t* rgb, int width, int height);
bool ConvertRgb24ToYuv420(const uint8_t* rgb, uint8_t* yuv, int width, int height);
// The same conversion of a bottom-up picture into an upright one: what
// flipping a copy and converting that gives, in one pass without the copy.
bool ConvertBottomUpRgb24ToYuv420(const uint8_t* rgb, uint8_t* yuv, int width, int height);

// A top-down 24-bit header: size 40, the width, the height negated, 1 plane,
// no compression, image size width x 3 x |height|, the rest 0.
void InitBitmapInfo24(BITMAPINFOHEADER* header, int width, int height);

}  // namespace orvik
