// H.264 decoding through the library against bare libavcodec on the same
// stream, in the same run: each iteration decodes the same access unit both
// ways, so both decoders see the same stream state and the same cache
// conditions. The reported time is the library's, "vs_bare" its ratio.
#include <benchmark/benchmark.h>

#include <chrono>

#include "imports/elvane/elvane.h"
#include "testing/media/bare_decoder.h"
#include "testing/media/test_media.h"

namespace {

using Clock = std::chrono::steady_clock;

void LibraryVersusBare(benchmark::State& state) {
    const auto& video = test_media::CachedH264Stream(int(state.range(0)), int(state.range(1)));
    void* d = Elvane_create_decoder();
    test_media::CBareH264Decoder bare;
    tagDecodedPicture pic{};
    double librarySeconds = 0, bareSeconds = 0;
    size_t i = 0;
    for (auto _ : state) {
        const auto& unit = video.units[i++ % video.units.size()];
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(Elvane_decode_frame(d, &pic, unit.data(), int32_t(unit.size())));
        const auto t1 = Clock::now();
        bare.Decode(unit);
        const auto t2 = Clock::now();
        const double library = std::chrono::duration<double>(t1 - t0).count();
        librarySeconds += library;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(library);
    }
    Elvane_delete_decoder(d);
    state.counters["vs_bare"] = bareSeconds > 0 ? librarySeconds / bareSeconds : 0;
}

}  // namespace

BENCHMARK(LibraryVersusBare)->Args({704, 480})->Args({1920, 1080})->UseManualTime();
BENCHMARK_MAIN();
