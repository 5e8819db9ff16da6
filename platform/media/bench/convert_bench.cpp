// The planar-to-packed conversion against libswscale doing the same
// conversion (nearest-neighbour, no scaling) on the same picture: each
// iteration converts once each way into separate buffers. The reported time
// is ours, "vs_swscale" its ratio to libswscale's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "platform/media/color_convert.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

using Clock = std::chrono::steady_clock;
// Both sides are even, as the converter demands, and 704 is 44 blocks of 16 pixels, so the BGR
// path writes straight to the destination and skips its padded copy.
constexpr int kW = 704, kH = 480;

// For BGR24 ConvertFromPlanar itself ends in sws_scale, so that ratio shows the cost of the
// wrapper; only YUY2 sets our own interleave against the library.
void ConvertVersusSwscale(benchmark::State& state, media::PackedFormat f) {
    // 4:2:0 takes 704 * 480 = 337920 luma bytes plus two chroma planes of 84480, 506880 in all.
    std::vector<uint8_t> src(size_t(kW) * kH * 3 / 2);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 7);
    const int bpp = media::BytesPerPixel(f);
    std::vector<uint8_t> ours(size_t(kW) * kH * bpp), theirs(ours.size());
    // The planes point into src, which must not be resized while they are in use.
    const auto planes = media::I420Planes(src.data(), kW, kH);
    SwsContext* sws = sws_getContext(kW, kH, AV_PIX_FMT_YUV420P, kW, kH,
                                     f == media::PackedFormat::YUY2 ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_BGR24, SWS_POINT,
                                     nullptr, nullptr, nullptr);
    const uint8_t* in[3] = {planes.y, planes.u, planes.v};
    const int inStride[3] = {kW, kW / 2, kW / 2};
    uint8_t* out[1] = {theirs.data()};
    const int outStride[1] = {kW * bpp};
    double oursSeconds = 0, swsSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        media::ConvertFromPlanar(planes, ours.data(), kW * bpp, f, kW, kH, false);
        benchmark::DoNotOptimize(ours.data());
        const auto t1 = Clock::now();
        sws_scale(sws, in, inStride, 0, kH, out, outStride);
        benchmark::DoNotOptimize(theirs.data());
        const auto t2 = Clock::now();
        const double mine = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += mine;
        swsSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(mine);
    }
    sws_freeContext(sws);
    // Totals over all iterations: 2 s of ours against 4 s gives 0.5, so below 1 ours is faster.
    state.counters["vs_swscale"] = swsSeconds > 0 ? oursSeconds / swsSeconds : 0;
}

void Yuy2(benchmark::State& s) { ConvertVersusSwscale(s, media::PackedFormat::YUY2); }
void Bgr24(benchmark::State& s) { ConvertVersusSwscale(s, media::PackedFormat::BGR24); }

}  // namespace

// Without manual time the libswscale half of each iteration would count in the reported time.
BENCHMARK(Yuy2)->UseManualTime();
BENCHMARK(Bgr24)->UseManualTime();
BENCHMARK_MAIN();
