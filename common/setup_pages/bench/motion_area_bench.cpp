// One redraw of the motion area (the 704 x 480 picture of the shared memory
// stretched into the 336 x 288 area, the grid, and half of the cells marked)
// against QPainter doing the same work with its own calls (the picture
// stretched by drawImage, a fillRect a grid line, a raster-op drawImage a
// marked cell) and against a bare drawImage of the picture alone, into an
// image of the same size, in the same run.
// "vs_painter_calls" is the same-work ratio, "ratio" the one against the
// picture alone.
#include "common/setup_pages/motion_area_wnd.h"

#include "common/setup_pages/bench/picture_memory.h"
#include "platform/ui/gui_thread.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 704;
constexpr int kHeight = 480;
constexpr setup_pages::MotionLayout kLayout{28, 24, 12, 12, 336, 288, 30, 1, 2, true, true};

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_MotionAreaRedraw(benchmark::State& state) {
    constexpr int kDraws = 20;
    setup_pages_bench::PictureMemory memory("motion area bench", kWidth, kHeight);
    ui::CWnd parent;
    parent.Create("bench", 0, win::RECT{0, 0, 400, 320}, nullptr, 0);
    setup_pages::CMotionAreaWnd area;
    if (!area.Create(&parent, 0, 0, 1, kLayout,
                     setup_pages::MakeStripedMarker(100, 100, 5, {qRgb(1, 1, 1), qRgb(0, 255, 0)}),
                     memory.name.c_str()) ||
        !area.Preview().HasView()) {
        state.SkipWithError("no memory");
        return;
    }
    area.Cells().Mark(setup_pages::MotionCellRange{0, 14, 0, 24}, 0, true);
    const QImage frame(memory.view + 16, kWidth, kHeight, kWidth * 3, QImage::Format_BGR888);
    QImage surface(kLayout.areaWidth, kLayout.areaHeight, QImage::Format_RGB32);
    QPainter painter(&surface);
    const QImage marker = setup_pages::MakeStripedMarker(100, 100, 5, {qRgb(1, 1, 1), qRgb(0, 255, 0)});
    const QRect part(0, 0, kLayout.cellWidth, kLayout.cellHeight);
    const QColor grey(100, 100, 100);
    const auto drawWithPainterCalls = [&] {
        painter.drawImage(surface.rect(), frame);
        for (int r = 0; r < kLayout.rows; ++r) painter.fillRect(0, r * kLayout.cellHeight, kLayout.areaWidth, 1, grey);
        for (int k = 0; k < kLayout.columns; ++k)
            painter.fillRect(k * kLayout.cellWidth, 0, 1, kLayout.areaHeight, grey);
        painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        for (int r = 0; r < kLayout.rows; ++r)
            for (int k = 0; k < kLayout.columns; ++k)
                if (area.Cells().Marked(k, r, 0))
                    painter.drawImage(QPoint(k * kLayout.cellWidth, r * kLayout.cellHeight), marker, part);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    };
    double ours = 0, same = 0, base = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kDraws; ++i) area.Redraw();
        const auto t1 = Clock::now();
        for (int i = 0; i < kDraws; ++i) drawWithPainterCalls();
        const auto t2 = Clock::now();
        for (int i = 0; i < kDraws; ++i) painter.drawImage(surface.rect(), frame);
        const auto t3 = Clock::now();
        ours += Seconds(t0, t1);
        same += Seconds(t1, t2);
        base += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double draws = double(state.iterations()) * kDraws;
    state.counters["us_per_redraw"] = benchmark::Counter(ours * 1e6 / draws);
    state.counters["painter_calls_us"] = benchmark::Counter(same * 1e6 / draws);
    state.counters["bare_us_per_draw"] = benchmark::Counter(base * 1e6 / draws);
    state.counters["vs_painter_calls"] = benchmark::Counter(same > 0 ? ours / same : 0);
    state.counters["ratio"] = benchmark::Counter(base > 0 ? ours / base : 0);
}
BENCHMARK(BM_MotionAreaRedraw)->UseManualTime();

}  // namespace
