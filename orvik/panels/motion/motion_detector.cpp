/*
 * Finds changed blocks by comparing each picture with the one before it. MotionSetup stores the
 * settings and drops the reference, so the next MotionDetect call takes its picture as the new
 * reference and builds the block mask from the area grid. Later calls compare block by block and
 * either stop at the first hit or fill a code array. The context holds only a pointer to the
 * previous picture, which therefore has to stay alive and unchanged between calls.
 */
#include "orvik/panels/motion/motion_detector.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Rounds up so that a cut block counts too: 704 pixels make 88 blocks, 705 make 89.
int Blocks(int pixels) { return (pixels + 7) / 8; }

// Marks the blocks of every grid cell whose bit is set; a block on the
// border of two cells belongs to both.
void BuildBlockMask(tagMotionContext& m, int w8, int h8) {
    // The mask is packed by the current width in blocks, not the creation width, and MotionDetect
    // must index it the same way.
    std::memset(m.pBlockMask, 0, size_t(w8) * size_t(h8));
    for (int r = 0; r < kMotionAreaRows; ++r) {
        const int top = r * h8 / kMotionAreaRows;
        const int bottom = ((r + 1) * h8 + kMotionAreaRows - 1) / kMotionAreaRows;
        for (int c = 0; c < kMotionAreaColumns; ++c) {
            if (!(m.dwAreaMask[r] & (1u << c))) continue;
            const int left = c * w8 / kMotionAreaColumns;
            // The left edge rounds down and the right edge, which is exclusive, rounds up. With 88
            // blocks across, column 1 covers 7 to 14 and column 2 covers 14 to 21, sharing block
            // 14. Each cell thus has at least one block, even in a tiny picture.
            const int right = ((c + 1) * w8 + kMotionAreaColumns - 1) / kMotionAreaColumns;
            for (int y = top; y < bottom; ++y)
                std::memset(m.pBlockMask + size_t(y) * w8 + left, 0xFF, size_t(right - left));
        }
    }
}

// The sum of absolute differences over the cols x rows pixels of a block
// cut by the picture's right or bottom edge.
unsigned PartialSad(const uint8_t* a, const uint8_t* b, int rowLength, int cols, int rows) {
    // The sum is not scaled up for the absent pixels: a block of one pixel reaches 255 at most,
    // against 16,320 for a full one.
    unsigned sum = 0;
    for (int r = 0; r < rows; ++r, a += rowLength, b += rowLength)
        for (int c = 0; c < cols; ++c) sum += unsigned(std::abs(int(a[c]) - int(b[c])));
    return sum;
}

}  // namespace

tagMotionContext* MotionCreate(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    // Zeroed memory gives mode 0 and no previous picture, so the block mask is filled by the first
    // MotionDetect before it is read.
    auto* m = static_cast<tagMotionContext*>(std::calloc(1, sizeof(tagMotionContext)));
    if (!m) return nullptr;
    m->pBlockMask = static_cast<uint8_t*>(std::malloc(size_t(Blocks(width)) * size_t(Blocks(height))));
    if (!m->pBlockMask) {
        std::free(m);
        return nullptr;
    }
    m->dwThreshold = kMotionDefaultThreshold;
    std::fill(std::begin(m->dwAreaMask), std::end(m->dwAreaMask), 0xFFFFFFFFu);
    m->nMaxWidth = width;
    m->nMaxHeight = height;
    return m;
}

// Accepts null. The previous picture belongs to the caller and is not freed.
void MotionDestroy(tagMotionContext* context) {
    if (!context) return;
    std::free(context->pBlockMask);
    std::free(context);
}

void MotionSetup(tagMotionContext* context, int mode, unsigned threshold, const uint32_t mask[kMotionMaskWords]) {
    if (!context) return;
    context->nMode = mode;
    context->dwThreshold = threshold;
    // A null mask keeps the area already stored.
    if (mask) std::copy_n(mask, kMotionMaskWords, context->dwAreaMask);
    // Forgetting the picture also makes the next call rebuild the block mask; otherwise a new area
    // would have no effect.
    context->pPrevious = nullptr;
    context->nPrevWidth = context->nPrevHeight = context->nPrevRowLength = 0;
}

