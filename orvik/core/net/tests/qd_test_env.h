#pragma once
// The QD-family client inside a facade, with a simulated QD recorder, QD
// sites in the store, a recording view, recording windows, recording
// workers and, when asked, the video manager with a counting painter and
// the connection queue.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "imports/wendle/qd_simulator.h"
#include "imports/wendle/wendle_client.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/server_control_qd.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "common/media/frame_pool.h"
#include "orvik/media/pipeline/video_manager.h"
#include "platform/win/clock.h"
#include "platform/win/pump_wait.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/client_host/qd_worker_double.h"
#include "testing/pipeline/counting_painter.h"
#include "testing/support/recording_target.h"
#include "testing/support/scoped_working_folder.h"
#include "testing/support/temp_folder.h"

namespace qdtest {

constexpr char kAddress[] = "10.20.0.1";
constexpr int kPort = 9091;
constexpr unsigned kWaitMs = 20000;
// Clock time a test may move while it waits for a thread; the bound that
// counts is the real time of the clock's own wait.
constexpr win::DWORD kUnboundedMs = 3600000;

// Moves a manual clock far on at the end of a scope, so that a thread still
// waiting on it ends before the test's futures are joined.
struct ReleaseClockAtEnd {
    win::CManualClock& clock;
    ~ReleaseClockAtEnd() { clock.Advance(kUnboundedMs); }
};

// A manual clock that also knows which threads are inside a clock wait, for
// a test that must move the time only once one particular thread waits (the
// count of waiters alone also counts the client's poll thread, which enters
// its first wait whenever it gets to run).
class CThreadWaitClock : public win::CManualClock {
public:
    void EnterWait() override {
        {
            std::lock_guard<std::mutex> g(m_lock);
            ++m_inside[std::this_thread::get_id()];
        }
        m_changed.notify_all();
        win::CManualClock::EnterWait();
    }
    void LeaveWait() override {
        win::CManualClock::LeaveWait();
        std::lock_guard<std::mutex> g(m_lock);
        if (--m_inside[std::this_thread::get_id()] == 0) m_inside.erase(std::this_thread::get_id());
    }
    // Waits (real time, at most realTimeoutMs) until `thread` is inside a
    // clock wait; false on time-out.
    bool WaitForThread(std::thread::id thread, win::DWORD realTimeoutMs) {
        std::unique_lock<std::mutex> g(m_lock);
        return m_changed.wait_for(g, std::chrono::milliseconds(realTimeoutMs),
                                  [&] { return m_inside.count(thread) != 0; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<std::thread::id, int> m_inside;
};

struct RigOptions {
    bool video = false;  // the video manager and the painter
    bool queue = false;  // the connection queue
    int sites = 1;       // all on the simulator, then one site on an address without one
    // Makes the workers in place of recording ones (they are then not in `workers`).
    orvik::QdWorkerFactory makeWorker = {};
};

struct Rig {
    explicit Rig(RigOptions o = {}) : options(o) {
        EXPECT_TRUE(sim.Register(kAddress, kPort));
        sim.AddAccount("admin", "1234");
        std::vector<nettest::SiteAddress> addresses;
        for (int i = 0; i < o.sites; ++i) addresses.push_back({kAddress, std::to_string(kPort), "admin", "1234"});
        addresses.push_back({"192.0.2.9", std::to_string(kPort), "admin", "1234"});
        store = nettest::MakeStore(addresses);
        for (size_t i = 0; i < addresses.size(); ++i) {
            store->GetConnectList()[i].dwSystemType = 1;
            orvik::SITE_INFO* info = store->GetSiteInfo(int(i));
            info->dwSystemType = 1;
            info->Device.wChannelCount = 4;
            info->Device.byInputCount = 4;
            info->Device.byOutputCount = 2;
        }
        flags.m_hView = view.GetSafeHwnd();

        orvik::QdClientParts parts;
        parts.display = &windows;
        parts.view = &viewHost;
        if (o.makeWorker) parts.makeWorker = o.makeWorker;
        else
            parts.makeWorker = [this](orvik::CServerControlQD&) {
                auto worker = std::make_unique<clienthost::CRecordingQdWorker>(&workersGone);
                std::lock_guard<std::mutex> g(workersLock);
                workers.push_back(worker.get());
                return std::unique_ptr<orvik::CQDWorkerBase>(std::move(worker));
            };
        if (o.video) {
            pool.Allocate();
            orvik::VideoManagerOptions vo;
            setupName = "ZRSetupMemMap-qd-" + std::to_string(getpid()) + "-" + std::to_string(Serial());
            hollinName = "HollinMemMap-qd-" + std::to_string(getpid()) + "-" + std::to_string(Serial());
            vo.setupMemoryName = setupName.c_str();
            vo.hollinMemoryName = hollinName.c_str();
            video = std::make_unique<orvik::CVideoManager>(pool, *store, flags, vo);
            video->SetPainter(&painter);
            parts.video = video.get();
        }
        auto client = std::make_unique<orvik::CServerControlQD>(*store, flags, parts);
        qd = client.get();
        facade = std::make_unique<orvik::CServerControl>(*store, flags, std::move(client),
                                                         orvik::ServerControlHosts{&viewHost, &windows, &windows});
        qd->SetOwner(facade.get());
        if (o.queue) {
            queue = std::make_unique<orvik::CConnectionQueue>(*store, flags, *facade);
            facade->SetConnectionQueue(queue.get());
        }
    }
    ~Rig() {
        if (queue) queue->StartWorker(0);
        facade.reset();
        queue.reset();
        video.reset();
    }
    static int Serial() {
        static std::atomic<int> serial{0};
        return ++serial;
    }

    // Logs the site in on this thread and marks it as the connection queue
    // and the view would: connected, ready, rights read.
    uintptr_t LogIn(int site = 0) {
        if (!qd->Login("admin", "1234", site, 10)) return 0;
        store->SetConnectState(site, 3);
        store->SetReadyFlag(site, 1);
        store->SetUserLevel(site, 4);
        return store->GetConnectHandle(site);
    }
    WendleClient* Client(int site = 0) { return reinterpret_cast<WendleClient*>(store->GetConnectHandle(site)); }
    clienthost::CRecordingQdWorker* Worker(size_t i = 0) {
        std::lock_guard<std::mutex> g(workersLock);
        return i < workers.size() ? workers[i] : nullptr;
    }
    // The callback as the recorder's thread makes it.
    void Event(int event, intptr_t value, int site = 0) { qd->OnClientEvent(Client(site), 0, event, value); }
    bool Wait(const std::function<bool()>& done) { return win::PumpWaitFor(done, kWaitMs) != 0; }
    // The view's messages of one number that arrived so far (pumped first).
    std::vector<testutil::RecordingTarget::Message> Posted(win::UINT msg) {
        win::PumpPendingMessages();
        return view.Of(msg);
    }

    RigOptions options;
    testutil::TempFolder work{"qd-work"};
    testutil::ScopedWorkingFolder inWork{work.path()};
    wendle::CQdSimulator sim;
    std::unique_ptr<orvik::CSiteInfo> store;
    testutil::RecordingTarget view;
    orvik::CFrameFlags flags;
    clienthost::CRecordingViewHost viewHost;
    clienthost::CRecordingWindows windows;
    std::string setupName, hollinName;
    media::CFramePool pool;
    pipeline_doubles::CCountingPainter painter{true};
    std::unique_ptr<orvik::CVideoManager> video;
    orvik::CServerControlQD* qd = nullptr;
    std::unique_ptr<orvik::CServerControl> facade;
    std::unique_ptr<orvik::CConnectionQueue> queue;
    std::mutex workersLock;
    // Workers made so far; one is deleted with its connection (counted in
    // workersGone), so only use those whose connection stands.
    std::vector<clienthost::CRecordingQdWorker*> workers;
    std::atomic<int> workersGone{0};
};

}  // namespace qdtest
