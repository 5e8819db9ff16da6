// Throughput of the receive workers: 64 loopback connections each carrying
// "201" video frames built by the simulated recorder's own message builder,
// written as fast as the sockets take them (the recorder's paced streaming
// would only measure its offered rate). Our workers reassemble, find the
// site and dispatch to a counting handler; a bare epoll loop on the same
// number of threads reads and frames the same bytes in the same run. Also
// reports the allocations per message on the receive threads.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "libs/tamsin/tests/bare_reader.h"
#include "libs/tamsin/tests/loopback.h"
#include "orvik/core/net/iocp_worker.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/site_info.h"
#include "platform/win/byte_order.h"
#include "tools/tk-recorder/tk_message.h"

// Allocations made on threads that marked themselves as receive threads.
namespace {
thread_local bool t_counting = false;
std::atomic<long long> g_allocations{0};
}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
// Kept out of line: inlined into a call site, GCC pairs malloc() and free()
// with the built-in new and delete it sees there and warns of a mismatch.
[[gnu::noinline]] void* operator new(size_t size) {
    if (t_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }
#define ZR_COUNTS_ALLOCATIONS 1
#endif

namespace {

constexpr int kConnections = 64;
constexpr int kThreads = 4;
constexpr int kSenders = 2;
constexpr int kMessagesPerIteration = 64;  // per connection
constexpr size_t kPayload = 8 * 1024;

std::vector<char> FrameMessage() {
    std::vector<uint8_t> body(36 + kPayload, 0x11);
    win::StoreLE32(body.data(), 1700000000);
    body[6] = 6;  // H.264
    win::StoreLE32(body.data() + 8, static_cast<uint32_t>(24 + kPayload));
    common::CBlowfishCipher cipher;
    const auto m = tk_recorder::BuildMessage("201", body, false, cipher);
    return std::vector<char>(m.begin(), m.end());
}

struct Setup {
    loopback::Listener listener{128};
    orvik::CSiteInfo store;
    std::unique_ptr<orvik::CServerControlTK> tk;
    std::vector<win::UINT> ids;
    std::vector<int> peers;
    std::vector<char> message = FrameMessage();
    std::atomic<int> handled{0};
    bool ok = false;

    Setup() {
        loopback::RaiseDescriptorLimit();
        for (int i = 0; i < kConnections; ++i) {
            orvik::CONNECT_ENTRY e{};
            e.szName[0] = static_cast<char16_t>(u'A' + i % 26);
            e.szName[1] = static_cast<char16_t>(u'a' + i / 26);
            std::strcpy(e.szAddress, "127.0.0.1");
            store.GetConnectList().push_back(e);
        }
        store.MergeSiteList();
        tk = std::make_unique<orvik::CServerControlTK>(store);
        for (int i = 0; i < kConnections; ++i) {
            const win::UINT id = tk->GetTamsin().ConnectEx("127.0.0.1", listener.Port(), 5);
            const int peer = listener.Accept();
            if (id == 0 || peer < 0) return;
            store.SetConnectHandle(id, i);
            ids.push_back(id);
            peers.push_back(peer);
        }
        ok = true;
    }
    ~Setup() {
        tk->StopNetwork();
        for (int p : peers) close(p);
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void SendShare(Setup& s, int sender) {
    const size_t size = s.message.size();
    for (int m = 0; m < kMessagesPerIteration; ++m)
        for (int i = sender; i < kConnections; i += kSenders)
            if (!loopback::SendAll(s.peers[static_cast<size_t>(i)], s.message.data(), size)) return;
}

void RunSenders(Setup& s) {
    std::vector<std::thread> senders;
    for (int i = 0; i < kSenders; ++i) senders.emplace_back(SendShare, std::ref(s), i);
    for (auto& t : senders) t.join();
}

double g_bareRate = 0;
double g_workerRate = 0;
long long g_workerMessages = 0;
long long g_workerAllocations = 0;

void BareReader(Setup& s, int thread) {
    std::vector<int> fds;
    for (int i = thread; i < kConnections; i += kThreads) fds.push_back(static_cast<int>(s.ids[i]));
    loopback::BareReadFramed(fds, kMessagesPerIteration, s.message.size());
}

// The bare loop reads the descriptors the connection manager owns, so it
// runs before the workers arm their first reads.
void BM_BareEpoll(benchmark::State& state) {
    Setup& s = Shared();
    if (!s.ok) return state.SkipWithError("loopback set-up failed");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> readers;
        for (int i = 0; i < kThreads; ++i) readers.emplace_back(BareReader, std::ref(s), i);
        RunSenders(s);
        for (auto& r : readers) r.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double bytes =
        static_cast<double>(state.iterations()) * kConnections * kMessagesPerIteration * s.message.size();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    g_bareRate = bytes / seconds;
}

void BM_ReceiveWorkers(benchmark::State& state) {
    Setup& s = Shared();
    if (!s.ok) return state.SkipWithError("loopback set-up failed");
    static const bool armed = [&s] {
        s.tk->GetReplyTable().Set(orvik::TK_VIDEO_FRAME, [&s](const orvik::TK_REPLY&) {
            t_counting = true;
            s.handled.fetch_add(1, std::memory_order_relaxed);
        });
        orvik::TkNetworkParts parts;
        parts.receiveThreads = kThreads;
        parts.makeReceiveThread = orvik::CIOCPWorker::Make;
        s.tk->SetNetworkParts(std::move(parts));
        s.tk->StartNetwork();
        for (win::UINT id : s.ids) s.tk->GetTamsin().PostReceive(id, 4);
        return true;
    }();
    (void)armed;
    double seconds = 0;
    int target = s.handled.load();
    long long allocationsBefore = 0;
    bool first = true;
    for (auto _ : state) {
        target += kConnections * kMessagesPerIteration;
        const auto start = std::chrono::steady_clock::now();
        RunSenders(s);
        const auto limit = start + std::chrono::seconds(60);
        while (s.handled.load() < target && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (s.handled.load() < target) return state.SkipWithError("messages missing");
        if (first) {  // the first round marks the threads and warms the area up
            allocationsBefore = g_allocations.load();
            g_workerMessages = -s.handled.load();
            first = false;
        }
    }
    const double bytes =
        static_cast<double>(state.iterations()) * kConnections * kMessagesPerIteration * s.message.size();
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    g_workerRate = bytes / seconds;
    g_workerMessages += s.handled.load();
    g_workerAllocations = g_allocations.load() - allocationsBefore;
}

BENCHMARK(BM_BareEpoll)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReceiveWorkers)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_bareRate > 0 && g_workerRate > 0)
        std::printf("receive workers / bare epoll throughput: %.1f %% (%.0f / %.0f MiB/s)\n",
                    100.0 * g_workerRate / g_bareRate, g_workerRate / (1 << 20), g_bareRate / (1 << 20));
#ifdef ZR_COUNTS_ALLOCATIONS
    if (g_workerMessages > 0)
        std::printf("allocations per message on the receive threads: %.3f (%lld in %lld messages)\n",
                    static_cast<double>(g_workerAllocations) / static_cast<double>(g_workerMessages),
                    g_workerAllocations, g_workerMessages);
#else
    std::printf("allocations per message: not counted in a sanitizer build\n");
#endif
    benchmark::Shutdown();
    return 0;
}
