#pragma once
// Fitting decoded pictures of the older private streams to the stream's
// size: full-width pictures (704 or 720 pixels) halved to a 352-pixel
// stream, and the luma of interlaced full-height pictures smoothed.
#include <cstddef>
#include <cstdint>

#include "imports/avdecode/decoded_picture.h"

namespace zr_filters {

// Widths 352, 704 or 720 with heights 240, 288, 480 or 576.
bool IsSupportedPictureSize(const tagDecodedPicture& picture);

// Every output byte is (a + b + 1) / 2 of two neighbouring input bytes, in
// groups of 16 input bytes (inWidth / 16 groups a row). The output may lie
// in the same buffer ahead of the input.
void HalveRow(uint8_t* out, int outStride, const uint8_t* in, int inStride, int inWidth, int rows);

// Brings a picture wider than 360 pixels to a stream 352 pixels wide, into
// `buffer` (352 x height x 3 / 2 bytes at least; it may hold the picture
// itself, tightly): above 288 lines only every second row is used, no more
// rows than the stream's height; a picture wider than 704 loses 8 columns
// at the left (chroma 4) and keeps 704. The Y plane goes to `buffer` at
// stride 352, U and V follow it at stride 176. `picture` then describes
// the result (352 x the rows made). Pictures of 360 pixels or less, and
// streams of another width, are left alone.
void ScaleToHalf(tagDecodedPicture* picture, int32_t streamWidth, int32_t streamHeight, uint8_t* buffer);

// Copies the Y plane into `buffer` at the width rounded up to 16 (where the
// picture does not already lie there so) and makes every odd row but the
// last the median of itself and its two neighbours, over the width rounded
// down to 8. Chroma is left where it is. `buffer` holds `bufferSize` bytes;
// when the picture's planes lie inside it, the plane goes behind them.
void DeinterlaceLuma(tagDecodedPicture* picture, uint8_t* buffer, size_t bufferSize);

}  // namespace zr_filters
