/*
 * Changes a decoded picture's size or smooths its luma, writing into a buffer of the caller and
 * then pointing the picture's record at the result. ScaleToHalf drops rows by doubling the strides
 * and has HalveRow average the pixel pairs of each plane. DeinterlaceLuma replaces odd luma rows
 * by a median with their neighbours. Both accept a picture that already lies in the buffer, which
 * decides the order of the planes and the place of the output; when their conditions do not hold
 * they return with the record unchanged.
 */
#include "filters/common/picture_fitting.h"

#include <algorithm>
#include <cstring>

namespace zr_filters {
namespace {

constexpr int32_t kHalfWidth = 352;

// For 10, 200, 20 this is max(10, min(200, 20)) = 20: a middle row that sticks out is pulled back
// to the nearer neighbour.
uint8_t Median3(uint8_t a, uint8_t b, uint8_t c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

bool Inside(const uint8_t* p, const uint8_t* buffer, size_t size) { return p >= buffer && p < buffer + size; }

}  // namespace

bool IsSupportedPictureSize(const tagDecodedPicture& picture) {
    const int32_t w = picture.width, h = picture.height;
    return (w == 352 || w == 704 || w == 720) && (h == 240 || h == 288 || h == 480 || h == 576);
}

void HalveRow(uint8_t* out, int outStride, const uint8_t* in, int inStride, int inWidth, int rows) {
    // Input past the last whole group of 16 gives no output: 360 bytes make 22 groups, so 176
    // bytes are written.
    const int groups = inWidth / 16;
    for (int r = 0; r < rows; ++r) {
        uint8_t* o = out + size_t(r) * outStride;
        const uint8_t* i = in + size_t(r) * inStride;
        for (int g = 0; g < groups; ++g, o += 8, i += 16)
            for (int k = 0; k < 8; ++k) o[k] = uint8_t((i[2 * k] + i[2 * k + 1] + 1) / 2);
    }
}

void ScaleToHalf(tagDecodedPicture* picture, int32_t streamWidth, int32_t streamHeight, uint8_t* buffer) {
    if (picture->width <= 360 || streamWidth != kHalfWidth || !buffer) return;
    int yStride = picture->yStride, uStride = picture->uStride, vStride = picture->vStride;
    int rows = picture->height;
    if (rows > 288) {
        yStride *= 2;
        uStride *= 2;
        vStride *= 2;
        rows /= 2;
    }
    // An even count lets the chroma planes have exactly half the rows.
    rows = std::min(rows, streamHeight) & ~1;
    int inWidth = picture->width, lumaFrom = 0, chromaFrom = 0;
    if (inWidth > 704) {
        inWidth = 704;
        lumaFrom = 8;
        chromaFrom = 4;
    }
    // Luma first: the output runs ahead of the input when both share the buffer.
    uint8_t* y = buffer;
    // In a shared buffer this place still lies over the input's luma, which must have been read by
    // then. For a tight 704 x 480 picture the output ends at byte 126720, well before the input's
    // U plane at 337920.
    uint8_t* u = y + size_t(kHalfWidth) * rows;
    uint8_t* v = u + size_t(kHalfWidth / 2) * (rows / 2);
    HalveRow(y, kHalfWidth, picture->y + lumaFrom, yStride, inWidth, rows);
    HalveRow(u, kHalfWidth / 2, picture->u + chromaFrom, uStride, inWidth / 2, rows / 2);
    HalveRow(v, kHalfWidth / 2, picture->v + chromaFrom, vStride, inWidth / 2, rows / 2);
    picture->width = kHalfWidth;
    picture->height = rows;
    picture->y = y;
    picture->u = u;
    picture->v = v;
    picture->yStride = kHalfWidth;
    picture->uStride = picture->vStride = kHalfWidth / 2;
}

void DeinterlaceLuma(tagDecodedPicture* picture, uint8_t* buffer, size_t bufferSize) {
    const int w = picture->width, h = picture->height;
    const int stride = (w + 15) & ~15;
    if (!buffer || w <= 0 || h <= 0 || size_t(stride) * h > bufferSize) return;
    uint8_t* plane = buffer;
    if (Inside(picture->y, buffer, bufferSize)) {
        // Planes kept in the buffer (a tight copy): in place when the rows
        // already lie at the stride, else behind the picture.
        if (picture->y != buffer || picture->yStride != stride) {
            // Past the tight planes, rounded up to 16, so that the copy overwrites neither its own
            // source nor the chroma.
            const size_t behind = (size_t(w) * h * 3 / 2 + 15) & ~size_t(15);
            if (behind + size_t(stride) * h > bufferSize) return;
            plane = buffer + behind;
        }
    }
    if (plane != picture->y)
        for (int r = 0; r < h; ++r)
            std::memcpy(plane + size_t(r) * stride, picture->y + size_t(r) * picture->yStride, size_t(w));
    const int columns = w & ~7;
    // Only odd rows change and only even rows serve as neighbours, so working in place is exact.
    // With 576 rows the last one filtered is 573; row 575 has none below it.
    for (int k = 0; k <= h / 2 - 2; ++k) {
        const uint8_t* above = plane + size_t(2 * k) * stride;
        uint8_t* row = plane + size_t(2 * k + 1) * stride;
        const uint8_t* below = plane + size_t(2 * k + 2) * stride;
        for (int c = 0; c < columns; ++c) row[c] = Median3(above[c], row[c], below[c]);
    }
    picture->y = plane;
    picture->yStride = stride;
}

}  // namespace zr_filters
