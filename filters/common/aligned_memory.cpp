/*
 * Over-allocates with malloc and frees by stepping back the distance stored in front of the block.
 */
#include "filters/common/aligned_memory.h"

#include <cstdlib>

namespace zr_filters {

uint8_t* AlignedAlloc(size_t size, unsigned alignment) {
    // The distance can equal the alignment and has to fit in one byte.
    if (alignment >= 256 || size > SIZE_MAX - 256) return nullptr;
    uint8_t* raw = static_cast<uint8_t*>(std::malloc(size + (alignment ? alignment : 1)));
    if (!raw) return nullptr;
    if (alignment == 0) {
        raw[0] = 1;
        return raw + 1;
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(raw);
    // At alignment 16, address 0x1005 gives 11 and 0x1000 gives 16, so block[-1] is inside the
    // allocation.
    const uintptr_t distance = alignment - address % alignment;  // 1 .. alignment
    uint8_t* block = raw + distance;
    block[-1] = uint8_t(distance);
    return block;
}

void AlignedFree(void* block) {
    if (!block) return;
    uint8_t* p = static_cast<uint8_t*>(block);
    std::free(p - p[-1]);
}

}  // namespace zr_filters
