#pragma once
// One benchmark loop for the project's work against the bare dependency
// doing the same: each iteration runs both, alternating which goes first so
// that neither always finds the caches the other left; the iteration time
// is the project's (manual time) and the counter "vs_bare" the ratio of the
// two totals.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace testutil {

// The same for several sides: each iteration first calls `prepare` (untimed
// work of the iteration, such as picking its input), then runs every side
// once, the first turning from one iteration to the next. side(i) does side
// i's work; seconds[i] sums its times. The iteration time is side 0's.
template <class Side, class Prepare>
void RunSidesInTurn(benchmark::State& state, int sides, Side&& side, std::vector<double>& seconds, Prepare&& prepare) {
    using Clock = std::chrono::steady_clock;
    seconds.assign(size_t(sides), 0);
    int first = 0;
    for (auto _ : state) {
        prepare();
        double mine = 0;
        for (int k = 0; k < sides; ++k) {
            const int which = (first + k) % sides;
            const auto t0 = Clock::now();
            side(which);
            const double s = std::chrono::duration<double>(Clock::now() - t0).count();
            seconds[size_t(which)] += s;
            if (which == 0) mine = s;
        }
        first = (first + 1) % sides;
        state.SetIterationTime(mine);
    }
}

template <class Side>
void RunSidesInTurn(benchmark::State& state, int sides, Side&& side, std::vector<double>& seconds) {
    RunSidesInTurn(state, sides, side, seconds, [] {});
}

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
