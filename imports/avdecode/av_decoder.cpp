#include "imports/avdecode/av_decoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/log.h>
#include <libavutil/video_enc_params.h>
}

namespace avdecode {
namespace {

// Bad streams are reported through the results, not on the console.
const int kQuietLogs = [] {
    if (av_log_get_level() > AV_LOG_FATAL) av_log_set_level(AV_LOG_FATAL);
    return 0;
}();

AVCodecID CodecId(Codec codec) {
    switch (codec) {
    case Codec::H264: return AV_CODEC_ID_H264;
    case Codec::Mpeg4: return AV_CODEC_ID_MPEG4;
    case Codec::Mjpeg: return AV_CODEC_ID_MJPEG;
    }
    return AV_CODEC_ID_NONE;
}

}  // namespace

AvDecoder::~AvDecoder() { Free(); }

void AvDecoder::Free() {
    av_packet_free(&packet_);
    av_buffer_unref(&input_);
    av_frame_free(&incoming_);
    av_frame_free(&frame_);
    avcodec_free_context(&ctx_);
    quantsValid_ = false;
}

bool AvDecoder::Open(Codec codec, bool exportQuants, const uint8_t* headers, int32_t headersSize) {
    Free();
    const AVCodec* dec = avcodec_find_decoder(CodecId(codec));
    if (!dec) return false;
    ctx_ = avcodec_alloc_context3(dec);
    frame_ = av_frame_alloc();
    incoming_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!ctx_ || !frame_ || !incoming_ || !packet_) return false;
    // One thread: a picture comes out of the call that fed its unit.
    ctx_->thread_count = 1;
    // libavcodec counts its aligned buffer size; the exact limit is checked on
    // every picture handed out.
    ctx_->max_pixels = int64_t(kMaxPictureWidth + 64) * (kMaxPictureHeight + 64);
    ctx_->err_recognition = AV_EF_EXPLODE | AV_EF_CRCCHECK | AV_EF_BITSTREAM;
    if (exportQuants) ctx_->export_side_data |= AV_CODEC_EXPORT_DATA_VIDEO_ENC_PARAMS;
    if (headers && headersSize > 0) {
        ctx_->extradata = static_cast<uint8_t*>(av_mallocz(size_t(headersSize) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!ctx_->extradata) return false;
        std::memcpy(ctx_->extradata, headers, size_t(headersSize));
        ctx_->extradata_size = headersSize;
    }
    return avcodec_open2(ctx_, dec, nullptr) == 0;
}

int AvDecoder::Decode(const uint8_t* data, int32_t size, int64_t tag, tagDecodedPicture* out, int64_t* pictureTag) {
    if (!ctx_ || !out || !data || size <= 0) return -1;
    const size_t padded = size_t(size) + AV_INPUT_BUFFER_PADDING_SIZE;
    if (!input_ || !av_buffer_is_writable(input_) || size_t(input_->size) < padded) {
        const size_t room = input_ ? std::max(padded, size_t(input_->size)) : padded;
        av_buffer_unref(&input_);
        input_ = av_buffer_alloc(room);
        if (!input_) return -1;
    }
    std::memcpy(input_->data, data, size_t(size));
    std::memset(input_->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    packet_->buf = input_;  // lent: libavcodec references it, the packet never frees it
    packet_->data = input_->data;
    packet_->size = size;
    packet_->pts = tag;
    packet_->dts = tag;

    int sent = avcodec_send_packet(ctx_, packet_);
    bool got = false;
    bool failed = false;
    for (;;) {
        const int r = avcodec_receive_frame(ctx_, incoming_);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
        if (r < 0) {
            failed = true;
            break;
        }
        if (incoming_->decode_error_flags || (incoming_->flags & AV_FRAME_FLAG_CORRUPT)) {
            av_frame_unref(incoming_);
            failed = true;
            continue;
        }
        av_frame_unref(frame_);
        av_frame_move_ref(frame_, incoming_);
        got = true;
        if (sent == AVERROR(EAGAIN)) sent = avcodec_send_packet(ctx_, packet_);
    }
    packet_->buf = nullptr;
    packet_->data = nullptr;
    packet_->size = 0;
    if (!got) {
        if (sent < 0 || failed) {
            avcodec_flush_buffers(ctx_);  // the next key frame starts clean
            return -1;
        }
        return 0;
    }
    if (!FillPicture(out)) {
        av_frame_unref(frame_);
        return -1;
    }
    TakeQuants();
    if (pictureTag) *pictureTag = frame_->pts;
    return 1;
}

bool AvDecoder::FillPicture(tagDecodedPicture* out) {
    const int w = frame_->width, h = frame_->height;
    if (w <= 0 || h <= 0 || (w & 1) || (h & 1) || w > kMaxPictureWidth || h > kMaxPictureHeight) return false;
    tagDecodedPicture pic{};
    pic.width = w;
    pic.height = h;
    pic.y = frame_->data[0];
    pic.yStride = frame_->linesize[0];
    const size_t cw = size_t(w) / 2, ch = size_t(h) / 2;
    switch (frame_->format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
        pic.u = frame_->data[1];
        pic.v = frame_->data[2];
        pic.uStride = frame_->linesize[1];
        pic.vStride = frame_->linesize[2];
        break;
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_GRAY8: {
        // 4:2:0 chroma of our own: row pairs averaged, or grey.
        chroma_.resize(cw * ch * 2);
        uint8_t* u = chroma_.data();
        uint8_t* v = u + cw * ch;
        if (frame_->format == AV_PIX_FMT_GRAY8) {
            std::memset(chroma_.data(), 128, chroma_.size());
        } else {
            for (size_t r = 0; r < ch; ++r) {
                for (int p = 1; p <= 2; ++p) {
                    const uint8_t* a = frame_->data[p] + 2 * r * frame_->linesize[p];
                    const uint8_t* b = a + frame_->linesize[p];
                    uint8_t* d = (p == 1 ? u : v) + r * cw;
                    for (size_t x = 0; x < cw; ++x) d[x] = uint8_t((a[x] + b[x] + 1) >> 1);
                }
            }
        }
        pic.u = u;
        pic.v = v;
        pic.uStride = pic.vStride = int32_t(cw);
        break;
    }
    default: return false;
    }
    pic.frameNum = 0;
    *out = pic;
    return true;
}

void AvDecoder::TakeQuants() {
    quantsValid_ = false;
    const AVFrameSideData* sd = av_frame_get_side_data(frame_, AV_FRAME_DATA_VIDEO_ENC_PARAMS);
    if (!sd) return;
    const auto* par = reinterpret_cast<const AVVideoEncParams*>(sd->data);
    const int mbw = frame_->width / 16;
    const int mbh = (frame_->height + 15) / 16;
    if (mbw <= 0) return;
    // One spare row: filters that round the row index up stay inside.
    quants_.assign(size_t(mbw) * size_t(mbh + 1), 0);
    for (unsigned i = 0; i < par->nb_blocks; ++i) {
        const AVVideoBlockParams* b = av_video_enc_params_block(const_cast<AVVideoEncParams*>(par), i);
        const int x = b->src_x / 16, y = b->src_y / 16;
        if (b->src_x < 0 || b->src_y < 0 || x >= mbw || y >= mbh) continue;
        const int q = par->qp + b->delta_qp;
        quants_[size_t(y) * mbw + x] = uint8_t(std::clamp(q, 1, 31));
    }
    quantsValid_ = true;
}

}  // namespace avdecode
