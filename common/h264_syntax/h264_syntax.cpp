/*
 * Finds NAL units in an Annex B byte stream and reads the few header fields needed from them. The
 * scans return the offset of a start code, H264NalPayload turns that into the offset of the header
 * byte, and the two parsers expect the byte after it. CBitReader serves both parsers: it remembers
 * a failure instead of reporting it at each read, so they check Failed() once at the end.
 * ParseH264Sps has to come before ParseSliceFrameNum, because the width of frame_num is taken from
 * the parameter set.
 */
#include "common/h264_syntax/h264_syntax.h"

#include <cstring>

namespace zr_h264 {
namespace {

// Looks for 00 00 01 and offers the type in the next byte to `accept`. With a four-byte start code
// 00 00 00 01 the result is the offset of the second zero, because only the two zeros next to the
// 01 count.
template <typename Accept>
int32_t FindNal(const uint8_t* data, int32_t size, Accept accept) {
    if (!data || size < 5) return -1;
    // `i` is the position of the 01; the bound keeps the header byte behind it inside the data.
    for (int32_t i = 2; i + 1 < size; ++i) {
        if (data[i] != 1 || data[i - 1] != 0 || data[i - 2] != 0) continue;
        const uint8_t header = data[i + 1];
        // A header with its top bit set is no valid NAL header, so the scan goes on behind it.
        if ((header & 0x80) == 0 && accept(header & 0x1F)) return i - 2;
    }
    return -1;
}

// Default scaling lists of the standard, in zig-zag order.
constexpr uint8_t kDefault4x4Intra[16] = {6, 13, 13, 20, 20, 20, 28, 28, 28, 28, 32, 32, 32, 37, 37, 42};
constexpr uint8_t kDefault4x4Inter[16] = {10, 14, 14, 20, 20, 20, 24, 24, 24, 24, 27, 27, 27, 30, 30, 34};
constexpr uint8_t kDefault8x8Intra[64] = {6,  10, 10, 13, 11, 13, 16, 16, 16, 16, 18, 18, 18, 18, 18, 23,
                                          23, 23, 23, 23, 23, 25, 25, 25, 25, 25, 25, 25, 27, 27, 27, 27,
                                          27, 27, 27, 27, 29, 29, 29, 29, 29, 29, 29, 31, 31, 31, 31, 31,
                                          31, 33, 33, 33, 33, 33, 36, 36, 36, 36, 38, 38, 38, 40, 40, 42};
constexpr uint8_t kDefault8x8Inter[64] = {9,  13, 13, 15, 13, 15, 17, 17, 17, 17, 19, 19, 19, 19, 19, 21,
                                          21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22, 22, 24, 24, 24, 24,
                                          24, 24, 24, 24, 25, 25, 25, 25, 25, 25, 25, 27, 27, 27, 27, 27,
                                          27, 28, 28, 28, 28, 28, 30, 30, 30, 30, 32, 32, 32, 33, 33, 35};

// scaling_list(): true when the list is present and says "use the default".
bool ReadScalingList(CBitReader& bits, uint8_t* list, int size) {
    // Each value is coded as a difference from the one before, starting from 8: a first delta of
    // -2 gives 6.
    int lastScale = 8, nextScale = 8;
    for (int j = 0; j < size; ++j) {
        if (nextScale != 0) {
            const int32_t delta = bits.GetSE();
            if (delta < -128 || delta > 127) return false;
            nextScale = (lastScale + delta + 256) % 256;
            // A zero at the first position (delta -8) is the signal for the default list; `list`
            // is still untouched then.
            if (j == 0 && nextScale == 0) return true;
        }
        // A zero later on ends the coded part: no more deltas are read and the last value fills
        // the rest of the list.
        list[j] = uint8_t(nextScale == 0 ? lastScale : nextScale);
        lastScale = list[j];
    }
    return false;
}

// Fills the lists in stream order, which matters because an absent 4x4 list copies the one before
// it. Returns false only when the data ran out.
bool ReadScalingMatrix(CBitReader& bits, H264_SPS_INFO* sps) {
    const int lists = sps->chroma_format_idc == 3 ? 12 : 8;
    uint8_t extra8x8[64];  // the chroma 8x8 lists of 4:4:4 are read and not kept
    for (int i = 0; i < lists; ++i) {
        const bool is4x4 = i < 6;
        // Lists 8 to 11 must still be read although they are dropped, or the fields after the
        // matrix would be taken from the wrong bits.
        uint8_t* list = is4x4 ? sps->scaling_list_4x4[i] : (i < 8 ? sps->scaling_list_8x8[i - 6] : extra8x8);
        const int size = is4x4 ? 16 : 64;
        const uint8_t* fallbackDefault = is4x4 ? (i < 3 ? kDefault4x4Intra : kDefault4x4Inter)
                                               : ((i - 6) % 2 == 0 ? kDefault8x8Intra : kDefault8x8Inter);
        if (bits.GetBits(1)) {
            if (ReadScalingList(bits, list, size)) std::memcpy(list, fallbackDefault, size_t(size));
        } else if (i == 0 || i == 3 || i == 6 || i == 7) {
            std::memcpy(list, fallbackDefault, size_t(size));  // fall-back rule A
        } else if (is4x4) {
            std::memcpy(list, sps->scaling_list_4x4[i - 1], 16);
        }
        if (bits.Failed()) return false;
    }
    return true;
}

}  // namespace

int32_t FindH264Nal(const uint8_t* data, int32_t size) {
    return FindNal(data, size, [](int type) { return type >= 1 && type <= 8; });
}

int32_t FindH264Slice(const uint8_t* data, int32_t size) {
    return FindNal(data, size, [](int type) { return type == 1 || type == 5; });
}

int32_t FindH264NalOfTypes(const uint8_t* data, int32_t size, uint32_t typeMask) {
    // The type is at most 31, so the shift stays within the 32-bit mask. A mask of 0x180 finds
    // type 7 or 8.
    return FindNal(data, size, [typeMask](int type) { return (typeMask >> type & 1u) != 0; });
}

int32_t H264NalPayload(const uint8_t* data, int32_t size, int32_t pos) {
    // A scan result of -1 is refused here, so the result of a scan can be passed on unchecked.
    if (!data || pos < 0 || pos + 3 >= size) return -1;
    return pos + 3;
}

int H264NalType(const uint8_t* data, int32_t size, int32_t pos) {
    const int32_t header = H264NalPayload(data, size, pos);
    return header < 0 ? -1 : data[header] & 0x1F;
}

void CBitReader::SkipBits(int n) {
    if (n < 0) return;
    m_pos += n;
    // Skipping exactly to the end is no failure; only going beyond it is.
    if (m_pos > m_bits) {
        m_pos = m_bits;
        m_failed = true;
    }
}

uint32_t CBitReader::GetBits(int n) {
    if (n <= 0) return 0;
    if (n > 32) {
        m_failed = true;
        return 0;
    }
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t bit = 0;
        if (m_pos < m_bits) {
            // Bit 0 is the top bit of the first byte. Position 10 is in byte 1, shifted right by 7
            // - 2 = 5.
            bit = (m_data[m_pos >> 3] >> (7 - (m_pos & 7))) & 1u;
            ++m_pos;
        } else {
            m_failed = true;
        }
        value = (value << 1) | bit;
    }
    return value;
}

