// tk-recorder: a simulated TK-family recorder on loopback.
//   tk-recorder [--scenario FILE] [--key value ...] [--ports N]
// Serves until SIGINT or SIGTERM; --ports N serves N recorders of the same
// scenario on consecutive ports. Lines on standard input are commands
// ("motion 0x3", "sensor 2", "disk-damaged 1", "send 241", "quit").
#include "common/command_line/help_option.h"
#include "common/command_line/stop_signals.h"
#include "tools/tk-recorder/tk_recorder.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    static const char kUsage[] =
        "usage: tk-recorder [--scenario FILE] [--KEY VALUE ...]\n"
        "The keys are those of a scenario file (see tools/tk-recorder/README.md), e.g.\n"
        "  --port 9001 --cameras 16 --model 5 --user admin:1234:1 --fault split-length@110\n";
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    std::vector<std::string> args(argv + 1, argv + argc);
    tk_recorder::TkScenario scenario;
    std::string error;
    if (!tk_recorder::ParseCommandLine(scenario, args, &error)) {
        std::cerr << "tk-recorder: " << error << "\n" << kUsage;
        return 2;
    }

    const sigset_t stopSignals = zr::BlockStopSignals();

    // Several recorders in one process need more descriptors than the default.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // ports = N: N recorders of the same scenario on consecutive ports.
    std::vector<std::unique_ptr<tk_recorder::CTkRecorder>> recorders;
    for (int i = 0; i < scenario.ports; ++i) {
        tk_recorder::TkScenario one = scenario;
        if (scenario.port != 0) one.port = scenario.port + i;
        if (one.audioPort > 0) one.audioPort = scenario.audioPort + i;
        auto recorder = std::make_unique<tk_recorder::CTkRecorder>(one);
        if (!recorder->Start(&error)) {
            std::cerr << "tk-recorder: port " << one.port << ": " << error << "\n";
            return 1;
        }
        std::cout << "tk-recorder: serving " << one.cameras << " cameras on " << one.host << ":" << recorder->Port();
        if (one.audioPort >= 0) std::cout << ", audio link on port " << recorder->AudioPort();
        std::cout << std::endl;
        recorders.push_back(std::move(recorder));
    }

    std::thread commands([&recorders] {
        std::string line, reply;
        while (std::getline(std::cin, line)) {
            if (line == "quit") break;
            for (auto& recorder : recorders) {
                const bool ok = recorder->RunCommand(line, &reply);
                if (!reply.empty()) (ok ? std::cout : std::cerr) << "tk-recorder: " << reply << std::endl;
                if (!ok) break;  // the same complaint from every recorder says nothing more
            }
            if (!std::cin) break;
        }
        // End of input keeps the recorders serving; only "quit" ends them.
        if (line == "quit") kill(getpid(), SIGTERM);
    });
    commands.detach();

    zr::WaitForStopSignal(stopSignals);
    for (auto& recorder : recorders) recorder->Stop();
    std::cout << "tk-recorder: stopped" << std::endl;
    return 0;
}
