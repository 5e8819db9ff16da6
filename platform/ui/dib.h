#pragma once
// Device-independent bitmaps: the header record, and reading the pixels of a
// packed or split DIB (top-down or bottom-up, 1/4/8/16/24/32 bits) into an image.
#include "platform/ui/ui_defs.h"
#include "platform/win/zr_export.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

namespace ui {

struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;  // > 0 bottom-up, < 0 top-down
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

// The header is followed by the palette (8 bits) or the three colour masks
// (BI_BITFIELDS); callers allocate room for them.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
// The largest side accepted.
constexpr int32_t kMaxDibSide = 16384;

// Bytes of one row (rows are padded to 4 bytes); 0 for a bad size.
ZR_EXPORT size_t DibStride(int32_t width, uint16_t bitCount);
// Bytes the pixels of a valid header take; 0 when the header is bad.
ZR_EXPORT size_t DibImageSize(const BITMAPINFOHEADER& header);
// The pixels as a top-down RGB32 image; false for a bad header (size,
// planes, bit count, compression) or when `bitsSize` is too small.
// `bitsSize` SIZE_MAX trusts the caller, as StretchDIBits does.
ZR_EXPORT bool DibToImage(const BITMAPINFO* info, const void* bits, size_t bitsSize, QImage* out);
// A packed DIB (header, colours, pixels) of `size` bytes.
ZR_EXPORT bool PackedDibToImage(const void* packed, size_t size, QImage* out);
// Bytes of the colours that follow a header: the colour table of 1, 4 and
// 8 bits (biClrUsed entries, all the depth indexes when 0), the three masks
// of bit fields, else 0.
ZR_EXPORT size_t DibColorBytes(const BITMAPINFOHEADER& header);
// An image (any format; read as RGB) in the DIB format of `info` (8, 16,
// 24 or 32 bits): its width, height (the sign gives the row order), bit
// count, compression and
// the colours after the header (8 bits: the nearest colour-table entry;
// bit fields: the three masks; 16 bits BI_RGB: 5-5-5). The image must have
// the header's size; `bitsSize` must hold DibImageSize bytes.
ZR_EXPORT bool ImageToDib(const QImage& image, const BITMAPINFO* info, void* bits, size_t bitsSize);

}  // namespace ui
