/*
 * Checks how H.264 bytes are escaped and which encoded frames a gate lets through. One half
 * compares escaped output byte for byte; the other feeds frames to a gate whose memory is a state
 * struct owned by the caller, so frames must go in one by one in stream order. Once a frame is
 * refused for a break in frame_num, the state asks for an IDR and the gate refuses until one
 * arrives.
 */
#include <gtest/gtest.h>

#include <vector>

#include "libs/carvell/h264_frame_gate.h"
#include "testing/media/test_media.h"

namespace carvell {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(EmulationPrevent, InsertsEscapesAfterTheFirstNalHeader) {
    struct Case {
        const char* name;
        Bytes in, out;
    };
    const Case cases[] = {
        {"zero run", {0, 0, 1, 0x65, 0, 0, 0, 0, 1}, {0, 0, 1, 0x65, 0, 0, 3, 0, 0, 3, 1}},
        {"header part kept", {0, 0, 0, 0, 1, 0x41, 0, 0, 2, 0, 0, 4}, {0, 0, 0, 0, 1, 0x41, 0, 0, 3, 2, 0, 0, 4}},
        {"nothing to escape", {0, 0, 1, 0x67, 1, 2, 3}, {0, 0, 1, 0x67, 1, 2, 3}},
        {"no start code", {1, 2, 3, 4, 5}, {}},
    };
    for (const auto& c : cases) {
        // An escape byte goes in only after two zeros, so twice the input is room enough for the
        // result.
        Bytes out(c.in.size() * 2);
        const int32_t n = EmulationPrevent(out.data(), int32_t(out.size()), c.in.data(), int32_t(c.in.size()));
        out.resize(size_t(n));
        EXPECT_EQ(out, c.out) << c.name;
    }
    const Bytes in{0, 0, 1, 0x65, 0, 0, 0, 0, 1};
    Bytes small(8);
    EXPECT_EQ(EmulationPrevent(small.data(), 8, in.data(), int32_t(in.size())), 0);  // does not fit
}

TEST(H264FrameGate, FrameNumGapDropsUntilTheNextIdr) {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 352, 240, 30, 12);
    H264FrameGateState state;
    std::vector<int> accepted;
    for (int i = 0; i < 30; ++i) {
        // With unit 4 missing, 5 to 11 are refused although they arrive whole; 12 is the next IDR.
        if (i == 4) continue;  // a lost frame
        const auto& u = video.units[size_t(i)];
        if (H264FrameGate(&state, u.data(), int32_t(u.size()))) accepted.push_back(i);
    }
    std::vector<int> want;
    for (int i = 0; i < 30; ++i)
        if (i < 4 || i >= 12) want.push_back(i);
    EXPECT_EQ(accepted, want);
    EXPECT_EQ(state.width, 352);
    EXPECT_EQ(state.height, 240);
}

TEST(H264FrameGate, FrameNumWrapsAroundItsLength) {
    // P slice: first_mb 0, slice_type 0, pps 0 (three 1 bits), frame_num in 4 bits.
    const Bytes slice0{0, 0, 0, 1, 0x41, 0xE1, 0x00};  // frame_num 0
    const Bytes slice3{0, 0, 0, 1, 0x41, 0xE7, 0x00};  // frame_num 3
    struct Case {
        int last;
        const Bytes* slice;
        int accept;
    };
    const Case cases[] = {{15, &slice0, 1}, {14, &slice0, 0}, {2, &slice3, 1}, {3, &slice3, 0}};
    for (const auto& c : cases) {
        // With frame_num in 4 bits the count runs modulo 16: after 15 comes 0, while 14 then 0 has
        // lost 15, and 3 then 3 is a repeat, refused too.
        H264FrameGateState state{352, 240, 4, c.last, 0};
        EXPECT_EQ(H264FrameGate(&state, c.slice->data(), int32_t(c.slice->size())), c.accept) << c.last;
        EXPECT_EQ(state.needIdr, 1 - c.accept);
    }
    H264FrameGateState fresh;  // needs an IDR first
    EXPECT_EQ(H264FrameGate(&fresh, slice0.data(), int32_t(slice0.size())), 0);
    const Bytes idrWithoutSps{0, 0, 0, 1, 0x65, 0x88, 0x84};
    EXPECT_EQ(H264FrameGate(&fresh, idrWithoutSps.data(), int32_t(idrWithoutSps.size())), 0);
}

}  // namespace
}  // namespace carvell
