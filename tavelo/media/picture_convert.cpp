#include "tavelo/media/picture_convert.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace tavelo {
namespace {

// Fixed point with 16 fraction bits.
struct YuvTables {
    std::array<int32_t, 256> luma, vRed, uBlue, uGreen, vGreen;
    YuvTables() {
        for (int i = 0; i < 256; ++i) {
            luma[size_t(i)] = 76310 * (i - 16);
            vRed[size_t(i)] = 104635 * (i - 128);
            uBlue[size_t(i)] = 132278 * (i - 128);
            uGreen[size_t(i)] = -25690 * (i - 128);
            vGreen[size_t(i)] = -53294 * (i - 128);
        }
    }
};

const YuvTables& Tables() {
    static const YuvTables tables;
    return tables;
}

uint8_t Clamp(int v) { return uint8_t(std::clamp(v, 0, 255)); }

bool Letterbox(int* width, int* height, uint8_t* picture, uint8_t* scratch, int bytesPerPixel,
               void (*fillBlack)(uint8_t*, size_t)) {
    if (!width || !height || !picture || !scratch || *width <= 0 || *height <= 0) return false;
    const size_t row = size_t(*width) * size_t(bytesPerPixel);
    const int newHeight = 4 * *height / 3;
    const int top = (newHeight - *height) / 2;
    fillBlack(scratch, row * size_t(newHeight));
    std::memcpy(scratch + row * size_t(top), picture, row * size_t(*height));
    std::memcpy(picture, scratch, row * size_t(newHeight));
    *height = newHeight;
    return true;
}

void FillBlackBgr(uint8_t* p, size_t n) { std::memset(p, 0, n); }

void FillBlackYuy2(uint8_t* p, size_t n) {
    for (size_t i = 0; i + 1 < n; i += 2) {
        p[i] = 0x10;      // Y 16
        p[i + 1] = 0x80;  // U or V 128
    }
}

}  // namespace

void YuyvToBgr24Flipped(const uint8_t* packed, uint8_t* bgr, int width, int height) {
    if (!packed || !bgr || width < 2 || height < 1) return;
    const YuvTables& t = Tables();
    const size_t inRow = size_t(width) * 2, outRow = size_t(width) * 3;
    for (int r = 0; r < height; ++r) {
        const uint8_t* in = packed + inRow * size_t(r);
        uint8_t* out = bgr + outRow * size_t(height - 1 - r);
        for (int x = 0; x + 1 < width; x += 2, in += 4) {
            const int u = in[1], v = in[3];
            for (int k = 0; k < 2; ++k) {
                const int32_t y = t.luma[in[k * 2]];
                *out++ = Clamp((y + t.uBlue[size_t(u)]) >> 16);
                *out++ = Clamp((y + t.uGreen[size_t(u)] + t.vGreen[size_t(v)]) >> 16);
                *out++ = Clamp((y + t.vRed[size_t(v)]) >> 16);
            }
        }
    }
}

void Rgb24ToYuv420(const uint8_t* bgr, int bgrStride, uint8_t* y, uint8_t* u, uint8_t* v, int yStride, int uvStride,
                   int width, int height) {
    if (!bgr || !y || !u || !v || width < 2 || height < 2) return;
    for (int r = 0; r + 1 < height; r += 2) {
        for (int x = 0; x + 1 < width; x += 2) {
            int uSum = 0, vSum = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const uint8_t* p = bgr + std::ptrdiff_t(r + dy) * bgrStride + std::ptrdiff_t(x + dx) * 3;
                    const int b = p[0], g = p[1], red = p[2];
                    y[std::ptrdiff_t(r + dy) * yStride + x + dx] = Clamp(((66 * red + 129 * g + 25 * b) >> 8) + 16);
                    uSum += ((112 * b - 73 * g - 37 * red) >> 8) + 128;
                    vSum += ((112 * red - 93 * g - 17 * b) >> 8) + 128;
                }
            }
            u[std::ptrdiff_t(r / 2) * uvStride + x / 2] = Clamp((uSum + 2) >> 2);
            v[std::ptrdiff_t(r / 2) * uvStride + x / 2] = Clamp((vSum + 2) >> 2);
        }
    }
}

void Rgb24ToI420(const uint8_t* bgr, uint8_t* out, int width, int height) {
    if (!out || width <= 0 || height <= 0) return;
    const size_t ySize = size_t(width) * size_t(height);
    Rgb24ToYuv420(bgr, width * 3, out, out + ySize, out + ySize + ySize / 4, width, width / 2, width, height);
}

bool LetterboxBgr24To4x3(int* width, int* height, uint8_t* picture, uint8_t* scratch) {
    return Letterbox(width, height, picture, scratch, 3, FillBlackBgr);
}

bool LetterboxYuy2To4x3(int* width, int* height, uint8_t* picture, uint8_t* scratch) {
    return Letterbox(width, height, picture, scratch, 2, FillBlackYuy2);
}

void CopyRows24(const uint8_t* picture, int width, int height, uint8_t* out, size_t stride, bool doubled,
                bool bottomUp) {
    if (!picture || !out || width <= 0 || height <= 0) return;
    const size_t row = size_t(width) * 3;
    if (stride < row) return;
    const int rows = doubled ? 2 * height : height;
    for (int r = 0; r < rows; ++r) {
        uint8_t* dst = out + size_t(bottomUp ? rows - 1 - r : r) * stride;
        std::memcpy(dst, picture + size_t(doubled ? r / 2 : r) * row, row);
        std::memset(dst + row, 0, stride - row);
    }
}

void PremultiplyAlpha(uint8_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return;
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = pixels + i * 4;
        const int a = p[3];
        const uint8_t first = p[0], third = p[2];
        p[0] = uint8_t((third * a + 1) >> 8);
        p[1] = uint8_t((p[1] * a + 1) >> 8);
        p[2] = uint8_t((first * a + 1) >> 8);
    }
}

}  // namespace tavelo
