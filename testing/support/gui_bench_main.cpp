// main() of the benchmarks that draw windows: an application object (on the
// offscreen platform unless QT_QPA_PLATFORM names another) and the GUI
// thread's queue around the benchmarks.
#include "platform/ui/gui_thread.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    ui::InitGuiThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ui::ShutdownGuiThread();
    return 0;
}
