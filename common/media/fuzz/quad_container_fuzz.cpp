// The quad-CIF container of codec 2: its head and the walk over its
// sub-pictures.
#include "common/media/quad_container.h"

#include <cstddef>
#include <cstdint>
#include <vector>

volatile uint8_t g_sink;  // keeps the reads of the payload

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* p = bytes.data();
    const int32_t n = int32_t(bytes.size());
    media::tagQuadHead head{};
    if (!media::ReadQuadHead(p, n, &head)) return 0;
    int32_t offset = 4;
    uint8_t sum = 0;
    for (int i = 0; i < 64; ++i) {
        media::tagQuadSubPicture sub{};
        const int32_t before = offset;
        if (!media::ReadQuadSubPicture(p, n, &offset, &sub)) break;
        if (offset <= before || offset > n) __builtin_trap();
        if (sub.data < p || sub.size <= 0 || sub.data + sub.size > p + n) __builtin_trap();
        for (int32_t k = 0; k < sub.size; ++k) sum ^= sub.data[k];
    }
    g_sink = sum;
    return 0;
}
