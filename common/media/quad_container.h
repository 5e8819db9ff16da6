#pragma once
// The quad-CIF container of codec 2: up to four MPEG-4 sub-pictures of
// 352 x 240 or 352 x 288 that together make one 704-wide picture, the
// high-band halves joined to the low-band halves by an inverse 5/3 lifting.
#include <cstdint>

namespace media {

struct tagQuadHead {
    uint8_t sizeMode;     // 0: 352 x 240 sub-pictures, 1 or 2: 352 x 288
    uint8_t log2Count;    // log2 of the number of sub-pictures
    uint8_t pictureType;  // 0 key, 1 predicted, 2 and 3 other
    uint8_t typedCount;   // leading sub-pictures that carry that picture type
};

struct tagQuadSubPicture {
    uint32_t tag;         // high 16 bits: id referred to; low 16 bits: own id
    const uint8_t* data;  // MPEG-4 video data
    int32_t size;
};

constexpr int32_t kQuadSubWidth = 352;
constexpr int kQuadMaxSubPictures = 4;

// False for a container shorter than its head or with a value out of range.
bool ReadQuadHead(const uint8_t* container, int32_t size, tagQuadHead* head);
inline int32_t QuadSubHeight(int sizeMode) { return sizeMode == 0 ? 240 : 288; }
inline int32_t QuadSubBytes(int sizeMode) { return kQuadSubWidth * QuadSubHeight(sizeMode) * 3 / 2; }

// Reads the sub-picture at `*offset` and moves the offset to the next one
// (4-byte aligned). False when its header or data runs past the end.
bool ReadQuadSubPicture(const uint8_t* container, int32_t size, int32_t* offset, tagQuadSubPicture* sub);

// The 19-byte VOL header that configures a decoder for a size mode.
void QuadVolHeader(int sizeMode, uint8_t header[19]);

// One row: n low-band and n high-band samples to 2n samples.
void InverseLiftRow(const uint8_t* low, const uint8_t* high, int32_t n, uint8_t* out);

// Joins `count` (1, 2 or 4) packed I420 sub-pictures of 352 x subHeight into
// one packed I420 picture of 352 x h, 704 x h or 704 x 2h.
void AssembleQuadPicture(const uint8_t* const* subs, int count, int32_t subHeight, uint8_t* out);

}  // namespace media
