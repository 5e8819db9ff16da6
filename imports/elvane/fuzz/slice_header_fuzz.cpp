// H.264 access units as recorders send them: the parameter sets and the
// frame_num of the first slice, read ahead of the library decoder.
#include "imports/elvane/slice_header_reader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    elvane::SliceHeaderReader reader;
    // Twice: the second unit sees the parameter sets of the first.
    for (int pass = 0; pass < 2; ++pass) {
        const auto frameNum = reader.Scan(bytes.data(), int32_t(bytes.size()));
        if (frameNum && (*frameNum < 0 || *frameNum >= (1 << 16))) __builtin_trap();
    }
    uint8_t out[64];
    const int32_t n = elvane::UnescapeNal(bytes.data(), int32_t(bytes.size()), out, int32_t(sizeof out));
    if (n < 0 || n > int32_t(sizeof out) || size_t(n) > size) __builtin_trap();
    return 0;
}
