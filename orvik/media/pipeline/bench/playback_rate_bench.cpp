// Playback of a recorder's cameras through the client's whole play path: the
// engine's steps, the requests and their answers on loopback from a
// simulated recorder, the receive side's decoding of 352 x 240 H.264 at
// 10 fps and the display's paints. For 1, 4 and 16 cameras at speed 1 and
// at speed 4, it reports the seconds of recording painted per second of
// real time ("recorded_per_second") and that rate over the asked speed
// ("share_of_asked"), the slowest camera's. The baseline is the wall clock
// itself: a player that keeps the asked speed has a share of 1.
//
// The span is measured between paints, from each camera's second picture
// (the first is shown at once and the next one follows without a wait, as
// the step after a start has no distance to pace by) to its last.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "orvik/core/tests/store_test_env.h"
#include "tools/orvik-probe/play_scenario.h"
#include "tools/orvik-probe/probe.h"
#include "tools/orvik-probe/probe_search.h"
#include "tools/tk-recorder/tk_recorder.h"

namespace {

using Real = std::chrono::steady_clock;

constexpr int kPlaySeconds = 6;

struct Paint {
    int64_t stampUs;
    double at;  // seconds of real time
};

// The painted recorded pictures of each channel, with the real time of each paint.
class PaintLog {
public:
    PaintLog() : m_start(Real::now()) {}
    void Line(const std::string& line) {
        int channel = 0;
        long long seconds = 0, us = 0;
        if (std::sscanf(line.c_str(), "paint channel %d recorded time %*s %*s stamp %lld.%6lld", &channel, &seconds,
                        &us) != 3)
            return;
        const double at = std::chrono::duration<double>(Real::now() - m_start).count();
        std::lock_guard<std::mutex> g(m_lock);
        m_paints[channel].push_back({seconds * 1000000 + us, at});
    }
    // Seconds of recording per real second of the slowest channel; 0 when
    // a channel painted too little to tell.
    double SlowestRate(int channels) {
        std::lock_guard<std::mutex> g(m_lock);
        if (int(m_paints.size()) < channels) return 0;
        double slowest = -1;
        for (const auto& [channel, paints] : m_paints) {
            // From the second distinct picture on.
            size_t from = 1;
            while (from < paints.size() && paints[from].stampUs == paints[0].stampUs) ++from;
            if (from + 1 >= paints.size()) return 0;
            const double recorded = double(paints.back().stampUs - paints[from].stampUs) / 1e6;
            const double real = paints.back().at - paints[from].at;
            if (real <= 0) return 0;
            const double rate = recorded / real;
            slowest = slowest < 0 ? rate : std::min(slowest, rate);
        }
        return std::max(slowest, 0.0);
    }

private:
    Real::time_point m_start;
    std::mutex m_lock;
    std::map<int, std::vector<Paint>> m_paints;
};

void BM_PlaybackRate(benchmark::State& state) {
    const int cameras = int(state.range(0));
    const double speed = double(state.range(1));
    storetest::UseTestSettings();
    setenv("ZR_AUDIO_DEVICE", "null", 1);

    tk_recorder::CTkRecorder recorder(probe::PlayScenario(cameras, 352, 240, 10));
    std::string error;
    if (!recorder.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    char speedText[16];
    std::snprintf(speedText, sizeof speedText, "%g", speed);
    probe::ProbeOptions options;
    const std::string from = probe::LocalTimeText(probe::kPlayScenarioNine + 60);
    if (!probe::ParseProbeArgs({"--site", "127.0.0.1:" + std::to_string(recorder.Port()), "--play", from, "--camera",
                                "all", "--speed", speedText, "--seconds", std::to_string(kPlaySeconds)},
                               &options, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }

    double rate = 0;
    for (auto _ : state) {
        PaintLog log;
        probe::CProbePrinter printer([&log](const std::string& line) { log.Line(line); });
        probe::CProbe client(options, printer);
        client.Start();
        client.ConnectSites();
        if (!client.WaitReady() || !client.RunPlay()) {
            state.SkipWithError("the recorder was not played");
            return;
        }
        rate = log.SlowestRate(cameras);
    }
    state.counters["recorded_per_second"] = rate;
    state.counters["share_of_asked"] = rate / speed;
}

BENCHMARK(BM_PlaybackRate)
    ->ArgNames({"cameras", "speed"})
    ->ArgsProduct({{1, 4, 16}, {1, 4}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
