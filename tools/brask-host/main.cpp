// brask-host: hosts the streaming server with synthetic pictures, sound, text
// frames and a status text, until SIGINT or SIGTERM (tools/brask-host/README.md).
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "common/command_line/help_option.h"
#include "common/command_line/stop_signals.h"
#include "tools/brask-host/brask_host.h"

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, brask_host::kUsage)) return 0;
    brask_host::HostOptions options;
    std::string error;
    if (!brask_host::ParseHostArgs(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        std::cerr << "brask-host: " << error << "\n" << brask_host::kUsage;
        return 2;
    }
    const sigset_t stopSignals = zr::BlockStopSignals();

    // The server's session threads and the feeder print: one line at a time.
    std::mutex printing;
    brask_host::CBraskHost host(options, [&printing](const std::string& line) {
        std::lock_guard<std::mutex> g(printing);
        std::cout << "brask-host: " << line << std::endl;
    });
    if (!host.Start(&error)) {
        std::cerr << "brask-host: " << error << "\n";
        return 1;
    }
    zr::WaitForStopSignal(stopSignals);
    host.Stop();
    return 0;
}
