#include "testing/exp_writer/prefixed_mpeg4.h"

#include <algorithm>

#include "platform/win/byte_order.h"

namespace exp_writer {

namespace {

// Offset of the first video object plane start code, 0 when there is none.
size_t PlaneStart(const std::vector<uint8_t>& picture) {
    for (size_t i = 0; i + 3 < picture.size(); ++i)
        if (picture[i] == 0 && picture[i + 1] == 0 && picture[i + 2] == 1 && picture[i + 3] == 0xB6) return i;
    return 0;
}

}  // namespace

PrefixedMpeg4 PrefixedMpeg4Picture(const std::vector<uint8_t>& picture, bool key, uint16_t sequence, bool pal) {
    const std::vector<uint8_t> plane(picture.begin() + long(PlaneStart(picture)), picture.end());
    std::vector<uint8_t> host(pal ? 56 : 48, 0);
    host.insert(host.end(), {uint8_t(pal ? 1 : 0), 0, uint8_t(key ? 0 : 1), 1});
    uint8_t sub[8];
    win::StoreLE32(sub, uint32_t(plane.size()));
    win::StoreLE16(sub + 4, sequence);
    win::StoreLE16(sub + 6, uint16_t(key ? sequence : sequence - 1));
    host.insert(host.end(), sub, sub + 8);
    host.insert(host.end(), plane.begin(), plane.end());
    PrefixedMpeg4 out;
    out.realLength = uint32_t(host.size());
    host.resize((host.size() + 7) / 8 * 8, 0);
    // Stored as big-endian words: each group of four bytes reversed.
    for (size_t i = 0; i < host.size(); i += 4) std::reverse(host.begin() + long(i), host.begin() + long(i + 4));
    out.payload = std::move(host);
    return out;
}

}  // namespace exp_writer
