/*
 * Converts pixels between the DIB memory layout and QImage, in both directions. DibImageSize is
 * the gate: it gives 0 for a header that HeaderOk refuses, and the converters stop on that 0
 * before they touch a colour or a pixel. PackedDibToImage works out where the colours end and
 * hands over to DibToImage, which loads masks or palette and then fills the image from its top row
 * down, whatever the stored order. ImageToDib goes the other way, into a buffer the caller owns.
 * Nothing is kept between calls.
 */
#include "platform/ui/dib.h"

#include <bit>
#include <cstring>
#include <limits>

namespace ui {

namespace {

// Scales a masked field to 0..255.
uint8_t Field(uint32_t value, uint32_t mask) {
    // A zero mask has no lowest bit to shift by and would make max 0, a division by zero. With
    // mask 0x7C00 the shift is 10 and max 31, so a field of 16 gives 16 * 255 / 31 = 131.
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    return static_cast<uint8_t>(((value & mask) >> shift) * 255 / max);
}

bool HeaderOk(const BITMAPINFOHEADER& h) {
    // biSize is later used as an offset to the colours, so it must cover the base record; the
    // upper bound keeps that offset small.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 1024) return false;
    if (h.biWidth <= 0 || h.biWidth > kMaxDibSide) return false;
    // The minimum has no positive counterpart in 32 bits, and a top-down height gets negated
    // later.
    if (h.biHeight == 0 || h.biHeight == std::numeric_limits<int32_t>::min()) return false;
    if (h.biHeight > kMaxDibSide || h.biHeight < -kMaxDibSide) return false;
    if (h.biPlanes != 1) return false;
    switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 24: return h.biCompression == BI_RGB;
    case 16:
    case 32: return h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS;
    default: return false;
    }
}

// Colours in the table of a palette image: the count used, or all that the
// depth can index when it is 0 or too large.
uint32_t PaletteEntries(const BITMAPINFOHEADER& h) {
    // Needs a depth of 1 to 8, which both callers check first. The result is then at most 256, the
    // size of the palette array in DibToImage.
    const uint32_t all = 1u << h.biBitCount;
    return h.biClrUsed == 0 || h.biClrUsed > all ? all : h.biClrUsed;
}

// A 0..255 value scaled into a mask's field (the inverse of Field).
uint32_t ToField(uint32_t value, uint32_t mask) {
    if (!mask) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    // Adding 127 rounds to the nearest step, so 5-bit fields survive a round trip: 131 with mask
    // 0x7C00 gives (131 * 31 + 127) / 255 = 16, the field that Field turned into 131.
    return (((value * max + 127) / 255) << shift) & mask;
}

}  // namespace

size_t DibStride(int32_t width, uint16_t bitCount) {
    if (width <= 0 || width > kMaxDibSide || bitCount == 0 || bitCount > 32) return 0;
    // Rounds the bits up to whole 32-bit units. 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 units, so 12 bytes: 9 of pixels and 3 of padding.
    return ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
}

size_t DibImageSize(const BITMAPINFOHEADER& h) {
    if (!HeaderOk(h)) return 0;
    // Only the magnitude of the height counts here; biSizeImage is not consulted.
    const size_t rows = static_cast<size_t>(h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight);
    return DibStride(h.biWidth, h.biBitCount) * rows;
}

// The length of `info` is not passed, so the caller must make sure that biSize + DibColorBytes
// bytes can be read from it. `out` is assigned only on success and keeps its old image on every
// false return.
bool DibToImage(const BITMAPINFO* info, const void* bits, size_t bitsSize, QImage* out) {
    if (!info || !bits || !out) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const size_t need = DibImageSize(h);
    if (!need || bitsSize < need) return false;
    const int width = h.biWidth;
    const bool bottomUp = h.biHeight > 0;
    const int height = bottomUp ? h.biHeight : -h.biHeight;
    const size_t stride = DibStride(width, h.biBitCount);
    // The colours follow the header (it may be longer than the base record).
    const auto* colours = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    // These stay zero for 32-bit BI_RGB, whose pixels are copied without masks.
    uint32_t masks[3] = {0, 0, 0};
    if (h.biCompression == BI_BITFIELDS) {
        std::memcpy(masks, colours, sizeof(masks));
        // A missing mask is refused here, as Field would read that channel as 0 in every pixel.
        if (!masks[0] || !masks[1] || !masks[2]) return false;
    } else if (h.biBitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }
    uint32_t palette[256] = {};
    if (h.biBitCount <= 8) {
        const uint32_t count = PaletteEntries(h);
        for (uint32_t i = 0; i < count; ++i) {
            RGBQUAD q;
            std::memcpy(&q, colours + i * 4, 4);
            palette[i] = 0xFF000000u | (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
        }
        // A pixel may hold an index past the colours in the table; it comes out opaque black.
        for (uint32_t i = count; i < 256; ++i) palette[i] = 0xFF000000u;
    }
    QImage img(width, height, QImage::Format_RGB32);
    if (img.isNull()) return false;
    const auto* src = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < height; ++y) {
        // In a bottom-up DIB of 3 rows, image row 0 comes from stored row 2.
        const uint8_t* row = src + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
        auto* dst = reinterpret_cast<uint32_t*>(img.scanLine(y));
        switch (h.biBitCount) {
        case 1:
            // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5.
            for (int x = 0; x < width; ++x) dst[x] = palette[(row[x / 8] >> (7 - x % 8)) & 1];
            break;
        case 4:
            // The even pixel is the high half of the byte, the odd one the low half.
            for (int x = 0; x < width; ++x) dst[x] = palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
            break;
        case 8:
            for (int x = 0; x < width; ++x) dst[x] = palette[row[x]];
            break;
        case 16:
            for (int x = 0; x < width; ++x) {
                // The low byte comes first: bytes 00 7C make 0x7C00, pure red in 5-5-5.
                const uint32_t v = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
                dst[x] = 0xFF000000u | (uint32_t{Field(v, masks[0])} << 16) | (uint32_t{Field(v, masks[1])} << 8) |
                         Field(v, masks[2]);
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = row + 3 * x;
                dst[x] = 0xFF000000u | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
            }
            break;
        case 32:
            for (int x = 0; x < width; ++x) {
                uint32_t v;
                // Copied rather than read through a pointer, since `bits` need not be aligned for
                // 32-bit access.
                std::memcpy(&v, row + 4 * x, 4);
                dst[x] = h.biCompression == BI_BITFIELDS ? 0xFF000000u | (uint32_t{Field(v, masks[0])} << 16) |
                                                               (uint32_t{Field(v, masks[1])} << 8) | Field(v, masks[2])
                                                         : 0xFF000000u | (v & 0x00FFFFFFu);
            }
            break;
        default: return false;
        }
    }
    *out = std::move(img);
    return true;
}

