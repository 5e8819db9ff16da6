#include "tools/orvik-probe/probe.h"

#include <cstring>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/search_records.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "platform/win/message_target.h"
#include "platform/win/pump_wait.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/client_host/qd_client_double.h"

namespace probe {

namespace {

// The central view's window: prints every posted message.
class CViewTarget : public win::CMessageTarget {
public:
    explicit CViewTarget(CProbePrinter& printer) : m_printer(printer) { Create(); }
    ~CViewTarget() override { Destroy(); }
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override {
        m_printer.Posted(msg, wParam, lParam);
        if (msg == orvik::WM_TIME_SEARCH_REPLY) delete reinterpret_cast<orvik::tagTimeTable*>(wParam);
        return 0;
    }

private:
    CProbePrinter& m_printer;
};

// Prints the calls a recording host received since the last look.
struct CallCursor {
    clienthost::CCallRecorder* recorder;
    const char* host;
    size_t seen = 0;
    void Print(CProbePrinter& printer) {
        const std::vector<std::string> calls = recorder->Calls();
        for (; seen < calls.size(); ++seen)
            if (calls[seen] != "IsGdiDrawing") printer.Line(std::string(host) + " " + calls[seen]);
    }
};

}  // namespace

struct CProbe::Parts {
    explicit Parts(CProbePrinter& printer) : view(printer) {}
    CViewTarget view;
    orvik::CFrameFlags flags;
    clienthost::CRecordingViewHost viewHost;
    clienthost::CRecordingWindows windows;
    clienthost::CRecordingSearchTabs tabs;
    std::unique_ptr<orvik::CSiteInfo> store;
    std::unique_ptr<orvik::CServerControl> facade;
    std::unique_ptr<orvik::CConnectionQueue> queue;
    std::vector<CallCursor> cursors;
    std::vector<bool> ready;
};

bool ParseProbeArgs(const std::vector<std::string>& args, ProbeOptions* out, std::string* error) {
    auto number = [&](const std::string& text, int* value) {
        char* end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        if (!end || *end || n < 0 || n > 3600) return false;
        *value = static_cast<int>(n);
        return true;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& key = args[i];
        if (i + 1 >= args.size()) {
            *error = key + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        if (key == "--site") {
            const size_t colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == value.size() || value.size() - colon > 6) {
                *error = "--site: expected HOST:PORT, got '" + value + "'";
                return false;
            }
            out->sites.push_back({value.substr(0, colon), value.substr(colon + 1)});
        } else if (key == "--user") {
            out->user = value;
        } else if (key == "--password") {
            out->password = value;
        } else if (key == "--timeout" && number(value, &out->timeoutSeconds)) {
        } else if (key == "--watch" && number(value, &out->watchSeconds)) {
        } else {
            *error = "unknown or bad option " + key + " " + value;
            return false;
        }
    }
    if (out->sites.empty()) {
        *error = "no --site given";
        return false;
    }
    if (out->sites.size() > static_cast<size_t>(orvik::MAX_SITES)) {
        *error = "at most 300 sites";
        return false;
    }
    return true;
}

CProbe::CProbe(ProbeOptions options, CProbePrinter& printer)
    : m_options(std::move(options)), m_printer(printer), m_parts(std::make_unique<Parts>(printer)) {}

CProbe::~CProbe() {
    if (m_parts->queue) m_parts->queue->StartWorker(0);
    m_parts->facade.reset();
    m_parts->queue.reset();
}

orvik::CSiteInfo& CProbe::Store() { return *m_parts->store; }
orvik::CServerControl& CProbe::Facade() { return *m_parts->facade; }

void CProbe::Start() {
    Parts& p = *m_parts;
    p.store = std::make_unique<orvik::CSiteInfo>();
    for (size_t i = 0; i < m_options.sites.size(); ++i) {
        orvik::CONNECT_ENTRY e{};
        const std::string name = "Site " + std::to_string(i);
        for (size_t k = 0; k < name.size(); ++k) e.szName[k] = static_cast<char16_t>(name[k]);
        std::strncpy(e.szAddress, m_options.sites[i].address.c_str(), sizeof e.szAddress - 1);
        std::strncpy(e.szPort, m_options.sites[i].port.c_str(), sizeof e.szPort - 1);
        p.store->GetConnectList().push_back(e);
    }
    p.store->MergeSiteList();
    for (size_t i = 0; i < m_options.sites.size(); ++i) {
        orvik::SITE_INFO* info = p.store->GetSiteInfo(static_cast<int>(i));
        std::strncpy(info->LoginUserID, m_options.user.c_str(), sizeof info->LoginUserID - 1);
        std::strncpy(info->LoginPassword, m_options.password.c_str(), sizeof info->LoginPassword - 1);
    }
    p.flags.m_hView = p.view.GetSafeHwnd();
    p.facade = std::make_unique<orvik::CServerControl>(
        *p.store, p.flags, std::make_unique<clienthost::CRecordingQdClient>(),
        orvik::ServerControlHosts{&p.viewHost, &p.windows, &p.windows, nullptr, &p.tabs});
    orvik::CTkReplyTable& table = p.facade->GetTkClient().GetReplyTable();
    for (int code = 0; code < 1000; ++code) {
        orvik::TkReplyHandler handler = table.Get(code);
        if (!handler) continue;
        table.Set(code, [this, handler](const orvik::TK_REPLY& r) {
            char text[64];
            std::snprintf(text, sizeof text, "site %d: %03d (%d bytes)", r.site, r.code, r.bodyLength);
            m_printer.Line(text);
            handler(r);
        });
    }
    p.cursors = {{&p.viewHost, "view"}, {&p.windows, "tree/display"}, {&p.tabs, "tabs"}};
    p.ready.assign(m_options.sites.size(), false);
    p.facade->StartNetwork();
    p.queue = std::make_unique<orvik::CConnectionQueue>(*p.store, p.flags, *p.facade);
    p.facade->SetConnectionQueue(p.queue.get());
}

void CProbe::ConnectSites() {
    for (size_t i = 0; i < m_options.sites.size(); ++i) m_parts->queue->AddJob(static_cast<int>(i), orvik::JOB_MANUAL);
}

void CProbe::Pump(unsigned ms) {
    win::PumpWaitFor([] { return false; }, ms);
    for (CallCursor& cursor : m_parts->cursors) cursor.Print(m_printer);
    for (size_t i = 0; i < m_parts->ready.size(); ++i) {
        if (m_parts->ready[i] || !m_parts->store->GetReadyFlag(static_cast<int>(i))) continue;
        m_parts->ready[i] = true;
        m_printer.Line("site " + std::to_string(i) + " ready");
    }
}

bool CProbe::WaitReady() {
    const unsigned steps = static_cast<unsigned>(m_options.timeoutSeconds) * 20;
    for (unsigned i = 0; i < steps; ++i) {
        Pump(50);
        bool all = true;
        for (bool r : m_parts->ready) all = all && r;
        if (all) {
            m_printer.Line("all " + std::to_string(m_parts->ready.size()) + " sites ready");
            return true;
        }
    }
    m_printer.Line("not every site became ready");
    return false;
}

void CProbe::Watch(int seconds) {
    for (int i = 0; i < seconds * 20; ++i) Pump(50);
}

}  // namespace probe
