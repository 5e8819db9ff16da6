/*
 * Finds MPEG-4 part 2 start codes and reads the picture size from a video object layer header. The
 * two Find functions share one scanner and differ only in the code byte they accept. ParseMpeg4Vol
 * expects data to begin at the position FindVolStart returns and walks the header bit by bit,
 * because optional fields shift where width and height lie.
 */
#include "common/media/mpeg4_parser.h"

#include "common/media/h264_parser.h"

namespace media {
namespace {

template <typename Accept>
int32_t FindStart(const uint8_t* data, int32_t size, Accept accept) {
    if (!data) return -1;
    // Stops where the code byte would no longer fit, so a match always has all four bytes inside
    // the buffer.
    for (int32_t i = 0; i + 3 < size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && accept(data[i + 3])) return i;
    return -1;
}

}  // namespace

int32_t FindVolStart(const uint8_t* data, int32_t size) {
    return FindStart(data, size, [](uint8_t code) { return (code & 0xF0) == 0x20; });
}

int32_t FindVopStart(const uint8_t* data, int32_t size) {
    return FindStart(data, size, [](uint8_t code) { return code == 0xB6; });
}

bool ParseMpeg4Vol(const uint8_t* data, int32_t size, int32_t* width, int32_t* height) {
    if (!data || size < 4 || !width || !height) return false;
    CBitReader bits(data, size);
    if (bits.GetBits(24) != 1 || (bits.GetBits(8) & 0xF0) != 0x20) return false;
    bits.SkipBits(1);  // random_accessible_vol
    bits.SkipBits(8);  // video_object_type_indication
    uint32_t verid = 1;
    if (bits.GetBits(1)) {  // is_object_layer_identifier
        verid = bits.GetBits(4);
        bits.SkipBits(3);
    }
    if (bits.GetBits(4) == 0xF) bits.SkipBits(16);  // extended pixel aspect ratio
    if (bits.GetBits(1)) {                          // vol_control_parameters
        bits.SkipBits(3);                           // chroma_format, low_delay
        if (bits.GetBits(1)) bits.SkipBits(15 + 1 + 15 + 1 + 15 + 1 + 3 + 11 + 1 + 15 + 1);
    }
    const uint32_t shape = bits.GetBits(2);
    if (shape == 3 && verid != 1) bits.SkipBits(4);
    bits.SkipBits(1);  // marker
    const uint32_t resolution = bits.GetBits(16);
    bits.SkipBits(1);       // marker
    if (bits.GetBits(1)) {  // fixed_vop_rate
        // The increment takes as many bits as are needed to count up to the resolution, at least
        // one: 25 needs 5 bits, since 16 < 25 <= 32.
        int increment = 1;
        while (increment < 16 && (1u << increment) < resolution) ++increment;
        bits.SkipBits(increment);
    }
    // Only a rectangular layer (shape 0) has its width and height at this point.
    if (shape != 0) return false;
    bits.SkipBits(1);
    const uint32_t w = bits.GetBits(13);
    bits.SkipBits(1);
    const uint32_t h = bits.GetBits(13);
    // One check covers all the reads above, and the outputs stay untouched when the header is cut
    // short.
    if (bits.Failed()) return false;
    *width = int32_t(w);
    *height = int32_t(h);
    return true;
}

}  // namespace media
