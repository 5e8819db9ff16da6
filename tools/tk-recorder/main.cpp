// tk-recorder: a simulated TK-family recorder on loopback.
//   tk-recorder [--scenario FILE] [--key value ...]
// Serves until SIGINT or SIGTERM. Lines on standard input are commands
// ("motion 0x3", "sensor 2", "disk-damaged 1", "send 241", "quit").
#include "tools/tk-recorder/tk_recorder.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << "usage: tk-recorder [--scenario FILE] [--KEY VALUE ...]\n"
                         "The keys are those of a scenario file (see tools/tk-recorder/README.md), e.g.\n"
                         "  --port 9001 --cameras 16 --model 5 --user admin:1234:1 --fault split-length@110\n";
            return 0;
        }
    }
    tk_recorder::TkScenario scenario;
    std::string error;
    if (!tk_recorder::ParseCommandLine(scenario, args, &error)) {
        std::cerr << "tk-recorder: " << error << "\n";
        return 2;
    }

    // Signals are taken by sigwait on the main thread only.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    tk_recorder::CTkRecorder recorder(scenario);
    if (!recorder.Start(&error)) {
        std::cerr << "tk-recorder: " << error << "\n";
        return 1;
    }
    std::cout << "tk-recorder: serving " << scenario.cameras << " cameras on " << scenario.host << ":" << recorder.Port();
    if (scenario.audioPort >= 0) std::cout << ", audio link on port " << recorder.AudioPort();
    std::cout << std::endl;

    std::thread commands([&recorder] {
        std::string line, reply;
        while (std::getline(std::cin, line)) {
            if (line == "quit") break;
            const bool ok = recorder.RunCommand(line, &reply);
            if (!reply.empty()) (ok ? std::cout : std::cerr) << "tk-recorder: " << reply << std::endl;
            if (!std::cin) break;
        }
        // End of input keeps the recorder serving; only "quit" ends it.
        if (line == "quit") kill(getpid(), SIGTERM);
    });
    commands.detach();

    int sig = 0;
    sigwait(&set, &sig);
    recorder.Stop();
    std::cout << "tk-recorder: stopped" << std::endl;
    return 0;
}
