// H.264 decoding through the library against bare libavcodec on the same
// stream, in the same run.
#include <benchmark/benchmark.h>

#include <cstring>

#include "imports/elvane/elvane.h"
#include "testing/media/test_media.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

void Library(benchmark::State& state) {
    const auto& video = test_media::CachedH264Stream(int(state.range(0)), int(state.range(1)));
    void* d = Elvane_create_decoder();
    tagDecodedPicture pic{};
    size_t i = 0;
    for (auto _ : state) {
        const auto& unit = video.units[i++ % video.units.size()];
        benchmark::DoNotOptimize(Elvane_decode_frame(d, &pic, unit.data(), int32_t(unit.size())));
    }
    Elvane_delete_decoder(d);
}

void BareLibavcodec(benchmark::State& state) {
    const auto& video = test_media::CachedH264Stream(int(state.range(0)), int(state.range(1)));
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    size_t i = 0;
    for (auto _ : state) {
        const auto& unit = video.units[i++ % video.units.size()];
        av_new_packet(pkt, int(unit.size()));
        std::memcpy(pkt->data, unit.data(), unit.size());
        avcodec_send_packet(ctx, pkt);
        av_packet_unref(pkt);
        while (avcodec_receive_frame(ctx, frame) == 0) av_frame_unref(frame);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
}

}  // namespace

BENCHMARK(Library)->Args({704, 480})->Args({1920, 1080});
BENCHMARK(BareLibavcodec)->Args({704, 480})->Args({1920, 1080});
BENCHMARK_MAIN();
