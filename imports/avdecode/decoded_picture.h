#pragma once
// The picture record the decoder libraries fill: width, height, the three
// plane addresses, one unused word, the three strides and, for H.264, the
// picture's frame_num. The planes stay valid until the next decode call or
// until the decoder is deleted.
#include <cstdint>

struct tagDecodedPicture {
    int32_t width;
    int32_t height;
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    int32_t reserved;
    int32_t yStride;
    int32_t uStride;
    int32_t vStride;
    int32_t frameNum;
};

// Largest picture any decoder hands out.
constexpr int32_t kMaxPictureWidth = 2592;
constexpr int32_t kMaxPictureHeight = 1952;
