/*
 * Merges a text layer into a picture two rows at a time: luma is chosen sample by sample, then the
 * same two layer rows decide whose chroma is kept. That choice reads the layer's luma and not the
 * blended output, where a picture sample may be 16 as well.
 */
#include "filters/common/osd_blend.h"

#include <cstddef>
#include <cstring>

namespace zr_filters {
namespace {

constexpr uint8_t kBlackLuma = 16;
// Two black luma samples side by side, read as one 16-bit word.
constexpr uint16_t kBlackPair = kBlackLuma * 0x0101;

// The loops below load every operand before choosing, so that the
// compiler vectorises them.
void BlendLumaRow(const uint8_t* __restrict layer, const uint8_t* __restrict original, uint8_t* __restrict out,
                  int width) {
    for (int c = 0; c < width; ++c) {
        const uint8_t l = layer[c], o = original[c];
        out[c] = l == kBlackLuma ? o : l;
    }
}

void BlendChromaRow(const uint8_t* __restrict luma0, const uint8_t* __restrict luma1, const uint8_t* __restrict layer,
                    const uint8_t* __restrict original, uint8_t* __restrict out, int half) {
    for (int i = 0; i < half; ++i) {
        uint16_t top, bottom;
        // memcpy reads the pair at any alignment, and as both bytes of 0x1010 are equal, byte
        // order does not matter.
        std::memcpy(&top, luma0 + 2 * i, 2);
        std::memcpy(&bottom, luma1 + 2 * i, 2);
        const uint8_t l = layer[i], o = original[i];
        // & instead of && evaluates both comparisons without a branch. A single layer sample other
        // than 16 gives the whole block the layer's chroma.
        out[i] = (top == kBlackPair) & (bottom == kBlackPair) ? o : l;
    }
}

}  // namespace

[[gnu::target_clones("avx2", "ssse3", "default")]] void BlendOsdRows(const tagDecodedPicture& original,
                                                                     const OsdPlanes& copy, const OsdPlanes& layer,
                                                                     int top, int layerTop, int rows) {
    const int width = original.width, half = width / 2;
    for (int r = 0; r < rows; r += 2) {
        // Layer and picture rows are counted apart: for a 576-row picture the 28 time rows start
        // at layer row 30 and picture row 548, which are chroma rows 15 and 274.
        const int pr = top + r, lr = layerTop + r;
        const uint8_t* l0 = layer.y + size_t(lr) * width;
        const uint8_t* l1 = l0 + width;
        uint8_t* y0 = copy.y + size_t(pr) * width;
        const uint8_t* o0 = original.y + size_t(pr) * original.yStride;
        BlendLumaRow(l0, o0, y0, width);
        BlendLumaRow(l1, o0 + original.yStride, y0 + width, width);
        const size_t layerChroma = size_t(lr / 2) * half, copyChroma = size_t(pr / 2) * half;
        BlendChromaRow(l0, l1, layer.u + layerChroma, original.u + size_t(pr / 2) * original.uStride,
                       copy.u + copyChroma, half);
        BlendChromaRow(l0, l1, layer.v + layerChroma, original.v + size_t(pr / 2) * original.vStride,
                       copy.v + copyChroma, half);
    }
}

}  // namespace zr_filters
