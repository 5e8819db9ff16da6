// status-host [--lang ID] [--screenshot FILE] [--seconds N]
// Shows the status page as the main program's view hosts it: the page in a
// container at (21, 5), fed from a worker thread as the receive worker feeds
// it (connection and storage sent, recorder type and time posted), then the
// recorder-time switch turned on as the host does on the recorder's status
// reply. Every message the page posts to the host is printed. With
// --screenshot the host window is written as PNG after N seconds (default 3)
// and the program ends; without it, it runs until the window is closed.
#include "common/command_line/help_option.h"
#include "imports/yarrik/common_api.h"
#include "libs/varrow/varrow.h"
#include "platform/ui/grab.h"
#include "platform/ui/gui_thread.h"
#include "testing/lib_host/host_frame.h"
#include "testing/lib_host/host_tool_options.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kOffset = 0;
constexpr int kRecorderType = 3;
constexpr int kClockAheadSeconds = 93;  // the recorder runs a little ahead of the PC

// The host's one time buffer: the body of the recorder's time reply with the
// host's receipt time, a central European zone.
STATUS_TIME_INFO g_timeBuffer;

void FillTimeBuffer() {
    struct timeval tv {};
    CCommonAPI::GetTimeofDay(&tv);
    const int64_t now = tv.tv_sec;
    g_timeBuffer = STATUS_TIME_INFO{};
    g_timeBuffer.recorderUtcSeconds = static_cast<int32_t>(now + kClockAheadSeconds);
    g_timeBuffer.pcUtcSeconds = static_cast<int32_t>(now);
    g_timeBuffer.utcOffsetMinutes = 60;
    g_timeBuffer.dstStartMonth = 2;
    g_timeBuffer.dstStartWeek = 4;
    g_timeBuffer.dstStartHour = 2;
    g_timeBuffer.dstEndMonth = 9;
    g_timeBuffer.dstEndWeek = 4;
    g_timeBuffer.dstEndHour = 3;
    g_timeBuffer.daylightBias = -60;
}

// What the receive worker sends for the selected recorder.
void FeedFromWorker(win::HWND page) {
    char name[32] = "Front Entrance NVR";
    win::SendMessage(page, WM_STATUS_CONNECT, 1, reinterpret_cast<win::LPARAM>(name));
    win::PostMessage(page, WM_STATUS_RECORDER_TYPE, 1, kRecorderType);
    STATUS_STORAGE_INFO storage{0, 1907729, 1245184, 0, 953869, 190774, 0};
    win::SendMessage(page, WM_STATUS_STORAGE_INFO, reinterpret_cast<win::WPARAM>(&storage), 0);
    ui::RunOnGuiThreadSync([] { FillTimeBuffer(); });
    win::PostMessage(page, WM_STATUS_TIME_INFO, reinterpret_cast<win::WPARAM>(&g_timeBuffer), STATUS_TIME_FORM_TK);
    // The status reply says the recorder reports its time: the switch goes on.
    ui::RunOnGuiThreadSync([] { CCommonAPI::SetCheckServerTime(1); });
    win::PostMessage(page, WM_STATUS_RECORDER_TYPE, 1, kRecorderType);
    win::PostMessage(page, WM_STATUS_TIME_INFO, reinterpret_cast<win::WPARAM>(&g_timeBuffer), STATUS_TIME_FORM_TK);
}

}  // namespace

int main(int argc, char** argv) {
    static const char kUsage[] = "usage: status-host [--lang ID] [--screenshot FILE] [--seconds N]\n";
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    libhost::HostToolOptions options;
    options.language = QStringLiteral("1033");
    const bool parsed = libhost::ParseHostToolOptions(app.arguments(), &options);
    bool languageOk = false;
    const win::DWORD language = options.language.toUInt(&languageOk);
    if (!parsed || !languageOk) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    ui::InitGuiThread();
    int rc = 0;
    {
        libhost::CHostFrame frame;
        frame.printMessages = true;
        if (!frame.Create("Status page", 21 + kStatusPageWidth + 21, kOffset + 5 + kStatusPageHeight + 12)) {
            std::fprintf(stderr, "status-host: cannot make the host window\n");
            ui::ShutdownGuiThread();
            return 1;
        }
        const win::RECT place{21, kOffset + 5, 21 + kStatusPageWidth, kOffset + 5 + kStatusPageHeight};
        ui::CWnd* container = frame.AddContainer(place);
        frame.ShowWindow(ui::SW_SHOW);
        if (!container || !DLL_CreateStatusPage(win::RECT{21, kOffset + 5, kStatusPageWidth, kStatusPageHeight},
                                                container->GetSafeHwnd(), frame.GetSafeHwnd(), language)) {
            std::fprintf(stderr, "status-host: the status page was not created\n");
            DLL_DeleteStatusPage();
            ui::ShutdownGuiThread();
            return 1;
        }
        const win::HWND page = DLL_GetStatusHwnd();
        if (!libhost::RunOnWorker([page] { FeedFromWorker(page); }))
            std::fprintf(stderr, "status-host: the worker took long to feed the page\n");
        if (!options.screenshot.isEmpty()) {
            QTimer::singleShot(options.seconds * 1000, [&] {
                if (!ui::Grab(frame.GetSafeHwnd(), options.screenshot)) {
                    std::fprintf(stderr, "status-host: cannot write %s\n", qPrintable(options.screenshot));
                    rc = 1;
                }
                QCoreApplication::exit(0);
            });
        }
        app.exec();
        DLL_DeleteStatusPage();
    }
    ui::ShutdownGuiThread();
    return rc;
}
