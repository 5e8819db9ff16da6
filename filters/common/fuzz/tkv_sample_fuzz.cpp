// Video samples of the older private streams: the sample readers, the word
// swap, the stream size read from a sample and the JPEG frame header, on
// whatever a file holds. The first byte picks the stream code.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "filters/common/tkv_samples.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zr_filters;
    if (size < 1 || size > 1 << 16) return 0;
    static const uint32_t kCodes[4] = {kCodeTkv1, kCodeTkv2, kCodeTkv3, kCodeTkv4};
    const uint32_t code = kCodes[data[0] & 3];
    const tagTkv3Reading reading{(data[0] & 4) ? 76 : 72, (data[0] & 8) != 0};
    // A copy of the exact size, so that any read past it is seen.
    std::vector<uint8_t> sample(data + 1, data + size);
    const int32_t n = int32_t(sample.size());
    const uint8_t* begin = sample.data();
    const uint8_t* end = begin + n;

    tagTkv3SampleInfo v3;
    if (ReadTkv3Sample(begin, n, reading, &v3) && (v3.data < begin || v3.length < 0 || v3.data + v3.length > end))
        __builtin_trap();
    tagTkv2SampleInfo v2;
    if (ReadTkv2Sample(begin, n, &v2) && (v2.data < begin || v2.length < 0 || v2.data + v2.length > end))
        __builtin_trap();
    tagTkv1SampleInfo v1;
    if (LocateTkv1Sample(begin, n, &v1)) {
        if (v1.flagsWord != 0 && (v1.groupAt < 4 || v1.groupAt + 4 > n)) __builtin_trap();
        SwapTkv1Words(sample.data(), n, v1);
    }
    int32_t width = 0, height = 0;
    if (StreamSizeOfSample(code, begin, n, reading, &width, &height) && (width <= 0 || height <= 0)) __builtin_trap();
    if (JpegPictureSize(begin, n, &width, &height) && (width <= 0 || height <= 0)) __builtin_trap();
    return 0;
}
