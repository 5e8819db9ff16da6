#pragma once
// Shared ground of the recorder-conversation tests: the test cipher pair and
// installation settings, a site store with sites on loopback, a simulated
// recorder, and a TK client whose receive side is the receive double.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "testing/client_host/receive_double.h"
#include "tools/tk-recorder/tk_recorder.h"

namespace nettest {

struct SiteAddress {
    SiteAddress(std::string a, std::string p, std::string u = "admin", std::string pw = "")
        : address(std::move(a)), port(std::move(p)), user(std::move(u)), password(std::move(pw)) {}
    std::string address;
    std::string port;
    std::string user;
    std::string password;
};

// A store with these sites (indexes in order), LoginUserID and
// LoginPassword set as the site tree sets them.
inline std::unique_ptr<orvik::CSiteInfo> MakeStore(const std::vector<SiteAddress>& sites) {
    storetest::UseTestSettings();
    auto store = std::make_unique<orvik::CSiteInfo>();
    int n = 0;
    for (const SiteAddress& s : sites) {
        orvik::CONNECT_ENTRY e{};
        const std::u16string name = u"Site " + std::u16string(1, static_cast<char16_t>(u'A' + n++));
        std::memcpy(e.szName, name.data(), name.size() * 2);
        std::strncpy(e.szAddress, s.address.c_str(), sizeof e.szAddress - 1);
        std::strncpy(e.szPort, s.port.c_str(), sizeof e.szPort - 1);
        store->GetConnectList().push_back(e);
    }
    store->MergeSiteList();
    for (size_t i = 0; i < sites.size(); ++i) {
        orvik::SITE_INFO* info = store->GetSiteInfo(static_cast<int>(i));
        // Always terminated, as the fields are read as C strings.
        std::strncpy(info->LoginUserID, sites[i].user.c_str(), sizeof info->LoginUserID - 1);
        info->LoginUserID[sizeof info->LoginUserID - 1] = '\0';
        std::strncpy(info->LoginPassword, sites[i].password.c_str(), sizeof info->LoginPassword - 1);
        info->LoginPassword[sizeof info->LoginPassword - 1] = '\0';
    }
    return store;
}

inline tk_recorder::TkScenario Scenario() {
    tk_recorder::TkScenario s;
    s.port = 0;
    s.quiet = true;
    s.cameras = 4;
    return s;
}

// Both sides read the cipher pair when they are made: the settings come first.
struct TestSettings {
    TestSettings() { storetest::UseTestSettings(); }
};

struct Recorder {
    explicit Recorder(tk_recorder::TkScenario s = Scenario()) : recorder(std::move(s)) {
        std::string error;
        started = recorder.Start(&error);
        EXPECT_TRUE(started) << error;
    }
    std::string Port() const { return std::to_string(recorder.Port()); }
    TestSettings settings;
    tk_recorder::CTkRecorder recorder;
    bool started = false;
};

// The TK client with receive doubles as its receive threads.
struct Client {
    explicit Client(orvik::CSiteInfo& store) : tk(store, u"Login failed") {
        orvik::TkNetworkParts parts;
        parts.makeReceiveThread = [this](orvik::CServerControlTK& owner, int) {
            auto worker = std::make_unique<clienthost::CReceiveDouble>(owner);
            receivers.push_back(worker.get());
            return std::unique_ptr<win::CWorkerThread>(std::move(worker));
        };
        tk.SetNetworkParts(std::move(parts));
        tk.StartNetwork();
    }
    ~Client() { tk.StopNetwork(); }
    orvik::CServerControlTK tk;
    std::vector<clienthost::CReceiveDouble*> receivers;
};

}  // namespace nettest
