#pragma once
// One benchmark loop for the project's work against the bare dependency
// doing the same: each iteration runs both, alternating which goes first so
// that neither always finds the caches the other left; the iteration time
// is the project's (manual time) and the counter "vs_bare" the ratio of the
// two totals.
#include <benchmark/benchmark.h>

#include <chrono>

namespace testutil {

template <class Ours, class Bare>
void RunAgainstBare(benchmark::State& state, Ours&& ours, Bare&& bare) {
    using Clock = std::chrono::steady_clock;
    const auto timed = [](auto& work) {
        const auto t0 = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    double oursSeconds = 0, bareSeconds = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double oursTime, bareTime;
        if (oursFirst) {
            oursTime = timed(ours);
            bareTime = timed(bare);
        } else {
            bareTime = timed(bare);
            oursTime = timed(ours);
        }
        oursFirst = !oursFirst;
        oursSeconds += oursTime;
        bareSeconds += bareTime;
        state.SetIterationTime(oursTime);
    }
    state.counters["vs_bare"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
}

}  // namespace testutil
