// jaskin-host [--lang FILE] [--screenshot PREFIX] [--seconds N]
// Shows the multi-window as the main program's view hosts it: opened over an
// output map of 36 panes of video with their OSD records, fed from a worker
// thread with moving 704 x 480 pictures as the display worker feeds it (each
// pane's OSD record, then its picture, 25 times a second). It opens with 16
// panes and turns to 36 after N seconds (default 3). Every message the
// window posts to the host is printed. With --screenshot the window is
// written as PREFIX-16.png and PREFIX-36.png and the program ends; without
// it, it runs until the host window is closed.
#include "common/command_line/help_option.h"
#include "libs/jaskin/jaskin.h"
#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"
#include "testing/lib_host/host_frame.h"
#include "testing/lib_host/host_tool_options.h"
#include "testing/lib_host/jaskin_host.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kWidth = 704, kHeight = 480, kIntervalMs = 40;
constexpr win::UINT kDivision36 = 2017;

bool Shoot(win::HWND window, const QString& path) {
    if (ui::Grab(window, path)) return true;
    std::fprintf(stderr, "jaskin-host: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] = "usage: jaskin-host [--lang FILE] [--screenshot PREFIX] [--seconds N]\n";
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    libhost::HostToolOptions options;
    options.language = QStringLiteral("Language\\English.ini");
    if (!libhost::ParseHostToolOptions(app.arguments(), &options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    ui::InitGuiThread();
    int rc = 0;
    {
        libhost::CHostFrame frame;
        frame.printMessages = true;
        if (!frame.Create("Multi-window host", 320, 120)) {
            std::fprintf(stderr, "jaskin-host: cannot make the host window\n");
            ui::ShutdownGuiThread();
            return 1;
        }
        frame.ShowWindow(ui::SW_SHOW);
        libhost::CJaskinHost host(frame);
        const std::u16string language = options.language.toStdU16String();
        if (!host.Open(language, libhost::MakeOutputMap())) {
            std::fprintf(stderr, "jaskin-host: the multi-window was not created\n");
            ui::ShutdownGuiThread();
            return 1;
        }
        host.StartFeeding(kWidth, kHeight, kIntervalMs);
        const win::HWND window = host.Jaskin()->GetSafeHwnd();
        const int step = options.seconds * 1000;
        QTimer::singleShot(step, [&] {
            if (!options.screenshot.isEmpty() && !Shoot(window, options.screenshot + "-16.png")) rc = 1;
            host.Jaskin()->SetDivisionScreen(kDivision36, TRUE);
            if (!options.screenshot.isEmpty()) {
                QTimer::singleShot(step, [&] {
                    if (!Shoot(window, options.screenshot + "-36.png")) rc = 1;
                    // Not quit(): the multi-window refuses to close (it only
                    // tells its host), which would cancel the quit.
                    QApplication::exit(rc);
                });
            }
        });
        app.exec();
        host.StopFeeding();
    }
    ui::ShutdownGuiThread();
    return rc;
}
