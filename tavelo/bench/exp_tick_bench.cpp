// Forward playback ticks over a 704 x 480 H.264 export with checks on (read,
// check, decode, convert, draw into the kept picture) against bare
// libavcodec decoding plus libswscale BGR conversion of the same frames in
// the same run. "vs_bare" is the ratio of the two.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "tavelo/player/headless_window.h"
#include "testing/exp_writer/exp_test_writer.h"
#include "testing/media/bare_decoder.h"
#include "testing/media/test_media.h"

namespace {

using Clock = std::chrono::steady_clock;

void ForwardTicks(benchmark::State& state) {
    const auto& video = test_media::CachedH264Stream(704, 480);
    exp_writer::CExpTestWriter w("TK7555", 4);
    for (size_t i = 0; i < video.units.size(); ++i) {
        exp_writer::ExpWriterRecord r;
        r.frameKind = video.key[i] ? 0 : 1;
        r.time = 1700000000 + uint32_t(i / 30);
        r.micros = uint32_t(i % 30) * 33333;
        r.width = 704;
        r.height = 480;
        r.payload = video.units[i];
        w.Add(r);
    }
    const std::string path = "/tmp/tavelo-bench-" + std::to_string(getpid()) + ".exp";
    {
        const auto bytes = w.Bytes();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    tavelo::CHeadlessViewerWindow window;
    window.fileName = path;
    // The tick's own time is what is measured, so the stopwatch stands still.
    tavelo::CDisplayThread thread(tavelo::HeadlessServices({}));
    thread.Attach(&window);
    thread.InitInstance();
    thread.OnCommand(tavelo::VCMD_CHECK_ON, 0);
    thread.OnOpenExp();

    test_media::CBareH264Decoder bare(true);
    double tickSeconds = 0, bareSeconds = 0;
    size_t frame = 0;
    for (auto _ : state) {
        if (!thread.IsPlaying()) {
            state.PauseTiming();
            thread.OnCommand(tavelo::VCMD_STOP, 0);
            thread.OnCommand(tavelo::VCMD_PLAY, 0);
            frame = 0;
            state.ResumeTiming();
        }
        window.pictures.clear();
        const auto t0 = Clock::now();
        if (thread.TickExpForward() == 0) thread.OnCommand(tavelo::VCMD_PAUSE, 0);
        const auto t1 = Clock::now();
        bare.Decode(video.units[frame++ % video.units.size()]);
        const auto t2 = Clock::now();
        const double tick = std::chrono::duration<double>(t1 - t0).count();
        tickSeconds += tick;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(tick);
    }
    state.counters["vs_bare"] = bareSeconds > 0 ? tickSeconds / bareSeconds : 0;
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK(ForwardTicks)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
