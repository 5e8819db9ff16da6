// Pexton, the event-alarm tray program. `pexton` runs it with its tray
// icon in its working folder (the current folder in the build tree, the
// user's own folder when installed: platform/win/suite_folders.h; a second
// copy says that one runs, brings its message list to the front and ends;
// unknown words are ignored). `pexton --headless
// [--port N] [--folder DIR]` runs the core without windows: it stores event
// reports received on port N (9002 by default; 0 lets the system choose) in
// DIR/Messages/box1.txt (DIR: the working folder unless given) and writes
// each notice to standard output, in the language that DIR/Env/config.txt
// names (its language file in DIR). Both end in order on SIGINT or SIGTERM.
#include "common/command_line/help_option.h"
#include "common/command_line/stop_signals.h"
#include "pexton/core/headless_core.h"
#include "pexton/tray/message_list_dlg.h"
#include "pexton/tray/pexton_app.h"
#include "pexton/tray/tray_start.h"
#include "platform/ui/gui_thread.h"
#include "platform/win/suite_folders.h"

#include <QApplication>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <sys/signalfd.h>
#include <unistd.h>

namespace {

const char kUsage[] =
    "usage: pexton                 the tray program, in its working folder\n"
    "       pexton --headless [--port N] [--folder DIR]\n";

int Usage() {
    std::cerr << kUsage;
    return 2;
}

// SIGINT and SIGTERM are taken from the returned set (by sigwait or a
// signal descriptor), never by a handler; a peer gone mid-write is no signal.
sigset_t BlockStopSignals() {
    const sigset_t set = zr::BlockStopSignals();
    std::signal(SIGPIPE, SIG_IGN);
    return set;
}

// The tray program with its windows.
int RunTray(int argc, char** argv) {
    const sigset_t set = BlockStopSignals();
    const int signalFd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);

    ui::PrepareGuiProcess();
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Pexton"));
    app.setQuitOnLastWindowClosed(false);
    ui::InitGuiThread();
    int rc = 1;
    if (pexton::EnterTrayFolder()) {
        rc = 0;
        std::string problems;
        pexton::CTrayCoreOptions options;
        options.server = pexton::LoadServerSettings(std::string(), &problems);
        options.messageList = pexton::CMessageListDlg::Open;
        if (!problems.empty()) std::cerr << "pexton: Env/pexton.ini: " << problems << std::endl;
        pexton::CPextonApp pexton(options);
        const auto verdict = pexton.InitInstance(std::vector<std::string>(argv + 1, argv + argc));
        if (verdict == pexton::CPextonApp::StartVerdict::Run) rc = pexton.Run(signalFd);
        else if (verdict == pexton::CPextonApp::StartVerdict::SecondInstance)
            std::cerr << "pexton: " << pexton.GetSecondInstanceText().toStdString() << std::endl;
    }
    ui::ShutdownGuiThread();
    if (signalFd >= 0) close(signalFd);
    return rc;
}

int RunHeadless(int argc, char** argv) {
    bool headless = false;
    long port = 9002;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") {
            headless = true;
        } else if (a == "--port" && i + 1 < argc) {
            char* end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (!*argv[i] || *end || port < 0 || port > 65535) return Usage();
        } else if (a == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else {
            return Usage();
        }
    }
    if (!headless) return Usage();
    if (folder.empty()) {
        const win::WorkingFolderChoice work = win::EnterWorkingFolder("pexton");
        if (!work.Ok()) {
            std::cerr << "pexton: " << work.problem << std::endl;
            return 1;
        }
    }

    sigset_t set = BlockStopSignals();

    std::string problems;
    pexton::CServerSettings settings = pexton::LoadServerSettings(folder, &problems);
    if (!problems.empty()) std::cerr << "pexton: Env/pexton.ini: " << problems << std::endl;
    settings.initialPort = static_cast<uint32_t>(port);
    pexton::CHeadlessCore core(folder, settings, std::cout, std::cerr);
    if (!core.Start()) {
        std::cerr << "pexton: the message store or the server could not start" << std::endl;
        return 1;
    }
    std::cout << "listening on port " << core.Port() << std::endl;
    int sig = 0;
    sigwait(&set, &sig);
    bool saved = core.Stop();
    pexton::CFileThread* s = core.Server();
    std::cout << "refused senders: " << (s ? s->RefusedSenders() : 0)
              << ", connections over the cap: " << (s ? s->RefusedOverCap() : 0) << std::endl;
    return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--headless") == 0) return RunHeadless(argc, argv);
    return RunTray(argc, argv);
}