int MotionDetect(tagMotionContext* context, uint8_t* codes, const uint8_t* picture, int rowLength, int width,
                 int height) {
    if (!context || !picture || width <= 0 || height <= 0 || width > context->nMaxWidth ||
        height > context->nMaxHeight || rowLength < width)
        return 0;
    tagMotionContext& m = *context;
    const int w8 = Blocks(width), h8 = Blocks(height);
    // One offset serves both pictures, so they must agree in size and row length. Codes are left
    // untouched on this path.
    if (!m.pPrevious || width != m.nPrevWidth || height != m.nPrevHeight || rowLength != m.nPrevRowLength) {
        m.pPrevious = picture;
        m.nPrevWidth = width;
        m.nPrevHeight = height;
        m.nPrevRowLength = rowLength;
        BuildBlockMask(m, w8, h8);
        return 0;
    }
    const uint8_t* previous = m.pPrevious;
    // Replaced before the loop because mode 0 can return from inside it; the local pointer keeps
    // the old picture for comparing.
    m.pPrevious = picture;

    const bool writeCodes = m.nMode != 0 && codes;
    const unsigned threshold = m.dwThreshold;
    for (int by = 0; by < h8; ++by) {
        const int rows = std::min(8, height - 8 * by);
        for (int bx = 0; bx < w8; ++bx) {
            const int cols = std::min(8, width - 8 * bx);
            const size_t offset = size_t(8 * by) * size_t(rowLength) + size_t(8 * bx);
            // Sad8x8 reads 8 full rows of 8 bytes, so blocks cut by an edge have to take the other
            // path or they would read past the picture's edge.
            const unsigned sad = rows == 8 && cols == 8
                                     ? Sad8x8(previous + offset, picture + offset, rowLength, rowLength)
                                     : PartialSad(previous + offset, picture + offset, rowLength, cols, rows);
            // Reaching the threshold is enough, so a threshold of 0 counts every block as changed.
            const bool changed = sad >= threshold;
            const bool inside = m.pBlockMask[size_t(by) * w8 + bx] != 0;
            if (writeCodes) {
                uint8_t code = MOTION_CODE_NONE;
                if (changed && inside) code = MOTION_CODE_INSIDE;
                else if (changed && m.nMode == 2) code = MOTION_CODE_OUTSIDE;
                codes[size_t(by) * w8 + bx] = code;
            } else if (changed && inside) {
                return 1;
            }
        }
    }
    return writeCodes ? w8 * h8 : 0;
}

unsigned Sad8x8(const uint8_t* a, const uint8_t* b, int rowLengthA, int rowLengthB) {
#if defined(__SSE2__)
    __m128i sum = _mm_setzero_si128();
    for (int r = 0; r < 8; r += 2) {
        const __m128i a0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + std::ptrdiff_t(r) * rowLengthA));
        const __m128i a1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + std::ptrdiff_t(r + 1) * rowLengthA));
        const __m128i b0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + std::ptrdiff_t(r) * rowLengthB));
        const __m128i b1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + std::ptrdiff_t(r + 1) * rowLengthB));
        // Two rows per instruction: one partial sum in each 64-bit half.
        sum = _mm_add_epi16(sum, _mm_sad_epu8(_mm_unpacklo_epi64(a0, a1), _mm_unpacklo_epi64(b0, b1)));
    }
    // Each half sums four rows, at most 4 x 8 x 255 = 8,160, so the 16-bit additions cannot
    // overflow. The halves lie in 16-bit words 0 and 4.
    return unsigned(_mm_cvtsi128_si32(sum) & 0xFFFF) + unsigned(_mm_extract_epi16(sum, 4));
#else
    unsigned total = 0;
    for (int r = 0; r < 8; ++r, a += rowLengthA, b += rowLengthB)
        for (int c = 0; c < 8; ++c) total += unsigned(std::abs(int(a[c]) - int(b[c])));
    return total;
#endif
}
