#pragma once
// Small pixel filters of the picture pipelines.
#include <cstdint>

#include "platform/win/zr_export.h"

namespace media {

// Smooths the 8 pixels along a block edge by the quantiser (1..31; values
// outside are clamped) in the manner of the H.263 deblocking filter: two
// pixels each side of the edge move towards each other, strong steps (real
// picture edges) are left alone.
// DeblockEdgeHorizontal: the edge lies between row `p - stride` and row `p`,
// pixels p[0..7]. DeblockEdgeVertical: between column p[-1] and p[0], rows
// p, p + stride, ... 8 rows.
ZR_EXPORT void DeblockEdgeHorizontal(uint8_t* p, int stride, int quantiser);
ZR_EXPORT void DeblockEdgeVertical(uint8_t* p, int stride, int quantiser);

// Median line de-interlace: every odd line that has a line below becomes the
// median of the line above, itself and the line below.
ZR_EXPORT void MedianDeinterlace(uint8_t* plane, int stride, int width, int height);

// The same de-interlace done while copying a plane into a packed one (rows
// of `width` bytes back to back): one pass over the picture instead of a
// copy and a second pass. The source is left as it is.
ZR_EXPORT void CopyPlaneMedianDeinterlaced(uint8_t* dst, const uint8_t* src, int srcStride, int width, int height);

// Rows first .. first + count - 1 of that de-interlaced copy of a plane of
// `height` rows, written to dst back to back: a strip at a time, so that a
// consumer can read each strip while it is still in the cache.
ZR_EXPORT void CopyPlaneRowsMedianDeinterlaced(uint8_t* dst, const uint8_t* src, int srcStride, int width, int height,
                                               int first, int count);

}  // namespace media
