#pragma once
// The post-filter over a decoded MPEG-4 picture: the 8x8 block edges of
// luma and chroma smoothed by the 8-pixel edge filters, with the strength
// of each macroblock's quantiser.
#include <cstdint>

namespace zr_filters {

// Tight planes (strides width and width / 2); q holds one quantiser per
// macroblock, width / 16 per macroblock row.
void DeblockPicture(uint8_t* y, uint8_t* u, uint8_t* v, int width, int height, const uint8_t* q);

}  // namespace zr_filters
