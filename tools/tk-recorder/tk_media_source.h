#pragma once
// Encoded pictures and sound the recorder streams: made once per codec and
// size from the test media and kept for the life of the process.
#include <cstdint>
#include <memory>
#include <vector>

namespace tk_recorder {

struct VideoClip {
    int codec = 0;
    int width = 0;
    int height = 0;
    std::vector<std::vector<uint8_t>> payloads;  // frame payloads as they go on the wire
    std::vector<bool> key;
};

struct AudioClip {
    int codec = 0;
    uint32_t info1 = 0;  // info words 1 and 2 of its frames
    uint32_t info2 = 0;
    std::vector<std::vector<uint8_t>> blocks;  // about 100 ms each
};

// Null when the encoder is not available or the codec is not one of 4 to 8.
std::shared_ptr<const VideoClip> VideoClipFor(int codec, int width, int height, int gop);
// H.264 key pictures of a white square on black, one for each of
// kSquarePositions places; null when the encoder is not available.
constexpr int kSquarePositions = 8;
std::shared_ptr<const VideoClip> SquareClipFor(int width, int height);
// Null for codecs other than 9, 12, 13, 14 and 17.
std::shared_ptr<const AudioClip> AudioClipFor(int codec);

}  // namespace tk_recorder
