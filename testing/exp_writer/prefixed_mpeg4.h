#pragma once
// Pictures as the MPEG-4 recorders with a prefix store them: a leading
// block of 48 bytes (NTSC-type) or 56 (PAL-type), the 4-byte group header
// (standard, count code 0 for one sub-picture, picture type, 1) and one
// sub-picture {u32 length, u16 its sequence number, u16 the number of the
// picture it refers to, the MPEG-4 video object plane of 352 x 240 or 288
// lines}, stored as big-endian 32-bit words and padded to whole 8 bytes.
#include <cstdint>
#include <vector>

namespace exp_writer {

struct PrefixedMpeg4 {
    std::vector<uint8_t> payload;  // as stored
    uint32_t realLength = 0;       // before the padding
};

// `picture` is one MPEG-4 picture as an encoder makes it (headers in front
// of its plane are dropped: the decoder has them built in).
PrefixedMpeg4 PrefixedMpeg4Picture(const std::vector<uint8_t>& picture, bool key, uint16_t sequence, bool pal);

}  // namespace exp_writer
