#include "platform/media/pixel_filters.h"

#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <cstring>

namespace media {
namespace {

// Filter strength by quantiser 1..31.
constexpr int kStrength[32] = {0, 1, 1, 2, 2, 3, 3, 4,  4,  4,  5,  5,  6,  6,  7,  7,
                               7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12};

int Ramp(int d, int strength) {
    const int a = std::abs(d);
    const int v = std::max(0, a - std::max(0, 2 * (a - strength)));
    return d < 0 ? -v : v;
}

uint8_t Clip(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// a, b | c, d across the edge.
void FilterFour(uint8_t* a, uint8_t* b, uint8_t* c, uint8_t* d, int strength) {
    const int A = *a, B = *b, C = *c, D = *d;
    const int delta = (A - 4 * B + 4 * C - D) / 8;
    const int d1 = Ramp(delta, strength);
    *b = Clip(B + d1);
    *c = Clip(C - d1);
    const int limit = std::abs(d1) / 2;
    const int d2 = std::clamp((A - D) / 4, -limit, limit);
    *a = Clip(A - d2);
    *d = Clip(D + d2);
}

}  // namespace

void DeblockEdgeHorizontal(uint8_t* p, int stride, int quantiser) {
    if (!p) return;
    const int s = kStrength[std::clamp(quantiser, 1, 31)];
    for (int x = 0; x < 8; ++x) FilterFour(p + x - 2 * stride, p + x - stride, p + x, p + x + stride, s);
}

void DeblockEdgeVertical(uint8_t* p, int stride, int quantiser) {
    if (!p) return;
    const int s = kStrength[std::clamp(quantiser, 1, 31)];
    for (int y = 0; y < 8; ++y) {
        uint8_t* r = p + y * stride;
        FilterFour(r - 2, r - 1, r, r + 1, s);
    }
}

namespace {

// out = median(above, line, below), byte by byte; out may be line. Compiled
// for wider vector units too; the loader picks the one the processor has.
[[gnu::target_clones("avx2", "default")]] void MedianLine(uint8_t* out, const uint8_t* above, const uint8_t* line,
                                                          const uint8_t* below, int width) {
    // Byte-wide min and max, so that the loop vectorises.
    for (int x = 0; x < width; ++x) {
        const uint8_t a = above[x], b = line[x], c = below[x];
        const uint8_t lo = a < b ? a : b, hi = a < b ? b : a;
        const uint8_t top = hi < c ? hi : c;
        out[x] = lo > top ? lo : top;
    }
}

}  // namespace

void MedianDeinterlace(uint8_t* plane, int stride, int width, int height) {
    if (!plane || width <= 0 || stride < width) return;
    for (int y = 1; y + 1 < height; y += 2) {
        uint8_t* line = plane + std::ptrdiff_t(y) * stride;
        MedianLine(line, line - stride, line, line + stride, width);
    }
}

void CopyPlaneMedianDeinterlaced(uint8_t* dst, const uint8_t* src, int srcStride, int width, int height) {
    CopyPlaneRowsMedianDeinterlaced(dst, src, srcStride, width, height, 0, height);
}

void CopyPlaneRowsMedianDeinterlaced(uint8_t* dst, const uint8_t* src, int srcStride, int width, int height, int first,
                                     int count) {
    if (!dst || !src || width <= 0 || srcStride < width || first < 0 || count <= 0 || first + count > height) return;
    for (int y = first; y < first + count; ++y) {
        const uint8_t* line = src + std::ptrdiff_t(y) * srcStride;
        uint8_t* out = dst + std::ptrdiff_t(y - first) * width;
        // Odd lines read only even ones, which the copy leaves as they are:
        // the result equals copying first and de-interlacing after.
        if ((y & 1) && y + 1 < height) MedianLine(out, line - srcStride, line, line + srcStride, width);
        else std::memcpy(out, line, size_t(width));
    }
}

}  // namespace media
