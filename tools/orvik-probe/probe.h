#pragma once
// A headless client: the site store, the recorder-control facade with its
// receive workers and the connection queue, with recording hosts in place
// of the windows. Each step is its own call so that a caller can add steps
// between them (live video, for one).
#include <memory>
#include <string>
#include <vector>

#include "tools/orvik-probe/probe_printer.h"

namespace orvik {
class CSiteInfo;
class CServerControl;
class CConnectionQueue;
class CFrameFlags;
}  // namespace orvik

namespace probe {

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
};

// --site HOST:PORT (repeated), --user U, --password P, --timeout S, --watch S.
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

    orvik::CSiteInfo& Store();
    orvik::CServerControl& Facade();

private:
    struct Parts;
    // Pumps the posted messages and prints what the hosts were asked, for ms.
    void Pump(unsigned ms);

    ProbeOptions m_options;
    CProbePrinter& m_printer;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace probe
