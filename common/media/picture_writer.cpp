/*
 * Turns a decoded planar picture into one contiguous buffer, either by copying its three planes
 * row by row or by handing them to a colour converter, and smooths block edges in such a buffer.
 * Pictures are written only after the size, capacity, plane and stride checks of WritePicture; a
 * packed I420 source is wrapped as a decoded picture to take the same path. Deblocking works in
 * place on Y, U and V in turn.
 */
#include "common/media/picture_writer.h"

#include <cstring>

#include "common/media/frame_pool.h"
#include "platform/media/color_convert.h"
#include "platform/media/pixel_filters.h"

namespace media {
namespace {

void CopyPlane(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t width, int32_t rows) {
    for (int32_t r = 0; r < rows; ++r)
        std::memcpy(dst + size_t(r) * size_t(width), src + ptrdiff_t(r) * stride, size_t(width));
}

media::PackedFormat Packed(PictureFormat format) {
    return format == PictureFormat::YUY2 ? media::PackedFormat::YUY2 : media::PackedFormat::BGR24;
}

// mbShift is log2 of a macroblock's width in this plane: 4 for luma, 3 for chroma. Column 24 thus
// lies in macroblock 1 of luma but 3 of chroma.
void DeblockPlane(uint8_t* plane, int32_t width, int32_t height, int mbShift, const uint8_t* quants, int32_t mbColumns,
                  int32_t mbRows) {
    auto quant = [&](int32_t x, int32_t y) {
        int32_t mx = x >> mbShift, my = y >> mbShift;
        // A picture larger than the quantiser table borrows the last column's or row's entry
        // instead of reading past it.
        if (mx >= mbColumns) mx = mbColumns - 1;
        if (my >= mbRows) my = mbRows - 1;
        return int(quants[size_t(my) * size_t(mbColumns) + size_t(mx)]);
    };
    // Starts at 8 because row 0 has no block above. Only full runs of 8 are filtered: a 180-wide
    // plane leaves its last 4 columns out of this pass. The vertical edges below then work on its
    // result.
    for (int32_t y = 8; y + 2 <= height; y += 8)
        for (int32_t x = 0; x + 8 <= width; x += 8)
            media::DeblockEdgeHorizontal(plane + size_t(y) * size_t(width) + size_t(x), width, quant(x, y));
    for (int32_t y = 0; y + 8 <= height; y += 8)
        for (int32_t x = 8; x + 2 <= width; x += 8)
            media::DeblockEdgeVertical(plane + size_t(y) * size_t(width) + size_t(x), width, quant(x, y));
}

}  // namespace

uint32_t PictureBytes(PictureFormat format, int32_t width, int32_t height) {
    const uint32_t i420 = I420PictureSize(width, height);
    if (i420 == 0 || width < 2 || height < 2) return 0;
    switch (format) {
    case PictureFormat::I420: return i420;
    case PictureFormat::YUY2: return uint32_t(width) * uint32_t(height) * 2;
    case PictureFormat::RGB24: return uint32_t(width) * uint32_t(height) * 3;
    }
    return 0;
}

bool WritePicture(const tagDecodedPicture& p, PictureFormat format, uint8_t* out, uint32_t capacity,
                  bool deinterlaceLuma) {
    const uint32_t bytes = PictureBytes(format, p.width, p.height);
    if (!out || bytes == 0 || bytes > capacity || !p.y || !p.u || !p.v) return false;
    if (p.yStride < p.width || p.uStride < p.width / 2 || p.vStride < p.width / 2) return false;
    if (format == PictureFormat::I420) {
        const size_t ySize = size_t(p.width) * size_t(p.height);
        // For 704 x 480 the luma takes 337,920 bytes, so U starts there and V at 422,400.
        const size_t cSize = ySize / 4;
        if (deinterlaceLuma) media::CopyPlaneMedianDeinterlaced(out, p.y, p.yStride, p.width, p.height);
        else CopyPlane(out, p.y, p.yStride, p.width, p.height);
        CopyPlane(out + ySize, p.u, p.uStride, p.width / 2, p.height / 2);
        CopyPlane(out + ySize + cSize, p.v, p.vStride, p.width / 2, p.height / 2);
        return true;
    }
    // PlanarPicture has one stride for both chroma planes; the I420 copy above takes each with its
    // own.
    if (p.uStride != p.vStride) return false;
    const media::PlanarPicture planes{p.y, p.u, p.v, p.yStride, p.uStride};
    return media::ConvertFromPlanar(planes, out, p.width * media::BytesPerPixel(Packed(format)), Packed(format),
                                    p.width, p.height, false);
}

bool WriteI420Picture(const uint8_t* i420, int32_t width, int32_t height, PictureFormat format, uint8_t* out,
                      uint32_t capacity) {
    // The size is checked before the plane offsets are built from it.
    if (!i420 || I420PictureSize(width, height) == 0) return false;
    auto* base = const_cast<uint8_t*>(i420);
    const size_t ySize = size_t(width) * size_t(height);
    tagDecodedPicture p{width, height, base, base + ySize, base + ySize + ySize / 4, 0, width, width / 2, width / 2, 0};
    return WritePicture(p, format, out, capacity);
}

void DeblockI420(uint8_t* picture, int32_t width, int32_t height, const uint8_t* quants, int32_t mbColumns,
                 int32_t mbRows) {
    if (!picture || !quants || mbColumns <= 0 || mbRows <= 0 || I420PictureSize(width, height) == 0) return;
    const size_t ySize = size_t(width) * size_t(height);
    DeblockPlane(picture, width, height, 4, quants, mbColumns, mbRows);
    DeblockPlane(picture + ySize, width / 2, height / 2, 3, quants, mbColumns, mbRows);
    DeblockPlane(picture + ySize + ySize / 4, width / 2, height / 2, 3, quants, mbColumns, mbRows);
}

}  // namespace media
