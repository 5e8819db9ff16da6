// orvik-probe: a headless client for the simulated recorders.
//   orvik-probe --site 127.0.0.1:9001 [--site ...] [--user U --password P] [--timeout S] [--watch S]
//   orvik-probe --site ... --live [--seconds N] [--snapshot CH FILE.bmp]
//   orvik-probe --site ... --play YYYY-MM-DDTHH:MM:SS [--speed S] [--reverse] [--sync] [--camera N|all] [--seconds N] [--pictures N]
//   orvik-probe --site ... --search calendar|day-table|event|log|smart|atmpos ... (--help lists the arguments)
// Connects every site through the connection queue and prints each reply
// of the start-up chain, "ready", the notices, every posted message, every
// site dropped with its reason and the text of every box the client shows.
// --live then counts the live frames of each display channel (sent,
// received, decoded, painted) and writes a channel's last picture as a
// 24-bit .bmp file; --play plays the first site from that local time and
// prints each painted picture with its stamp; --search runs one search of
// the first site and prints each record found.
// Exits 0 when every site became ready (and the snapshot was written,
// something was painted in playback, or the search was answered).
#include "common/command_line/help_option.h"
#include <iostream>
#include <string>
#include <vector>

#include "tools/orvik-probe/probe.h"

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, probe::kProbeUsage)) return 0;
    probe::ProbeOptions options;
    std::string error;
    if (!probe::ParseProbeArgs(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
        std::cerr << "orvik-probe: " << error << "\n" << probe::kProbeUsage;
        return 2;
    }
    probe::CProbePrinter printer([](const std::string& line) { std::cout << line << std::endl; });
    probe::CProbe client(options, printer);
    client.Start();
    client.ConnectSites();
    bool ok = client.WaitReady();
    if (ok && options.live) ok = client.RunLive();
    else if (ok && options.play) ok = client.RunPlay();
    else if (ok && options.search.kind != probe::SearchKind::None) ok = client.RunSearch();
    else client.Watch(options.watchSeconds);
    return ok ? 0 : 1;
}
