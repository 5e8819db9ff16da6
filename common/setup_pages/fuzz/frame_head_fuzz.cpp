// The preview head check over arbitrary heads and memory sizes: a head it
// accepts must describe pixels that lie inside the memory.
#include "common/setup_pages/setup_preview.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(tagSharedFrameHeader) + sizeof(uint32_t)) return 0;
    tagSharedFrameHeader head;
    std::memcpy(&head, data, sizeof head);
    uint32_t memorySize;
    std::memcpy(&memorySize, data + sizeof head, sizeof memorySize);
    setup_pages::FrameGeometry g;
    if (setup_pages::CheckFrameHead(head, memorySize, &g)) {
        const uint64_t bytes = uint64_t(g.width) * uint64_t(g.rows) * 3;
        if (g.width <= 0 || g.rows <= 0 || bytes + sizeof head > memorySize) std::abort();
    }
    return 0;
}
