#pragma once
// Colour conversion between planar 4:2:0 and packed pictures (BT.601).
// Planar to packed YUV is our own interleave (the bytes of xvidcore's
// conversion), BGR libswscale's with xvidcore's coefficients; packed to
// planar uses them too. Optional vertical flip. Sizes must be positive and even.
#include <cstdint>

#include "platform/win/zr_export.h"

namespace media {

enum class PackedFormat {
    YUY2,   // Y0 U Y1 V
    UYVY,   // U Y0 V Y1
    BGR24,  // blue, green, red
    BGR32,  // blue, green, red, 255 (a QImage RGB32 pixel)
};

struct PlanarPicture {
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    int yStride;
    int uvStride;
};

ZR_EXPORT int BytesPerPixel(PackedFormat format);

// Planar 4:2:0 -> packed rows of dstStride bytes; nothing past a row's
// pixels is written. Returns false for bad arguments or when libswscale
// refuses.
ZR_EXPORT bool ConvertFromPlanar(const PlanarPicture& src, uint8_t* dst, int dstStride, PackedFormat format, int width,
                                 int height, bool flip);

// Planar 4:2:0 of width x height -> packed 4:2:2 (YUY2 or UYVY) rows of
// dstWidth x dstHeight, stretched nearest-pixel in the same pass: the bytes
// that converting at the picture's own size and stretch-blitting that give.
// Destination pixel (x, y) takes its luma from source pixel (x * width /
// dstWidth, y * height / dstHeight), each pair its chroma from the source
// pair under its first pixel; an odd last pixel writes only its luma and its
// pair's chroma. False for bad arguments or another format.
ZR_EXPORT bool ConvertFromPlanarStretched(const PlanarPicture& src, int width, int height, uint8_t* dst, int dstStride,
                                          PackedFormat format, int dstWidth, int dstHeight);

// Packed rows of srcStride bytes -> planar 4:2:0.
ZR_EXPORT bool ConvertToPlanar(const uint8_t* src, int srcStride, PackedFormat format, const PlanarPicture& dst,
                               int width, int height, bool flip);

// A tightly packed I420 buffer (Y, then U, then V) as a PlanarPicture.
ZR_EXPORT PlanarPicture I420Planes(uint8_t* buffer, int width, int height);

}  // namespace media
