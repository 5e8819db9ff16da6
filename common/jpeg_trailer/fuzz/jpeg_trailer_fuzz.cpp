// Exported stills as a viewer reads them back: the last end-of-image marker,
// the trailer behind it and its information record, and the check of a
// trailer that ends the file.
#include "common/jpeg_trailer/jpeg_trailer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    tagJpegInfo verified{};
    const int end = FindJpegEndMarker(bytes.data(), int(bytes.size()));
    if (VerifyJpegTrailer(bytes.data(), size, &verified)) {
        // A verified trailer lies behind the last end marker, and rebuilding it gives the same bytes.
        const size_t checked = size_t(end) + 2;
        if (checked + kJpegTrailerSize > size) __builtin_trap();
        const auto rebuilt = BuildJpegTrailer(bytes.data(), checked, verified);
        if (std::memcmp(rebuilt.data(), bytes.data() + checked, kJpegTrailerSize) != 0) __builtin_trap();
    }
    if (end < 0 || (end > 0 && size_t(end) + 2 > size)) __builtin_trap();
    const size_t jpegSize = end > 0 ? size_t(end) + 2 : 0;
    if (size - jpegSize < kJpegTrailerSize) return 0;
    const uint8_t* stored = bytes.data() + jpegSize;
    const tagJpegInfo info = LoadJpegInfo(stored + 2 + 16);
    uint32_t camera = 0;
    (void)JpegInfoIpCamera(info, camera);
    const auto again = StoreJpegInfo(info);
    if (std::memcmp(again.data(), stored + 18, kJpegInfoSize) != 0) __builtin_trap();  // the record round-trips
    (void)BuildJpegTrailer(bytes.data(), jpegSize, info);
    return 0;
}
