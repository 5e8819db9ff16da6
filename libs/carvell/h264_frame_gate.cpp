#include "libs/carvell/h264_frame_gate.h"

#include "common/h264_syntax/h264_syntax.h"

namespace carvell {
namespace {

// Offset of the sequence parameter set's start code (00 00 01 + a NAL of
// type 7) found backwards from `before`, not further back than the frame
// start (the slice's start code lies beyond it, so i + 3 is in the frame);
// -1 when there is none.
int32_t FindSpsBefore(const uint8_t* data, int32_t before) {
    for (int32_t i = before - 1; i >= 0; --i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0x9F) == 7) return i;
    }
    return -1;
}

int Accept(H264FrameGateState* state, int32_t frameNum) {
    state->lastFrameNum = frameNum;
    state->needIdr = 0;
    return 1;
}

int Drop(H264FrameGateState* state) {
    state->needIdr = 1;
    return 0;
}

}  // namespace

int H264FrameGate(H264FrameGateState* state, const uint8_t* data, int32_t bytes) {
    if (!state) return 0;
    if (!data || bytes <= 0) return Drop(state);
    const int32_t slice = zr_h264::FindH264Slice(data, bytes);
    if (slice < 0) return Drop(state);
    const int32_t header = slice + 3;  // the slice's NAL header byte
    const int type = data[header] & 0x1F;
    if (type == 5) {
        const int32_t sps = FindSpsBefore(data, slice);
        if (sps < 0) return Drop(state);
        zr_h264::H264_SPS_INFO info;
        if (zr_h264::ParseH264Sps(&info, data + sps + 4, slice - (sps + 4)) < 0) return Drop(state);
        int32_t width = 0, height = 0;
        if (!zr_h264::H264SpsPictureSize(info, &width, &height)) return Drop(state);
        if (width != state->width || height != state->height) {
            state->width = width;
            state->height = height;
        }
        const int32_t frameNum =
            zr_h264::ParseSliceFrameNum(data + header + 1, bytes - header - 1, info.log2_max_frame_num);
        if (frameNum < 0) return Drop(state);
        state->frameNumBits = info.log2_max_frame_num;
        return Accept(state, frameNum);
    }
    if (state->needIdr || state->frameNumBits <= 0) return Drop(state);
    const int32_t frameNum = zr_h264::ParseSliceFrameNum(data + header + 1, bytes - header - 1, state->frameNumBits);
    if (frameNum < 0) return Drop(state);
    const int32_t expected = int32_t((uint32_t(state->lastFrameNum) + 1) & ((1u << state->frameNumBits) - 1));
    if (frameNum != expected) return Drop(state);
    return Accept(state, frameNum);
}

int32_t EmulationPrevent(uint8_t* out, int32_t outCapacity, const uint8_t* in, int32_t bytes) {
    if (!out || !in || bytes <= 0 || outCapacity <= 0) return 0;
    int32_t first = -1;
    // Any NAL type counts here, not only 1 to 8.
    for (int32_t i = 2; i + 1 < bytes; ++i) {
        if (in[i] == 1 && in[i - 1] == 0 && in[i - 2] == 0 && (in[i + 1] & 0x80) == 0) {
            first = i - 2;
            break;
        }
    }
    if (first < 0) return 0;
    const int32_t head = first + 4;  // through the NAL header byte
    if (head > outCapacity) return 0;
    int32_t o = 0;
    for (; o < head; ++o) out[o] = in[o];
    int zeros = 0;
    for (int32_t i = head; i < bytes; ++i) {
        const uint8_t b = in[i];
        if (zeros >= 2 && b <= 3) {
            if (o >= outCapacity) return 0;
            out[o++] = 0x03;
            zeros = 0;
        }
        if (o >= outCapacity) return 0;
        out[o++] = b;
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return o;
}

}  // namespace carvell