// Unsigned Exp-Golomb code: n zeros, a one, then n more bits. 00101 has two zeros and the suffix
// 01, giving 4 - 1 + 1 = 4. At most 31 zeros are accepted, so the largest value, 2^32 - 2, still
// fits.
uint32_t CBitReader::GetUE() {
    int zeros = 0;
    while (GetBits(1) == 0) {
        if (m_failed || ++zeros > 31) {
            m_failed = true;
            return 0;
        }
    }
    if (zeros == 0) return 0;
    return uint32_t((uint64_t(1) << zeros) - 1 + GetBits(zeros));
}

// Maps 1, 2, 3, 4 to 1, -1, 2, -2. The sum is formed in 64 bits so that the largest codes keep
// their value.
int32_t CBitReader::GetSE() {
    const uint32_t k = GetUE();
    const int64_t magnitude = (int64_t(k) + 1) / 2;
    return int32_t((k & 1) ? magnitude : -magnitude);
}

int32_t ParseH264Sps(H264_SPS_INFO* sps, const uint8_t* data, int32_t size) {
    if (!sps || !data || size <= 0) return -1;
    // Fields the stream omits stay zero. After a -1 the structure may be partly filled and must
    // not be used.
    std::memset(sps, 0, sizeof *sps);
    CBitReader bits(data, size);
    sps->profile_idc = int32_t(bits.GetBits(8));
    bits.SkipBits(8);  // constraint flags and reserved bits
    sps->level_idc = int32_t(bits.GetBits(8));
    const uint32_t id = bits.GetUE();
    if (id > 31) return -1;
    sps->seq_parameter_set_id = int32_t(id);
    // Profiles without the chroma field mean 4:2:0, which is value 1.
    sps->chroma_format_idc = 1;
    const int p = sps->profile_idc;
    if (p >= 100 || p == 44) {
        const uint32_t chroma = bits.GetUE();
        if (chroma > 3) return -1;
        sps->chroma_format_idc = int32_t(chroma);
        if (chroma == 3) bits.SkipBits(1);                    // separate_colour_plane_flag
        if (bits.GetUE() > 6 || bits.GetUE() > 6) return -1;  // bit depths
        sps->qpprime_y_zero_transform_bypass_flag = int32_t(bits.GetBits(1));
        sps->seq_scaling_matrix_present_flag = int32_t(bits.GetBits(1));
        if (sps->seq_scaling_matrix_present_flag && !ReadScalingMatrix(bits, sps)) return -1;
    }
    const uint32_t log2FrameNum = bits.GetUE();
    if (log2FrameNum > 12) return -1;
    // The stream holds the value minus 4, so the result is 4 to 16, the range ParseSliceFrameNum
    // accepts.
    sps->log2_max_frame_num = int32_t(log2FrameNum) + 4;
    const uint32_t pocType = bits.GetUE();
    if (pocType > 2) return -1;
    sps->pic_order_cnt_type = int32_t(pocType);
    if (pocType == 0) {
        const uint32_t log2Poc = bits.GetUE();
        if (log2Poc > 12) return -1;
        sps->log2_max_pic_order_cnt_lsb = int32_t(log2Poc) + 4;
    } else if (pocType == 1) {
        sps->delta_pic_order_always_zero_flag = int32_t(bits.GetBits(1));
        sps->offset_for_non_ref_pic = bits.GetSE();
        sps->offset_for_top_to_bottom_field = bits.GetSE();
        const uint32_t cycle = bits.GetUE();
        // Keeps the loop below inside the 255 entries of offset_for_ref_frame.
        if (cycle > 255) return -1;
        sps->num_ref_frames_in_pic_order_cnt_cycle = int32_t(cycle);
        for (uint32_t i = 0; i < cycle; ++i) sps->offset_for_ref_frame[i] = int16_t(bits.GetSE());
    }
    const uint32_t refs = bits.GetUE();
    if (refs >= 31) return -1;
    sps->num_ref_frames = int32_t(refs);
    sps->gaps_in_frame_num_value_allowed_flag = int32_t(bits.GetBits(1));
    const uint32_t widthMbs = bits.GetUE();
    const uint32_t heightUnits = bits.GetUE();
    if (widthMbs + 1 >= 0x7FFFFFF || heightUnits + 1 >= 0x7FFFFFF) return -1;
    sps->pic_width_in_mbs = int32_t(widthMbs) + 1;
    sps->pic_height_in_map_units = int32_t(heightUnits) + 1;
    sps->frame_mbs_only_flag = int32_t(bits.GetBits(1));
    if (!sps->frame_mbs_only_flag) sps->mb_adaptive_frame_field_flag = int32_t(bits.GetBits(1));
    sps->direct_8x8_inference_flag = int32_t(bits.GetBits(1));
    sps->frame_cropping_flag = int32_t(bits.GetBits(1));
    if (sps->frame_cropping_flag) {
        // A braced list is evaluated from left to right, so the four reads keep the order of the
        // stream; function arguments would not guarantee that.
        const uint32_t crop[4] = {bits.GetUE(), bits.GetUE(), bits.GetUE(), bits.GetUE()};
        for (uint32_t c : crop)
            if (c >= 0x7FFFFFF) return -1;
        sps->frame_crop_left_offset = int32_t(crop[0]);
        sps->frame_crop_right_offset = int32_t(crop[1]);
        sps->frame_crop_top_offset = int32_t(crop[2]);
        sps->frame_crop_bottom_offset = int32_t(crop[3]);
    }
    sps->vui_parameters_present_flag = int32_t(bits.GetBits(1));
    // One check is enough: reads past the end give zeros, and the loops above are bounded whatever
    // they read.
    if (bits.Failed()) return -1;
    return int32_t((bits.BitPosition() + 7) / 8);
}

