/*
 * Searches MPEG-4 part 2 data backwards for the last start code of a kind, then reads fields
 * behind it. A search returns an offset: VopCodingType takes it together with the same buffer,
 * while ParseVolSize wants a pointer already moved to the start code. No state is kept between
 * calls.
 */
#include "filters/common/mpeg4_syntax.h"

#include "common/h264_syntax/h264_syntax.h"

namespace zr_filters {
namespace {

template <typename Accept>
int32_t FindLast(const uint8_t* data, int32_t length, Accept accept) {
    if (!data || length < 4) return -1;
    for (int32_t i = length - 4; i >= 0; --i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && accept(data[i + 3])) return i;
    return -1;
}

}  // namespace

int32_t FindLastVop(const uint8_t* data, int32_t length) {
    return FindLast(data, length, [](uint8_t code) { return code == 0xB6; });
}

int32_t FindLastVol(const uint8_t* data, int32_t length) {
    return FindLast(data, length, [](uint8_t code) { return (code & 0xF0) == 0x20; });
}

int VopCodingType(const uint8_t* data, int32_t length, int32_t vop) {
    // A start code may be the last four bytes of the data, so the type byte needs its own check;
    // the 64-bit sum cannot overflow for a large `vop`.
    if (!data || vop < 0 || int64_t(vop) + 4 >= length) return -1;
    return data[vop + 4] >> 6;
}

bool ParseVolSize(const uint8_t* data, int32_t length, int32_t* width, int32_t* height) {
    if (!data || length < 4) return false;
    zr_h264::CBitReader bits(data + 4, length - 4);
    bits.SkipBits(1);       // random_accessible_vol
    bits.SkipBits(8);       // video_object_type_indication
    if (bits.GetBits(1)) {  // is_object_layer_identifier
        bits.SkipBits(4);   // video_object_layer_verid
        bits.SkipBits(3);   // video_object_layer_priority
    }
    if (bits.GetBits(4) == 15) bits.SkipBits(16);  // extended par width and height
    if (bits.GetBits(1)) {                         // vol_control_parameters
        bits.SkipBits(2);                          // chroma_format
        bits.SkipBits(1);                          // low_delay
        if (bits.GetBits(1))                       // vbv_parameters
            bits.SkipBits(15 + 1 + 15 + 1 + 15 + 1 + 3 + 11 + 1 + 15 + 1);
    }
    bits.SkipBits(2);  // video_object_layer_shape, rectangular
    bits.SkipBits(1);  // marker
    const uint32_t resolution = bits.GetBits(16);
    bits.SkipBits(1);       // marker
    if (bits.GetBits(1)) {  // fixed_vop_rate
        // The field is as wide as resolution - 1 needs, but at least one bit: 30 gives 29, so five
        // bits; 1 gives 0, so one bit.
        int n = 0;
        while (n < 16 && ((resolution - 1) >> n) != 0 && resolution > 0) ++n;
        bits.SkipBits(n < 1 ? 1 : n);
    }
    bits.SkipBits(1);  // marker
    const uint32_t w = bits.GetBits(13);
    bits.SkipBits(1);  // marker
    const uint32_t h = bits.GetBits(13);
    // Running out of data is checked once, before the outputs are written, so a failure leaves
    // `*width` and `*height` as they were.
    if (bits.Failed() || w == 0 || h == 0) return false;
    *width = int32_t(w);
    *height = int32_t(h);
    return true;
}

}  // namespace zr_filters
