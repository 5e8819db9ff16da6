// xvidcore conversion against libswscale doing the same conversion.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/media/color_convert.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

constexpr int kW = 704, kH = 480;

void Run(benchmark::State& state, media::PackedFormat f, bool swscale) {
    std::vector<uint8_t> src(size_t(kW) * kH * 3 / 2, 100);
    const int bpp = media::BytesPerPixel(f);
    std::vector<uint8_t> dst(size_t(kW) * kH * bpp);
    const auto planes = media::I420Planes(src.data(), kW, kH);
    SwsContext* sws = sws_getContext(kW, kH, AV_PIX_FMT_YUV420P, kW, kH,
                                     f == media::PackedFormat::YUY2 ? AV_PIX_FMT_YUYV422 : AV_PIX_FMT_BGR24,
                                     SWS_POINT, nullptr, nullptr, nullptr);
    const uint8_t* in[3] = {planes.y, planes.u, planes.v};
    const int inStride[3] = {kW, kW / 2, kW / 2};
    uint8_t* out[1] = {dst.data()};
    const int outStride[1] = {kW * bpp};
    for (auto _ : state) {
        if (swscale) sws_scale(sws, in, inStride, 0, kH, out, outStride);
        else media::ConvertFromPlanar(planes, dst.data(), kW * bpp, f, kW, kH, false);
        benchmark::DoNotOptimize(dst.data());
    }
    sws_freeContext(sws);
}

void XvidYuy2(benchmark::State& s) { Run(s, media::PackedFormat::YUY2, false); }
void SwsYuy2(benchmark::State& s) { Run(s, media::PackedFormat::YUY2, true); }
void XvidBgr24(benchmark::State& s) { Run(s, media::PackedFormat::BGR24, false); }
void SwsBgr24(benchmark::State& s) { Run(s, media::PackedFormat::BGR24, true); }

}  // namespace

BENCHMARK(XvidYuy2);
BENCHMARK(SwsYuy2);
BENCHMARK(XvidBgr24);
BENCHMARK(SwsBgr24);
BENCHMARK_MAIN();
