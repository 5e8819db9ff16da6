// Drawing the setup preview (a 704 x 480 picture of the shared memory into a
// 330 x 270 area) against a bare QPainter::drawImage of the same bytes into
// the same area, in the same run. The ratio of the two is what counts.
#include "common/setup_pages/setup_preview.h"

#include "common/setup_pages/bench/picture_memory.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 704;
constexpr int kHeight = 480;
const QRect kTarget(0, 0, 330, 270);

setup_pages_bench::PictureMemory& SharedMemory() {
    static setup_pages_bench::PictureMemory memory("setup preview bench", kWidth, kHeight);
    return memory;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Each iteration draws 20 times through the preview and 20 times bare; the
// "ratio" counter is ours / bare.
void BM_PreviewDraw(benchmark::State& state) {
    constexpr int kDraws = 20;
    setup_pages::CSetupPreview preview;
    if (!preview.Open(SharedMemory().name.c_str())) {
        state.SkipWithError("no memory");
        return;
    }
    const QImage frame(SharedMemory().view + 16, kWidth, kHeight, kWidth * 3, QImage::Format_BGR888);
    QImage surface(kTarget.size(), QImage::Format_RGB32);
    QPainter painter(&surface);
    double ours = 0, base = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kDraws; ++i) preview.Draw(painter, kTarget);
        const auto t1 = Clock::now();
        for (int i = 0; i < kDraws; ++i) painter.drawImage(kTarget, frame);
        const auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        base += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["us_per_draw"] = benchmark::Counter(ours * 1e6 / (double(state.iterations()) * kDraws));
    state.counters["bare_us_per_draw"] = benchmark::Counter(base * 1e6 / (double(state.iterations()) * kDraws));
    state.counters["ratio"] = benchmark::Counter(base > 0 ? ours / base : 0);
}
BENCHMARK(BM_PreviewDraw)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
