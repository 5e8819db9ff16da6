/*
 * Makes synthetic pictures and tones, runs them through libavcodec encoders, and decodes streams
 * again for comparison. Pictures are copied out of libavcodec frames into packed planes, so
 * results don't depend on the codec contexts, which live only within one call. Each encode or
 * decode sends its input piece by piece, drains the output after each piece, and ends with a null
 * input that releases what the codec still holds. Setup failures throw through Fail.
 */
#include "testing/media/test_media.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

namespace test_media {
namespace {

// These deleters let the smart pointers release libavcodec objects when Fail throws midway.
struct CodecCtxFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecCtx = std::unique_ptr<AVCodecContext, CodecCtxFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// Keeps the encoders' statistics out of the test logs.
const int kQuietLogs = [] {
    // Runs during static initialisation and sets the level for the whole process.
    av_log_set_level(AV_LOG_ERROR);
    return 0;
}();

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("test_media: " + what); }

const AVCodec* FindEncoder(const std::string& name) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (!codec) Fail("no encoder " + name);
    return codec;
}

void DrainPackets(AVCodecContext* ctx, AVPacket* pkt, EncodedVideo* video) {
    for (;;) {
        int r = avcodec_receive_packet(ctx, pkt);
        // EAGAIN means that the encoder wants more input, EOF that it is fully flushed; both end
        // the draining normally.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
        if (r < 0) Fail("encode");
        video->units.emplace_back(pkt->data, pkt->data + pkt->size);
        // Pushed together with the unit, so key[i] describes units[i].
        video->key.push_back((pkt->flags & AV_PKT_FLAG_KEY) != 0);
        av_packet_unref(pkt);
    }
}

Picture CopyPicture(const AVFrame* f) {
    return PackPlanes(f->width, f->height, f->data[0], f->linesize[0], f->data[1], f->linesize[1], f->data[2],
                      f->linesize[2]);
}

void ReceiveFrames(AVCodecContext* ctx, AVFrame* frame, std::vector<Picture>* out) {
    for (;;) {
        int r = avcodec_receive_frame(ctx, frame);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
        // Unlike encoding, a decoding error does not throw: the pictures received so far are kept.
        if (r < 0) return;
        out->push_back(CopyPicture(frame));
        av_frame_unref(frame);
    }
}

}  // namespace

Picture PackPlanes(int width, int height, const uint8_t* y, int yStride, const uint8_t* u, int uStride,
                   const uint8_t* v, int vStride) {
    Picture p;
    p.width = width;
    p.height = height;
    // Chroma sizes round up, so a 5x3 picture has 3x2 chroma planes.
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    p.y.resize(size_t(width) * height);
    p.u.resize(size_t(cw) * ch);
    p.v.resize(size_t(cw) * ch);
    // Copies row by row because the strides may be wider than the picture; the result has no
    // padding.
    for (int r = 0; r < height; ++r) std::memcpy(&p.y[size_t(r) * width], y + size_t(r) * yStride, size_t(width));
    for (int r = 0; r < ch; ++r) {
        std::memcpy(&p.u[size_t(r) * cw], u + size_t(r) * uStride, size_t(cw));
        std::memcpy(&p.v[size_t(r) * cw], v + size_t(r) * vStride, size_t(cw));
    }
    return p;
}

Picture Pattern(int width, int height, int index) {
    Picture p;
    p.width = width;
    p.height = height;
    p.y.resize(size_t(width) * height);
    p.u.resize(size_t(width / 2) * (height / 2));
    p.v.resize(p.u.size());
    // The 64x48 box moves 7 right and 5 down per picture and wraps before it would leave: at width
    // 352 and index 50 it is at 350 % 288 = 62. In a picture no larger than the box it stays at 0.
    const int boxX = (index * 7) % (width > 64 ? width - 64 : 1);
    const int boxY = (index * 5) % (height > 48 ? height - 48 : 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A diagonal ramp that shifts with the index: x = 10, y = 20, index 1 gives 10 + 40 +
            // 3 = 53. Inside the box the values run from 204 to 235 instead.
            int value = (x + 2 * y + 3 * index) & 0xFF;
            if (x >= boxX && x < boxX + 64 && y >= boxY && y < boxY + 48) value = 235 - ((x ^ y) & 0x1F);
            p.y[size_t(y) * width + x] = uint8_t(value);
        }
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            // Both chroma planes stay within 64 to 191; only U changes with the index.
            p.u[size_t(y) * (width / 2) + x] = uint8_t(64 + ((x + index) & 0x7F));
            p.v[size_t(y) * (width / 2) + x] = uint8_t(64 + ((3 * y) & 0x7F));
        }
    return p;
}

