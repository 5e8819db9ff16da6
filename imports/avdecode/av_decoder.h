#pragma once
// One libavcodec video decoder that takes one access unit per call and hands
// back at most one planar 4:2:0 picture.
#include <cstdint>
#include <vector>

#include "imports/avdecode/decoded_picture.h"

struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace avdecode {

enum class Codec { H264, Mpeg4, Mjpeg };

class AvDecoder {
public:
    AvDecoder() = default;
    ~AvDecoder();
    AvDecoder(const AvDecoder&) = delete;
    AvDecoder& operator=(const AvDecoder&) = delete;

    // exportQuants: ask libavcodec for the per-macroblock quantisers;
    // headers: stream headers given apart from the pictures (may be null).
    bool Open(Codec codec, bool exportQuants, const uint8_t* headers = nullptr, int32_t headersSize = 0);

    // > 0: a picture is in *out (tag = the tag of the unit it came from);
    // 0: the unit was taken but no picture is ready; < 0: refused or failed.
    int Decode(const uint8_t* data, int32_t size, int64_t tag, tagDecodedPicture* out, int64_t* pictureTag);

    // Quantiser of every macroblock of the last picture, width / 16 bytes per
    // macroblock row; null when none was exported.
    const uint8_t* Quants() const { return quantsValid_ ? quants_.data() : nullptr; }

private:
    void Free();
    bool FillPicture(tagDecodedPicture* out);
    void TakeQuants();

    AVCodecContext* ctx_ = nullptr;
    AVFrame* frame_ = nullptr;     // the picture handed out last
    AVFrame* incoming_ = nullptr;  // receive target
    AVPacket* packet_ = nullptr;
    // Padded copy of the unit. The packet refers to it, so that libavcodec
    // takes a reference instead of a copy; it is written again only once
    // libavcodec has let go of it.
    AVBufferRef* input_ = nullptr;
    std::vector<uint8_t> chroma_;  // 4:2:0 chroma made from other layouts
    std::vector<uint8_t> quants_;
    bool quantsValid_ = false;
};

}  // namespace avdecode