bool PackedDibToImage(const void* packed, size_t size, QImage* out) {
    if (!packed || size < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, packed, sizeof(h));
    // The header must pass before DibColorBytes is asked, as its fields decide the offset. An
    // 8-bit header of 40 bytes with biClrUsed 0 puts the pixels at 40 + 1024 = 1064.
    if (!DibImageSize(h) || h.biSize > size) return false;
    const size_t offset = h.biSize + DibColorBytes(h);
    // Without this test size - offset would wrap to a huge number and pass the size check in
    // DibToImage.
    if (offset > size) return false;
    return DibToImage(static_cast<const BITMAPINFO*>(packed), static_cast<const uint8_t*>(packed) + offset,
                      size - offset, out);
}

size_t DibColorBytes(const BITMAPINFOHEADER& h) {
    if (h.biCompression == BI_BITFIELDS) return 12;
    // Does not check the header as a whole, so depths outside 1 to 8 must be kept away from the
    // shift in PaletteEntries.
    if (h.biBitCount >= 1 && h.biBitCount <= 8) return 4u * PaletteEntries(h);
    return 0;
}

bool ImageToDib(const QImage& image, const BITMAPINFO* info, void* bits, size_t bitsSize) {
    if (!info || !bits) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const size_t need = DibImageSize(h);
    const bool bottomUp = h.biHeight > 0;
    const int height = bottomUp ? h.biHeight : -h.biHeight;
    // There is no scaling or cropping: the image must match the header exactly. The buffer is
    // still untouched at this point.
    if (!need || bitsSize < need || image.width() != h.biWidth || image.height() != height) return false;
    // Brings every pixel to one 32-bit value with red in bits 16 to 23, which the shifts below
    // rely on.
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const auto* colours = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    // The 5-5-5 layout of 16-bit BI_RGB is the default; 8 and 24 bits do not use the masks.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (h.biCompression == BI_BITFIELDS) {
        std::memcpy(masks, colours, sizeof(masks));
        if (!masks[0] || !masks[1] || !masks[2]) return false;
    } else if (h.biBitCount == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    const uint32_t paletteSize = static_cast<uint32_t>(DibColorBytes(h) / 4);
    const size_t stride = DibStride(h.biWidth, h.biBitCount);
    auto* out = static_cast<uint8_t*>(bits);
    // Gives the padding at the end of each row a defined value, since the loop writes only pixels.
    std::memset(out, 0, need);
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
        uint8_t* row = out + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
        for (int x = 0; x < h.biWidth; ++x) {
            const uint32_t r = (src[x] >> 16) & 0xFF, g = (src[x] >> 8) & 0xFF, b = src[x] & 0xFF;
            switch (h.biBitCount) {
            case 8: {
                uint32_t best = 0, bestDistance = UINT32_MAX;
                // An exact match has distance 0 and ends the search; on a tie the lower index
                // stays. For the colour (250, 0, 0), black is at 62500 and (255, 0, 0) at 25, so
                // the latter wins.
                for (uint32_t i = 0; i < paletteSize && bestDistance; ++i) {
                    const uint8_t* q = colours + i * 4;
                    const int dr = int(q[2]) - int(r), dg = int(q[1]) - int(g), db = int(q[0]) - int(b);
                    const uint32_t distance = uint32_t(dr * dr + dg * dg + db * db);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = i;
                    }
                }
                row[x] = static_cast<uint8_t>(best);
                break;
            }
            case 16: {
                const uint32_t v = ToField(r, masks[0]) | ToField(g, masks[1]) | ToField(b, masks[2]);
                // Low byte first, as DibToImage reads it: white in 5-5-5 is 0x7FFF, stored as FF
                // 7F.
                row[2 * x] = static_cast<uint8_t>(v);
                row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                break;
            }
            case 24:
                row[3 * x] = static_cast<uint8_t>(b);
                row[3 * x + 1] = static_cast<uint8_t>(g);
                row[3 * x + 2] = static_cast<uint8_t>(r);
                break;
            case 32: {
                const uint32_t v = ToField(r, masks[0]) | ToField(g, masks[1]) | ToField(b, masks[2]);
                std::memcpy(row + 4 * x, &v, 4);
                break;
            }
            // Depths 1 and 4 pass the header check but cannot be written; by now the buffer has
            // been zeroed.
            default: return false;
            }
        }
    }
    return true;
}

}  // namespace ui
