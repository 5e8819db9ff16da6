// MPEG-4 part 2 data from exported samples: the start-code searches and the
// picture size of a video object layer header, read ahead of the decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "filters/common/mpeg4_syntax.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    const int32_t n = int32_t(bytes.size());
    const int32_t vop = zr_filters::FindLastVop(bytes.data(), n);
    const int32_t vol = zr_filters::FindLastVol(bytes.data(), n);
    if (vop >= n || vol >= n) __builtin_trap();
    if (vop >= 0 && (bytes[size_t(vop) + 3] != 0xB6 || zr_filters::VopCodingType(bytes.data(), n, vop) > 3))
        __builtin_trap();
    if (vol >= 0) {
        int32_t w = 0, h = 0;
        if (zr_filters::ParseVolSize(bytes.data() + vol, n - vol, &w, &h) && (w <= 0 || h <= 0 || w > 8191 || h > 8191))
            __builtin_trap();
    }
    return 0;
}