// With frame_mbs_only_flag clear, a map unit covers two macroblock rows and vertical crop steps
// double. 68 units of frames with a bottom crop of 4 give 1088 - 2 * 4 = 1080; 34 units with a
// crop of 2 give 1088 - 4 * 2 = 1080. The outputs are left alone on failure.
bool H264SpsPictureSize(const H264_SPS_INFO& sps, int32_t* width, int32_t* height) {
    const int64_t cropUnitY = sps.frame_mbs_only_flag ? 2 : 4;
    const int64_t w =
        16 * int64_t(sps.pic_width_in_mbs) - 2 * (int64_t(sps.frame_crop_left_offset) + sps.frame_crop_right_offset);
    const int64_t h = 16 * (2 - int64_t(sps.frame_mbs_only_flag ? 1 : 0)) * sps.pic_height_in_map_units -
                      cropUnitY * (int64_t(sps.frame_crop_top_offset) + sps.frame_crop_bottom_offset);
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
    *width = int32_t(w);
    *height = int32_t(h);
    return true;
}

int32_t ParseSliceFrameNum(const uint8_t* data, int32_t size, int log2MaxFrameNum) {
    if (!data || size <= 0 || log2MaxFrameNum < 4 || log2MaxFrameNum > 16) return -1;
    CBitReader bits(data, size);
    // These three have variable length, so they must be decoded to find where frame_num starts.
    // With a width of 4, the bits 1 1 1 0101 give frame_num 5.
    bits.GetUE();  // first_mb_in_slice
    bits.GetUE();  // slice_type
    bits.GetUE();  // pic_parameter_set_id
    const uint32_t frameNum = bits.GetBits(log2MaxFrameNum);
    return bits.Failed() ? -1 : int32_t(frameNum);
}

}  // namespace zr_h264
