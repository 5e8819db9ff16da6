// COverlay::Render of 704 x 480 pictures into 352 x 240 and 704 x 480 tiles,
// against libswscale doing the same work (I420 to YUY2 at the tile's size,
// nearest neighbour) and against bare xvidcore converting the same pictures
// from I420 to YUY2 at their own size, the least any render does, in the
// same run. Prints the ratios after the table.
#include "libs/umbrik/overlay.h"
#include "platform/win/clock.h"

#include <benchmark/benchmark.h>
#include <xvid.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using win::RECT;

constexpr int kW = 704, kH = 480;

std::vector<uint8_t> MovingPicture(int frame) {
    std::vector<uint8_t> p(size_t(kW) * kH * 3 / 2);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) p[size_t(y) * kW + x] = uint8_t(x + y + frame);
    for (size_t i = size_t(kW) * kH; i < p.size(); ++i) p[i] = uint8_t(100 + i % 50);
    return p;
}

void BareXvid(benchmark::State& state) {
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    // xvidcore converts from contiguous YV12 only: the same picture with its
    // chroma planes in that order, once, outside the loop.
    const std::vector<uint8_t> i420 = MovingPicture(0);
    std::vector<uint8_t> picture(i420);
    const size_t luma = size_t(kW) * kH, chroma = luma / 4;
    std::copy_n(i420.begin() + luma + chroma, chroma, picture.begin() + luma);
    std::copy_n(i420.begin() + luma, chroma, picture.begin() + luma + chroma);
    std::vector<uint8_t> out(size_t(kW) * kH * 2);
    for (auto _ : state) {
        xvid_gbl_convert_t conv{};
        conv.version = XVID_VERSION;
        conv.input.csp = XVID_CSP_YV12;
        conv.input.plane[0] = picture.data();
        conv.input.stride[0] = kW;
        conv.output.csp = XVID_CSP_YUY2;
        conv.output.plane[0] = out.data();
        conv.output.stride[0] = kW * 2;
        conv.width = kW;
        conv.height = kH;
        if (xvid_global(nullptr, XVID_GBL_CONVERT, &conv, nullptr) < 0) {
            state.SkipWithError("xvidcore refused the conversion");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
}

// What a render does, in one library call: the I420 picture scaled to the
// tile and converted to YUY2.
void SwsScale(benchmark::State& state, int tileWidth, int tileHeight) {
    const std::vector<uint8_t> picture = MovingPicture(0);
    std::vector<uint8_t> out(size_t(tileWidth) * tileHeight * 2);
    SwsContext* sws = sws_getContext(kW, kH, AV_PIX_FMT_YUV420P, tileWidth, tileHeight, AV_PIX_FMT_YUYV422, SWS_POINT,
                                     nullptr, nullptr, nullptr);
    if (!sws) {
        state.SkipWithError("no libswscale context");
        return;
    }
    const size_t luma = size_t(kW) * kH;
    const uint8_t* in[3] = {picture.data(), picture.data() + luma, picture.data() + luma * 5 / 4};
    const int inStride[3] = {kW, kW / 2, kW / 2};
    uint8_t* dst[1] = {out.data()};
    const int dstStride[1] = {tileWidth * 2};
    for (auto _ : state) {
        sws_scale(sws, in, inStride, 0, kH, dst, dstStride);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(sws);
}

void OverlayRender(benchmark::State& state, int tileWidth, int tileHeight) {
    win::CManualClock clock;
    win::CScopedClock scopedClock{&clock};
    COverlay overlay;
    if (!overlay.InitDirectDraw()) {
        state.SkipWithError("no overlay");
        return;
    }
    RECT screen{0, 0, 1408, 960};
    overlay.SetOverlayRect(&screen);
    clock.Advance(1000);  // past the pause after the first clear
    std::vector<uint8_t> picture = MovingPicture(0);
    const RECT tile{0, 0, tileWidth, tileHeight};
    for (auto _ : state) {
        clock.Advance(40);  // every picture updates the overlay, as at 25 pictures a second
        benchmark::DoNotOptimize(overlay.Render(tile, picture.data(), kW, kH, 0, nullptr, 0));
    }
}

void Render352(benchmark::State& s) { OverlayRender(s, 352, 240); }
void Render704(benchmark::State& s) { OverlayRender(s, 704, 480); }
void SwsScale352(benchmark::State& s) { SwsScale(s, 352, 240); }
void SwsScale704(benchmark::State& s) { SwsScale(s, 704, 480); }

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.iterations > 0) perIteration[run.benchmark_name()] = run.real_accumulated_time / run.iterations;
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perIteration;
};

}  // namespace

BENCHMARK(BareXvid);
BENCHMARK(Render352);
BENCHMARK(Render704);
BENCHMARK(SwsScale352);
BENCHMARK(SwsScale704);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&](const char* ours, const char* base) {
        const auto a = reporter.perIteration.find(ours), b = reporter.perIteration.find(base);
        if (a != reporter.perIteration.end() && b != reporter.perIteration.end() && b->second > 0)
            std::printf("%s / %s: %.2fx\n", ours, base, a->second / b->second);
    };
    ratio("Render352", "SwsScale352");
    ratio("Render704", "SwsScale704");
    ratio("Render352", "BareXvid");
    ratio("Render704", "BareXvid");
    benchmark::Shutdown();
    return 0;
}
