// H.264 byte streams from recorders: the start-code scans, the sequence
// parameter set and the slice header's frame_num.
#include "common/media/h264_parser.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    const uint8_t* p = bytes.data();
    const int32_t n = int32_t(bytes.size());

    for (int32_t pos : {media::FindH264Nal(p, n), media::FindH264Slice(p, n)}) {
        if (pos < -1 || pos >= n) __builtin_trap();
        if (pos < 0) continue;
        const int type = media::H264NalType(p, n, pos);
        const int32_t header = media::H264NalPayload(p, n, pos);
        if (header < 0 || header >= n) continue;
        const uint8_t* nal = p + header + 1;
        const int32_t left = n - header - 1;
        if (type == 7 || pos == media::FindH264Nal(p, n)) {
            media::H264_SPS_INFO sps;
            const int32_t used = media::ParseH264Sps(&sps, nal, left);
            if (used > left) __builtin_trap();
            int32_t w = 0, h = 0;
            if (used >= 0) {
                // What a usable set promises its users.
                if (sps.log2_max_frame_num < 4 || sps.log2_max_frame_num > 16 || sps.pic_width_in_mbs < 1 ||
                    sps.pic_height_in_map_units < 1 || sps.seq_parameter_set_id > 31 ||
                    sps.num_ref_frames_in_pic_order_cnt_cycle > 255)
                    __builtin_trap();
                (void)media::H264SpsPictureSize(sps, &w, &h);
                (void)media::ParseSliceFrameNum(nal, left, sps.log2_max_frame_num);
            }
        }
        for (int log2 = 3; log2 <= 17; ++log2) (void)media::ParseSliceFrameNum(nal, left, log2);
    }

    // The whole input as one set, without a start code in front.
    media::H264_SPS_INFO sps;
    if (media::ParseH264Sps(&sps, p, n) > n) __builtin_trap();

    // Raw bit reads of every width.
    media::CBitReader bits(p, n);
    for (int i = 0; i < 64 && !bits.Failed(); ++i) {
        (void)bits.GetUE();
        (void)bits.GetSE();
        (void)bits.GetBits(i % 34);
        bits.SkipBits(i % 5);
    }
    return 0;
}
