/*
 * Flips and converts 24-bit and planar 4:2:0 pictures in caller-owned buffers and fills bitmap
 * headers. The conversions only check for null, describe the planes and leave the work to the
 * platform's converter; both RGB to planar forms share one helper and differ in its flip argument.
 */
#include "orvik/media/picture_utils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/media/color_convert.h"

namespace orvik {

void FlipImageVertical(int width, int height, uint8_t* rgb) {
    if (!rgb || width <= 0 || height < 2) return;
    const size_t row = static_cast<size_t>(width) * 3;
    // The middle row of an odd height stays put: with 5 rows, 0 and 4 then 1 and 3 are swapped.
    for (int i = 0; i < height / 2; ++i)
        std::swap_ranges(rgb + row * i, rgb + row * (i + 1), rgb + row * (height - 1 - i));
}

bool ConvertYuv420ToRgb24(const uint8_t* yuv, uint8_t* rgb, int width, int height) {
    if (!yuv || !rgb) return false;
    // The cast is needed because the same plane description also serves as a destination; here it
    // is passed as the source.
    const media::PlanarPicture src = media::I420Planes(const_cast<uint8_t*>(yuv), width, height);
    return media::ConvertFromPlanar(src, rgb, width * 3, media::PackedFormat::BGR24, width, height, false);
}

namespace {
bool Rgb24ToYuv420(const uint8_t* rgb, uint8_t* yuv, int width, int height, bool flip) {
    if (!yuv || !rgb) return false;
    const media::PlanarPicture dst = media::I420Planes(yuv, width, height);
    return media::ConvertToPlanar(rgb, width * 3, media::PackedFormat::BGR24, dst, width, height, flip);
}
}  // namespace

bool ConvertRgb24ToYuv420(const uint8_t* rgb, uint8_t* yuv, int width, int height) {
    return Rgb24ToYuv420(rgb, yuv, width, height, false);
}

bool ConvertBottomUpRgb24ToYuv420(const uint8_t* rgb, uint8_t* yuv, int width, int height) {
    return Rgb24ToYuv420(rgb, yuv, width, height, true);
}

void InitBitmapInfo24(BITMAPINFOHEADER* header, int width, int height) {
    if (!header) return;
    std::memset(header, 0, sizeof *header);
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    // Negated in 64 bits, so the lowest int does not overflow in the negation. For 352 x 288 the
    // height becomes -288 and the image size 304128.
    header->biHeight = static_cast<win::LONG>(-static_cast<int64_t>(height));
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biSizeImage = static_cast<win::DWORD>(static_cast<int64_t>(width) * 3 * std::llabs(height));
}

}  // namespace orvik
