// Exported video samples as the filters read them: the metadata block in
// its three containers, with the on-screen text state carried from one
// sample to the next.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "filters/common/frame_metadata_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    const uint32_t codes[3] = {zr_filters::kCodeH264, zr_filters::kCodeFmp4, zr_filters::kCodeMjpg};
    // The first byte picks the stream code; the rest is the sample, read twice.
    const std::vector<uint8_t> sample(data + 1, data + size);
    zr_filters::tagOsdTextState state;
    for (int pass = 0; pass < 2; ++pass) {
        const uint8_t* p = sample.data();
        int32_t length = int32_t(sample.size());
        if (zr_filters::ParseFrameMetadata(&p, &length, codes[data[0] % 3], &state)) {
            if (length < 0 || p < sample.data() || p + length > sample.data() + sample.size()) __builtin_trap();
        } else if (p != sample.data() || length != int32_t(sample.size())) {
            __builtin_trap();
        }
        char text[64];
        if (zr_filters::FormatOsdTime(state, text, sizeof text) >= int(sizeof text)) __builtin_trap();
    }
    if (state.titleUtf8[32] != 0 || state.titleUtf16[16] != 0) __builtin_trap();
    return 0;
}
