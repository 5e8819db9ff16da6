#pragma once
// A headless client: the site store, the recorder-control facade with its
// receive workers and the connection queue, with recording hosts in place
// of the windows. Each step is its own call so that a caller can add steps
// between them (live video, for one).
#include <memory>
#include <string>
#include <vector>

#include "platform/win/win_types.h"
#include "tools/orvik-probe/probe_printer.h"
#include "tools/orvik-probe/probe_search.h"

namespace orvik {
class CSiteInfo;
class CServerControl;
class CConnectionQueue;
class CFrameFlags;
}  // namespace orvik

namespace probe {

inline constexpr char kProbeUsage[] =
    "usage: orvik-probe --site HOST:PORT [--site ...] [--user U --password P] [--timeout S] [--watch S]\n"
    "       [--live [--seconds N] [--snapshot CH FILE.bmp]]\n"
    "       [--play YYYY-MM-DDTHH:MM:SS [--speed S] [--reverse] [--sync] [--camera N|all] [--seconds N] "
    "[--pictures N]]\n"
    "       [--search calendar|log-calendar|day-table --date YYYY-MM-DD]\n"
    "       [--search event --from T [--to T] [--channel N|all] [--type all|motion|sensor] [--pages MOVES]]\n"
    "       [--search log --from T [--to T]]\n"
    "       [--search smart --from T [--to T] --channel N [--sensitivity 1..10]]\n"
    "       [--search atmpos --from T [--to T] [--channel N|all] [--text ITEM] [--pages MOVES]]\n"
    "Times T are local times of this PC, YYYY-MM-DDTHH:MM:SS. MOVES: the pages asked after\n"
    "the first, next or previous, separated by commas (next,next,previous).\n";

struct ProbeSite {
    std::string address;
    std::string port;
};

struct ProbeOptions {
    std::vector<ProbeSite> sites;
    std::string user = "admin";
    std::string password;
    int timeoutSeconds = 30;  // for all sites to become ready
    int watchSeconds = 2;     // notices printed after that
    // Live video: each site's cameras in the tiles, frames counted per
    // display channel for `seconds`, one channel's last picture written out.
    bool live = false;
    int seconds = 5;
    int snapshotChannel = -1;
    std::string snapshotPath;
    // Playback of the first site from a local time of the PC.
    bool play = false;
    win::SYSTEMTIME playFrom{};
    double speed = 1.0;
    bool reverse = false;
    bool sync = false;  // pictures paced by the sound of the played camera
    int camera = 0;     // -1: every camera of the site
    int pictures = 0;   // playing ends once the tile painted that many (0: only time and end)
    // One search of the first site, each record printed.
    SearchOptions search;
};

// --site HOST:PORT (repeated), --user U, --password P, --timeout S, --watch S,
// --live, --seconds N, --snapshot CH FILE.bmp, --play YYYY-MM-DDTHH:MM:SS,
// --speed S (1, 2, 4, 8, -2, -4, -8), --reverse, --sync, --camera N|all,
// --pictures N, --search KIND with --date, --from, --to, --channel, --type,
// --text, --sensitivity (kProbeUsage).
bool ParseProbeArgs(const std::vector<std::string>& args, ProbeOptions* out, std::string* error);

class CProbe {
public:
    CProbe(ProbeOptions options, CProbePrinter& printer);
    ~CProbe();
    CProbe(const CProbe&) = delete;
    CProbe& operator=(const CProbe&) = delete;

    // Store, facade, receive workers and queue; every reply is printed
    // ("site 0: 422") before its handler runs.
    void Start();
    // One manual connection job per site.
    void ConnectSites();
    // Prints "site N ready" as each site becomes ready; false when not all
    // were ready within the time-out.
    bool WaitReady();
    // Prints the notices and posts for a while.
    void Watch(int seconds);
    // Live video for the seconds asked, then the counts of each channel and
    // the snapshot; false when the snapshot could not be written.
    bool RunLive();
    // Plays from the asked time until the seconds (of the program's clock)
    // are over or playback stops, printing every painted picture with its
    // stamp and, at the end, each channel's span of recording played and
    // the time it took; false when nothing was painted.
    bool RunPlay();
    // Runs the search asked for and prints each record found; false when
    // the recorder did not answer in time.
    bool RunSearch();

    orvik::CSiteInfo& Store();
    orvik::CServerControl& Facade();

private:
    struct Parts;
    // Pumps the posted messages and prints what the hosts were asked, for ms.
    void Pump(unsigned ms);
    void PrintPlayed();

    ProbeOptions m_options;
    CProbePrinter& m_printer;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace probe
