/*
 * Feeds one access unit at a time to libavcodec and handles every picture that comes out before
 * Decode returns: first the optional BGR conversion, then the sink. The packet, frame, scaler and
 * BGR buffer are members reused from call to call, so one decoder serves one caller at a time.
 */
#include "testing/media/bare_decoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace test_media {

CBareH264Decoder::CBareH264Decoder(bool toBgr) : m_toBgr(toBgr) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    m_ctx = avcodec_alloc_context3(codec);
    // Must be set before avcodec_open2, which fixes the threading.
    m_ctx->thread_count = 1;
    avcodec_open2(m_ctx, codec, nullptr);
    m_pkt = av_packet_alloc();
    m_frame = av_frame_alloc();
}

CBareH264Decoder::~CBareH264Decoder() {
    sws_freeContext(m_sws);
    av_frame_free(&m_frame);
    av_packet_free(&m_pkt);
    avcodec_free_context(&m_ctx);
}

void CBareH264Decoder::Decode(const std::vector<uint8_t>& unit) {
    // Allocates the zeroed padding after the data that libavcodec needs, because its readers may
    // run past the end; the vector has none.
    av_new_packet(m_pkt, int(unit.size()));
    std::memcpy(m_pkt->data, unit.data(), unit.size());
    avcodec_send_packet(m_ctx, m_pkt);
    av_packet_unref(m_pkt);
    // A unit may yield no picture or several, so this reads until the decoder has none ready.
    while (avcodec_receive_frame(m_ctx, m_frame) == 0) {
        if (m_toBgr) {
            const int w = m_frame->width, h = m_frame->height;
            // Makes a new scaler only when the size or format changes.
            m_sws = sws_getCachedContext(m_sws, w, h, AVPixelFormat(m_frame->format), w, h, AV_PIX_FMT_BGR24, SWS_POINT,
                                         nullptr, nullptr, nullptr);
            m_bgr.resize(size_t(w) * size_t(h) * 3);
            uint8_t* dst[1] = {m_bgr.data()};
            int stride[1] = {w * 3};
            sws_scale(m_sws, m_frame->data, m_frame->linesize, 0, h, dst, stride);
        }
        // The planes are valid only during this call, since the frame is released right after it.
        if (m_sink) m_sink(m_frame->data, m_frame->linesize, m_frame->width, m_frame->height);
        av_frame_unref(m_frame);
    }
}

CBareH264Decoder::PictureSink CopyPictureInto(std::vector<uint8_t>& out) {
    // Holds a reference, so `out` must outlive the sink.
    return [&out](uint8_t* const planes[3], const int strides[3], int width, int height) {
        const size_t luma = size_t(width) * height, chroma = luma / 4;
        // A picture that does not fit is skipped whole and `out` stays as it was; 352x288 needs
        // 101376 + 2 * 25344 = 152064 bytes.
        if (out.size() < luma + 2 * chroma) return;
        uint8_t* dst = out.data();
        for (int p = 0; p < 3; ++p) {
            const int w = p ? width / 2 : width, h = p ? height / 2 : height;
            for (int y = 0; y < h; ++y, dst += w) std::memcpy(dst, planes[p] + size_t(y) * strides[p], size_t(w));
        }
    };
}

}  // namespace test_media
