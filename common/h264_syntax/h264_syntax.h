#pragma once
// The parts of H.264 syntax that decide whether a frame may be decoded or
// written: start-code scans, a bit reader, the sequence parameter set and
// the frame_num of a slice header. Emulation-prevention bytes are left in.
#include <cstdint>

namespace zr_h264 {

// Offset of the two zero bytes before the 01 of the first NAL whose type is
// 1..8 (FindH264Nal) or 1 or 5 (FindH264Slice); -1 when there is none.
int32_t FindH264Nal(const uint8_t* data, int32_t size);
int32_t FindH264Slice(const uint8_t* data, int32_t size);
// The same scan for the first NAL whose type has its bit set in `typeMask`
// (bit 1 << nal_unit_type).
int32_t FindH264NalOfTypes(const uint8_t* data, int32_t size, uint32_t typeMask);
// nal_unit_type of the NAL found at `pos` by the scans above.
int H264NalType(const uint8_t* data, int32_t size, int32_t pos);
// Offset of the NAL header byte of the NAL found at `pos`.
int32_t H264NalPayload(const uint8_t* data, int32_t size, int32_t pos);

// Most-significant-bit-first reader. Reading past the end yields zeros and
// marks the reader as failed.
class CBitReader {
public:
    CBitReader(const uint8_t* data, int32_t size) : m_data(data), m_bits(int64_t(size > 0 ? size : 0) * 8) {}
    void SkipBits(int n);
    uint32_t GetBits(int n);  // n = 0..32
    uint32_t GetUE();
    int32_t GetSE();
    bool Failed() const { return m_failed; }
    int64_t BitPosition() const { return m_pos; }

private:
    const uint8_t* m_data;
    int64_t m_bits;
    int64_t m_pos = 0;
    bool m_failed = false;
};

struct H264_SPS_INFO {
    int32_t profile_idc;
    int32_t level_idc;
    int32_t seq_parameter_set_id;
    int32_t chroma_format_idc;
    int32_t qpprime_y_zero_transform_bypass_flag;
    int32_t log2_max_frame_num;
    int32_t pic_order_cnt_type;
    int32_t log2_max_pic_order_cnt_lsb;
    int32_t delta_pic_order_always_zero_flag;
    int32_t offset_for_non_ref_pic;
    int32_t offset_for_top_to_bottom_field;
    int32_t num_ref_frames_in_pic_order_cnt_cycle;
    int32_t num_ref_frames;
    int32_t gaps_in_frame_num_value_allowed_flag;
    int32_t pic_width_in_mbs;
    int32_t pic_height_in_map_units;
    int32_t frame_mbs_only_flag;
    int32_t mb_adaptive_frame_field_flag;
    int32_t direct_8x8_inference_flag;
    int32_t frame_cropping_flag;
    int32_t frame_crop_left_offset;
    int32_t frame_crop_right_offset;
    int32_t frame_crop_top_offset;
    int32_t frame_crop_bottom_offset;
    int32_t vui_parameters_present_flag;
    int16_t offset_for_ref_frame[255];
    int32_t seq_scaling_matrix_present_flag;
    uint8_t scaling_list_4x4[6][16];
    uint8_t scaling_list_8x8[2][64];
};

// Reads seq_parameter_set_data() from the byte after the NAL header up to
// vui_parameters_present_flag. Bytes consumed, or -1 for a set that cannot be
// used (unsupported or out-of-range values, data too short).
int32_t ParseH264Sps(H264_SPS_INFO* sps, const uint8_t* data, int32_t size);

// The displayed size the set announces (cropping applied); false when it is
// not a positive size.
bool H264SpsPictureSize(const H264_SPS_INFO& sps, int32_t* width, int32_t* height);

// frame_num of a slice header that starts at the byte after the NAL header;
// -1 when the data ends first.
int32_t ParseSliceFrameNum(const uint8_t* data, int32_t size, int log2MaxFrameNum);

}  // namespace zr_h264
