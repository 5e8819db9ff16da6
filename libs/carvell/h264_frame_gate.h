#pragma once
// Decides which H.264 frames of an export may be written, and adds the
// emulation-prevention bytes that some recorders leave out.
#include <cstdint>

namespace carvell {

struct H264FrameGateState {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameNumBits = 0;  // log2_max_frame_num
    int32_t lastFrameNum = 0;
    int32_t needIdr = 1;
};

// 1 when the frame may be written: an IDR slice with its sequence parameter
// set in the same frame, or a slice whose frame_num follows the last one.
// 0 drops it; after a drop every frame is dropped up to the next IDR frame.
int H264FrameGate(H264FrameGateState* state, const uint8_t* data, int32_t bytes);

// Copies `in` to `out` up to and including the first NAL header, then the
// rest with a 0x03 byte inserted wherever two zero bytes would be followed
// by a byte of 0 to 3. Returns the bytes written; 0 when the input holds no
// start code or the result would not fit `outCapacity`.
int32_t EmulationPrevent(uint8_t* out, int32_t outCapacity, const uint8_t* in, int32_t bytes);

// Bytes EmulationPrevent may need at most for `bytes` input bytes.
inline int64_t EmulationPreventBound(int32_t bytes) { return int64_t(bytes) + int64_t(bytes) / 2 + 1; }

}  // namespace carvell
