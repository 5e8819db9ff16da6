// orvik-probe: a headless client for the simulated recorders.
//   orvik-probe --site 127.0.0.1:9001 [--site ...] [--user U --password P] [--timeout S] [--watch S]
// Connects every site through the connection queue and prints each reply
// of the start-up chain, "ready", the notices and every posted message.
// Exits 0 when every site became ready.
#include <iostream>
#include <string>
#include <vector>

#include "tools/orvik-probe/probe.h"

int main(int argc, char** argv) {
    probe::ProbeOptions options;
    std::string error;
    if (!probe::ParseProbeArgs(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        std::cerr << "orvik-probe: " << error << "\n"
                  << "usage: orvik-probe --site HOST:PORT [--site ...] [--user U --password P] [--timeout S] "
                     "[--watch S]\n";
        return 2;
    }
    probe::CProbePrinter printer([](const std::string& line) { std::cout << line << std::endl; });
    probe::CProbe client(options, printer);
    client.Start();
    client.ConnectSites();
    const bool ready = client.WaitReady();
    client.Watch(options.watchSeconds);
    return ready ? 0 : 1;
}
