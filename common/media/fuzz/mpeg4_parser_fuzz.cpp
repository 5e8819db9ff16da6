// MPEG-4 part 2 video from recorders: the start-code scans and the picture
// size of a video object layer.
#include "common/media/mpeg4_parser.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* p = bytes.data();
    const int32_t n = int32_t(bytes.size());
    const int32_t vol = media::FindVolStart(p, n);
    const int32_t vop = media::FindVopStart(p, n);
    if (vol < -1 || vol >= n || vop < -1 || vop >= n) __builtin_trap();
    int32_t w = 0, h = 0;
    if (vol >= 0) (void)media::ParseMpeg4Vol(p + vol, n - vol, &w, &h);
    (void)media::ParseMpeg4Vol(p, n, &w, &h);
    return 0;
}
