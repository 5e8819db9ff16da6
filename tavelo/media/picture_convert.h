#pragma once
// The viewer's picture helpers: packed 4:2:2 to flipped 24-bit BGR, 24-bit
// BGR to planar 4:2:0 for the still encoder, letterboxing of wide pictures
// to 4:3, row copies with line doubling and flipping, and alpha
// premultiplication of 4-byte pixels.
#include <cstddef>
#include <cstdint>

namespace tavelo {

// Y0 U Y1 V input; blue, green, red output with the first input row last.
void YuyvToBgr24Flipped(const uint8_t* packed, uint8_t* bgr, int width, int height);

// One U and one V sample per 2 x 2 block; rows are taken in pairs.
void Rgb24ToYuv420(const uint8_t* bgr, int bgrStride, uint8_t* y, uint8_t* u, uint8_t* v, int yStride, int uvStride,
                   int width, int height);
// Planar I420 (Y, then U, then V) at `out`.
void Rgb24ToI420(const uint8_t* bgr, uint8_t* out, int width, int height);

// Pads the picture with black rows above and below to 4 x height / 3 rows,
// in place; `picture` must hold the taller picture and `scratch` as much.
// False (nothing changed) for a bad size.
bool LetterboxBgr24To4x3(int* width, int* height, uint8_t* picture, uint8_t* scratch);
bool LetterboxYuy2To4x3(int* width, int* height, uint8_t* picture, uint8_t* scratch);

// Copies a top-down 24-bit picture (rows of width x 3 bytes) into rows of
// `stride` bytes: each row twice when `doubled` (2 x height rows), bottom
// row first when `bottomUp`. Padding bytes of longer rows are zeroed.
void CopyRows24(const uint8_t* picture, int width, int height, uint8_t* out, size_t stride, bool doubled,
                bool bottomUp);

// Scales the colour bytes of 4-byte pixels by their alpha (fourth byte);
// the first and third bytes change places.
void PremultiplyAlpha(uint8_t* pixels, int width, int height);

}  // namespace tavelo
