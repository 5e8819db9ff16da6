/*
 * Builds a client in order of dependency: the store gets the recorder's port, the facade is made
 * on store and flags, and the queue is made on the facade and then handed back to it. Tests change
 * something, use Wait until the result shows, and compare Codes with the requests they expect.
 * Facade and queue refer to each other, so the destructor takes them down by hand.
 */
#pragma once
// The facade with the real receive workers, a running connection worker
// and recording windows, on one site of the simulated recorder.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "platform/win/pump_wait.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/client_host/qd_client_double.h"
#include "testing/support/recording_target.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

namespace nettest {

struct Online {
    explicit Online(tk_recorder::TkScenario s) : rec(std::move(s)) {
        store = MakeStore({{"127.0.0.1", rec.Port()}});
        flags.m_hView = view.GetSafeHwnd();
        facade = std::make_unique<orvik::CServerControl>(
            *store, flags, std::make_unique<clienthost::CRecordingQdClient>(),
            orvik::ServerControlHosts{&viewHost, &windows, &windows, nullptr, &tabs});
        facade->StartNetwork();
        queue = std::make_unique<orvik::CConnectionQueue>(*store, flags, *facade);
        facade->SetConnectionQueue(queue.get());
        orvik::CTileMap& tiles = store->GetTileMap();
        for (int c = 0; c < 3; ++c) tiles.AssignCameraToTile(c, c, 0);
        tiles.UpdateVisibleTiles();
    }
    ~Online() {
        queue->StartWorker(0);
        // Left to member order the queue would go first, while the facade still holds the raw
        // pointer set by SetConnectionQueue.
        facade.reset();
        queue.reset();
    }
    bool Wait(const std::function<bool()>& done) { return win::PumpWaitFor(done, 20000) != 0; }
    std::vector<std::string> Codes() {
        std::vector<std::string> codes;
        // Messages 112 and 802 are left out, so expected lists must not name them.
        for (const tk_recorder::TkReceived& m : rec.recorder.Received())
            if (m.code != "112" && m.code != "802") codes.push_back(m.code);
        return codes;
    }

    testutil::TempFolder work{"chain-work"};  // placing cameras saves the site list
    testutil::ScopedWorkingFolder inWork{work.path()};
    Recorder rec;
    std::unique_ptr<orvik::CSiteInfo> store;
    testutil::RecordingTarget view;
    orvik::CFrameFlags flags;
    clienthost::CRecordingViewHost viewHost;
    clienthost::CRecordingWindows windows;
    clienthost::CRecordingSearchTabs tabs;
    std::unique_ptr<orvik::CServerControl> facade;
    std::unique_ptr<orvik::CConnectionQueue> queue;
};

}  // namespace nettest