EncodedVideo EncodeVideo(VideoCodec codec, int width, int height, int frames, int gop, const std::string& x264Extra) {
    std::vector<Picture> pictures;
    // A negative count reserves nothing and gives a stream without pictures.
    pictures.reserve(size_t(std::max(frames, 0)));
    for (int i = 0; i < frames; ++i) pictures.push_back(Pattern(width, height, i));
    return EncodePictures(codec, width, height, pictures, gop, x264Extra);
}

EncodedVideo EncodePictures(VideoCodec codec, int width, int height, const std::vector<Picture>& pictures, int gop,
                            const std::string& x264Extra) {
    const char* name = codec == VideoCodec::H264 ? "libx264" : codec == VideoCodec::Mjpeg ? "mjpeg" : "mpeg4";
    const AVCodec* enc = FindEncoder(name);
    CodecCtx ctx(avcodec_alloc_context3(enc));
    if (!ctx) Fail("context");
    ctx->width = width;
    ctx->height = height;
    ctx->time_base = AVRational{1, 25};
    ctx->framerate = AVRational{25, 1};
    ctx->gop_size = gop;
    // Without B-frames the packets come out in the order of the pictures.
    ctx->max_b_frames = 0;
    ctx->thread_count = 1;
    ctx->pix_fmt = codec == VideoCodec::Mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    if (codec == VideoCodec::H264) {
        av_opt_set(ctx->priv_data, "preset", "veryfast", 0);
        // Equal keyint and min-keyint with scenecut off put key frames exactly every `gop`
        // pictures, and repeat-headers writes the parameter sets before each one, so decoding can
        // start there. The extra options come last, so they can override these.
        const std::string params = "bframes=0:keyint=" + std::to_string(gop) + ":min-keyint=" + std::to_string(gop) +
                                   ":scenecut=0:threads=1:sliced-threads=0:repeat-headers=1" +
                                   (x264Extra.empty() ? "" : ":" + x264Extra);
        av_opt_set(ctx->priv_data, "x264-params", params.c_str(), 0);
    } else {
        // Fixes the quantiser at 4 instead of steering by bit rate; libavcodec wants it scaled by
        // FF_QP2LAMBDA.
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * 4;
        // Puts the stream header into extradata instead of the units; ReferenceDecode hands it
        // back to the decoder from there.
        if (codec == VideoCodec::Mpeg4NoVol) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if (avcodec_open2(ctx.get(), enc, nullptr) < 0) Fail(std::string("open encoder ") + name);

    EncodedVideo video;
    video.width = width;
    video.height = height;
    video.gop = gop;
    if (ctx->extradata && ctx->extradata_size > 0)
        video.extradata.assign(ctx->extradata, ctx->extradata + ctx->extradata_size);

    Frame frame(av_frame_alloc());
    Packet pkt(av_packet_alloc());
    frame->format = ctx->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) Fail("frame buffer");
    for (int i = 0; i < int(pictures.size()); ++i) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a new one in that case, so the copy below cannot change it.
        if (av_frame_make_writable(frame.get()) < 0) Fail("frame writable");
        const Picture& p = pictures[size_t(i)];
        // Checked before the copies, which read as many rows and columns as the encoder's size
        // says. They take width / 2 by height / 2 chroma, so sizes should be even.
        if (p.width != width || p.height != height) Fail("picture of another size");
        for (int r = 0; r < height; ++r)
            std::memcpy(frame->data[0] + r * frame->linesize[0], &p.y[size_t(r) * width], width);
        for (int r = 0; r < height / 2; ++r) {
            std::memcpy(frame->data[1] + r * frame->linesize[1], &p.u[size_t(r) * (width / 2)], width / 2);
            std::memcpy(frame->data[2] + r * frame->linesize[2], &p.v[size_t(r) * (width / 2)], width / 2);
        }
        frame->pts = i;
        frame->pict_type = (i % gop == 0) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (avcodec_send_frame(ctx.get(), frame.get()) < 0) Fail("send frame");
        DrainPackets(ctx.get(), pkt.get(), &video);
    }
    // A null frame starts the flush; the packets still held come out in the last drain.
    avcodec_send_frame(ctx.get(), nullptr);
    DrainPackets(ctx.get(), pkt.get(), &video);
    return video;
}

