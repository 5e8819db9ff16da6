/*
 * Splits a container into its head and length-prefixed sub-pictures, and rebuilds the large
 * picture from the decoded ones. The readers check lengths and hand out pointers into the
 * container, which must outlive them. Assembly doubles the width by lifting each low and high pair
 * row by row; with two pairs, their rows interleave before the luma is deinterlaced.
 */
#include "common/media/quad_container.h"

#include <algorithm>
#include <cstring>

#include "platform/media/pixel_filters.h"
#include "platform/win/byte_order.h"

namespace media {
namespace {

uint8_t Clamp(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// Lifts one plane of two sub-pictures into every `step`-th row of `out`,
// starting at row `first`.
void LiftPlane(const uint8_t* low, const uint8_t* high, int32_t n, int32_t rows, uint8_t* out, int32_t first,
               int32_t step) {
    for (int32_t r = 0; r < rows; ++r)
        InverseLiftRow(low + size_t(r) * size_t(n), high + size_t(r) * size_t(n), n,
                       out + size_t(first + r * step) * size_t(2 * n));
}

}  // namespace

bool ReadQuadHead(const uint8_t* container, int32_t size, tagQuadHead* head) {
    if (!container || size < 4) return false;
    const tagQuadHead h{container[0], container[1], container[2], container[3]};
    if (h.sizeMode > 2 || h.log2Count > 3 || h.pictureType > 3) return false;
    if (head) *head = h;
    return true;
}

bool ReadQuadSubPicture(const uint8_t* container, int32_t size, int32_t* offset, tagQuadSubPicture* sub) {
    const int32_t at = *offset;
    if (at < 0 || at > size || size - at < 8) return false;
    const uint32_t n = win::LoadLE32(container + at);
    // at + 8 is within size here, so the subtraction cannot wrap. On failure neither the offset
    // nor sub is changed.
    if (n == 0 || n > uint32_t(size - at - 8)) return false;
    sub->tag = win::LoadLE32(container + at + 4);
    sub->data = container + at + 8;
    sub->size = int32_t(n);
    // The padding counts from the container's start: at 4 with n = 10 ends at 22 and moves on to
    // 24. The cap at size lets the last sub-picture go without padding.
    const int64_t next = (int64_t(at) + 8 + n + 3) & ~int64_t(3);
    *offset = int32_t(std::min<int64_t>(next, int64_t(size)));
    return true;
}

void QuadVolHeader(int sizeMode, uint8_t header[19]) {
    static constexpr uint8_t kHeader[19] = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x21, 0x00, 0xC4,
                                            0x8D, 0x88, 0x00, 0xF5, 0x0B, 0x04, 0x00, 0x14, 0x63};
    std::memcpy(header, kHeader, sizeof kHeader);
    // The height goes in as units of 8: 30 for 240 rows, 36 for 288.
    header[16] = uint8_t(QuadSubHeight(sizeMode) / 8);
}

void InverseLiftRow(const uint8_t* low, const uint8_t* high, int32_t n, uint8_t* out) {
    if (n <= 0) return;
    auto even = [&](int32_t k) {
        // The first column has no left neighbour and uses its own high sample twice.
        const int hPrev = high[k > 0 ? k - 1 : 0];
        return int(low[k]) + 128 - ((hPrev + int(high[k]) + 2) >> 1);
    };
    // Odd samples are predicted from the unclamped even ones on both sides, the last from e alone.
    // Low 100 with high 127 throughout gives even 100 and odd 99.
    int e = even(0);
    for (int32_t k = 0; k < n; ++k) {
        const int eNext = k + 1 < n ? even(k + 1) : e;
        const int o = 2 * int(high[k]) - 255 + ((e + eNext + 1) >> 1);
        out[2 * k] = Clamp(e);
        out[2 * k + 1] = Clamp(o);
        e = eNext;
    }
}

void AssembleQuadPicture(const uint8_t* const* subs, int count, int32_t h, uint8_t* out) {
    const size_t subY = size_t(kQuadSubWidth) * size_t(h);
    const size_t subC = subY / 4;
    if (count < 2) {
        std::memcpy(out, subs[0], subY + 2 * subC);
        return;
    }
    const int32_t rowsPerSub = h;
    // Four sub-pictures of 288 rows make 576: pair 0 fills the even rows, pair 1 the odd ones.
    const int32_t outRows = count >= 4 ? 2 * h : h;
    const int32_t step = count >= 4 ? 2 : 1;
    const size_t outY = size_t(2 * kQuadSubWidth) * size_t(outRows);
    const size_t outC = outY / 4;
    for (int pair = 0; pair < (count >= 4 ? 2 : 1); ++pair) {
        const uint8_t* low = subs[2 * pair];
        const uint8_t* high = subs[2 * pair + 1];
        LiftPlane(low, high, kQuadSubWidth, rowsPerSub, out, pair, step);
        LiftPlane(low + subY, high + subY, kQuadSubWidth / 2, rowsPerSub / 2, out + outY, pair, step);
        LiftPlane(low + subY + subC, high + subY + subC, kQuadSubWidth / 2, rowsPerSub / 2, out + outY + outC, pair,
                  step);
    }
    if (count >= 4) media::MedianDeinterlace(out, 2 * kQuadSubWidth, 2 * kQuadSubWidth, outRows);
}

}  // namespace media
