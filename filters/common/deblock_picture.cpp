/*
 * Smooths the luma plane and then both chroma planes in place. Within a plane the horizontal edges
 * are all done before the vertical ones, so the second pass works on pixels the first has already
 * changed; swapping the passes would change the picture.
 */
#include "filters/common/deblock_picture.h"

#include "platform/media/pixel_filters.h"

namespace zr_filters {
namespace {

// Chroma has half the luma resolution, so one 8x8 block covers a macroblock and the quantiser
// index needs no halving.
void DeblockChroma(uint8_t* plane, int width, int height, const uint8_t* q) {
    const int mbw = width / 16;
    const int stride = width / 2;
    for (int r = 1; r < height / 16; ++r)
        for (int c = 0; c < mbw; ++c)
            media::DeblockEdgeHorizontal(plane + r * 8 * stride + c * 8, stride, q[r * mbw + c]);
    for (int r = 0; r < height / 16; ++r)
        for (int c = 1; c < mbw; ++c)
            media::DeblockEdgeVertical(plane + r * 8 * stride + c * 8, stride, q[r * mbw + c]);
}

}  // namespace

void DeblockPicture(uint8_t* y, uint8_t* u, uint8_t* v, int width, int height, const uint8_t* q) {
    if (!y || !u || !v || !q || width < 16 || height < 16) return;
    const int mbw = width / 16;
    // Row 0 is the picture's border and has no edge to smooth. Two luma blocks share a macroblock
    // in each direction: at width 64, block i = 3, j = 5 uses q[1 * 4 + 2] = q[6].
    for (int i = 1; i < height / 8; ++i)
        for (int j = 0; j < width / 8; ++j)
            media::DeblockEdgeHorizontal(y + i * 8 * width + j * 8, width, q[(i / 2) * mbw + j / 2]);
    for (int i = 0; i < height / 8; ++i)
        for (int j = 1; j < width / 8; ++j)
            media::DeblockEdgeVertical(y + i * 8 * width + j * 8, width, q[(i / 2) * mbw + j / 2]);
    if (height > 31) {
        DeblockChroma(u, width, height, q);
        DeblockChroma(v, width, height, q);
    }
}

}  // namespace zr_filters