const EncodedVideo& CachedH264Stream(int width, int height) {
    static std::mutex lock;
    static std::map<std::pair<int, int>, EncodedVideo> streams;
    // Held while encoding too, so threads asking for the same size at once encode it only once.
    std::lock_guard<std::mutex> guard(lock);
    auto it = streams.find({width, height});
    if (it == streams.end())
        it = streams.emplace(std::pair{width, height}, EncodeVideo(VideoCodec::H264, width, height, 48, 12)).first;
    // The reference stays valid after unlocking, because entries are never removed and a std::map
    // does not move them when it grows.
    return it->second;
}

std::vector<Picture> ReferenceDecode(VideoCodec codec, const EncodedVideo& video) {
    const AVCodecID id = codec == VideoCodec::H264    ? AV_CODEC_ID_H264
                         : codec == VideoCodec::Mjpeg ? AV_CODEC_ID_MJPEG
                                                      : AV_CODEC_ID_MPEG4;
    const AVCodec* dec = avcodec_find_decoder(id);
    if (!dec) Fail("no decoder");
    CodecCtx ctx(avcodec_alloc_context3(dec));
    ctx->thread_count = 1;
    if (!video.extradata.empty()) {
        // Allocated with av_mallocz because the context frees it with FFmpeg's own allocator, and
        // with zeroed padding because decoders may read past the end.
        ctx->extradata = static_cast<uint8_t*>(av_mallocz(video.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(ctx->extradata, video.extradata.data(), video.extradata.size());
        ctx->extradata_size = int(video.extradata.size());
    }
    if (avcodec_open2(ctx.get(), dec, nullptr) < 0) Fail("open decoder");
    Frame frame(av_frame_alloc());
    Packet pkt(av_packet_alloc());
    std::vector<Picture> out;
    for (const auto& unit : video.units) {
        if (av_new_packet(pkt.get(), int(unit.size())) < 0) Fail("packet");
        std::memcpy(pkt->data, unit.data(), unit.size());
        avcodec_send_packet(ctx.get(), pkt.get());
        av_packet_unref(pkt.get());
        // Draining after each unit keeps the decoder ready to accept the next one.
        ReceiveFrames(ctx.get(), frame.get(), &out);
    }
    // Releases pictures the decoder held back for reordering.
    avcodec_send_packet(ctx.get(), nullptr);
    ReceiveFrames(ctx.get(), frame.get(), &out);
    return out;
}

std::vector<int16_t> Tone(double frequency, int sampleRate, int samples, int amplitude) {
    std::vector<int16_t> pcm(size_t(samples > 0 ? samples : 0));
    // 1000 Hz at 8000 samples a second with amplitude 10000 starts 0, 7071, 10000. The amplitude
    // must not exceed 32767.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(std::lround(amplitude * std::sin(2.0 * M_PI * frequency * double(i) / sampleRate)));
    return pcm;
}

std::vector<uint8_t> EncodeAudio(const std::string& encoder, const std::vector<int16_t>& pcm, int sampleRate,
                                 int bitRate, int blockAlign) {
    const AVCodec* enc = FindEncoder(encoder);
    CodecCtx ctx(avcodec_alloc_context3(enc));
    ctx->sample_rate = sampleRate;
    // Takes the encoder's first listed format. The check below admits only 16-bit ones,
    // interleaved or planar, which are the same for one channel, so the copies can count two bytes
    // a sample.
    ctx->sample_fmt = enc->sample_fmts ? enc->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (ctx->sample_fmt != AV_SAMPLE_FMT_S16 && ctx->sample_fmt != AV_SAMPLE_FMT_S16P)
        Fail("sample format of " + encoder);
    av_channel_layout_default(&ctx->ch_layout, 1);
    ctx->time_base = AVRational{1, sampleRate};
    // Zero leaves the encoder's default, here and for the block size.
    if (bitRate) ctx->bit_rate = bitRate;
    if (blockAlign) ctx->block_align = blockAlign;
    if (avcodec_open2(ctx.get(), enc, nullptr) < 0) Fail("open encoder " + encoder);

    // A frame size of 0 means that the encoder takes any length, so 1024 samples at a time will
    // do.
    const int frameSize = ctx->frame_size > 0 ? ctx->frame_size : 1024;
    // Decides how the rest is sent: of 1000 samples in frames of 576, the last 424 go as they are
    // or are filled up to 576.
    const bool smallLast = (enc->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) || ctx->frame_size == 0;
    Frame frame(av_frame_alloc());
    Packet pkt(av_packet_alloc());
    std::vector<uint8_t> out;
    auto drain = [&] {
        while (avcodec_receive_packet(ctx.get(), pkt.get()) == 0) {
            out.insert(out.end(), pkt->data, pkt->data + pkt->size);
            av_packet_unref(pkt.get());
        }
    };
    for (size_t pos = 0; pos < pcm.size(); pos += size_t(frameSize)) {
        const int n = int(std::min<size_t>(size_t(frameSize), pcm.size() - pos));
        // Drops the last buffer, so that one of this frame's own length can be allocated.
        av_frame_unref(frame.get());
        frame->format = ctx->sample_fmt;
        frame->nb_samples = smallLast ? n : frameSize;  // a short last frame is padded with silence
        frame->sample_rate = sampleRate;
        av_channel_layout_default(&frame->ch_layout, 1);
        if (av_frame_get_buffer(frame.get(), 0) < 0) Fail("audio frame");
        std::memset(frame->data[0], 0, size_t(frame->nb_samples) * 2);
        std::memcpy(frame->data[0], &pcm[pos], size_t(n) * 2);
        frame->pts = int64_t(pos);
        if (avcodec_send_frame(ctx.get(), frame.get()) < 0) Fail("send audio");
        drain();
    }
    avcodec_send_frame(ctx.get(), nullptr);
    drain();
    return out;
}

std::vector<int16_t> DecodeAudio(const std::string& decoder, const std::vector<uint8_t>& data, int sampleRate,
                                 int bitsPerCodedSample, int blockAlign) {
    const AVCodec* dec = avcodec_find_decoder_by_name(decoder.c_str());
    if (!dec) Fail("no decoder " + decoder);
    CodecCtx ctx(avcodec_alloc_context3(dec));
    ctx->sample_rate = sampleRate;
    av_channel_layout_default(&ctx->ch_layout, 1);
    // Some raw formats, such as G.726, do not carry their code width in the data, so the decoder
    // must be told before it is opened.
    ctx->bits_per_coded_sample = bitsPerCodedSample;
    ctx->block_align = blockAlign;
    if (avcodec_open2(ctx.get(), dec, nullptr) < 0) Fail("open decoder " + decoder);
    Frame frame(av_frame_alloc());
    Packet pkt(av_packet_alloc());
    std::vector<int16_t> out;
    auto drain = [&] {
        while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            // Thrown rather than converted, since the samples are read as 16-bit values from the
            // single plane.
            if (frame->format != AV_SAMPLE_FMT_S16 && frame->format != AV_SAMPLE_FMT_S16P)
                Fail("decoded sample format");
            const auto* s = reinterpret_cast<const int16_t*>(frame->data[0]);
            out.insert(out.end(), s, s + frame->nb_samples);
            av_frame_unref(frame.get());
        }
    };
    // Whole blocks per packet where the format has blocks, else one piece.
    const size_t chunk = blockAlign > 0 ? size_t(blockAlign) : data.size();
    // With blocks of 256, 600 bytes go as 256, 256 and 88.
    for (size_t pos = 0; pos < data.size() && chunk > 0; pos += chunk) {
        const size_t n = std::min(chunk, data.size() - pos);
        if (av_new_packet(pkt.get(), int(n)) < 0) Fail("packet");
        std::memcpy(pkt->data, &data[pos], n);
        avcodec_send_packet(ctx.get(), pkt.get());
        av_packet_unref(pkt.get());
        drain();
    }
    avcodec_send_packet(ctx.get(), nullptr);
    drain();
    return out;
}

}  // namespace test_media
