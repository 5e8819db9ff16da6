#pragma once
// The accurate integer forward DCT of an 8 x 8 block: 13-bit fixed-point
// constants, rows then columns with 4 fraction bits kept between the passes,
// rounding before every shift. The output is 8 times the orthonormal DCT.
#include <cstdint>

namespace jpeg_fdct {

// `samples` and `out` in natural (row-major) order; samples as they are
// (0..255, no level shift).
void ForwardDct(const uint8_t samples[64], int32_t out[64]);

}  // namespace jpeg_fdct
