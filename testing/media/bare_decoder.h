#pragma once
// libavcodec's H.264 decoder used directly, one thread, as the yardstick the
// benchmarks compare the project's decoding paths with; optionally each
// picture is also converted to 24-bit BGR with libswscale.
#include <cstdint>
#include <functional>
#include <vector>

struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwsContext;

namespace test_media {

class CBareH264Decoder {
public:
    explicit CBareH264Decoder(bool toBgr = false);
    ~CBareH264Decoder();
    CBareH264Decoder(const CBareH264Decoder&) = delete;
    CBareH264Decoder& operator=(const CBareH264Decoder&) = delete;

    // Decodes one access unit (and converts what comes out).
    void Decode(const std::vector<uint8_t>& unit);

    // Called with every decoded picture (planar 4:2:0 planes and strides),
    // for a yardstick that works on the pictures further.
    using PictureSink = std::function<void(uint8_t* const planes[3], const int strides[3], int width, int height)>;
    void SetPictureSink(PictureSink sink) { m_sink = std::move(sink); }

private:
    bool m_toBgr;
    AVCodecContext* m_ctx = nullptr;
    AVPacket* m_pkt = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_sws = nullptr;
    std::vector<uint8_t> m_bgr;
    PictureSink m_sink;
};

// A picture sink that copies each picture into `out` as one packed I420
// picture (rows without padding), as far as it holds.
CBareH264Decoder::PictureSink CopyPictureInto(std::vector<uint8_t>& out);

}  // namespace test_media
