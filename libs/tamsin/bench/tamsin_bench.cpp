// Throughput of 300 loopback connections each receiving a stream of 64 KiB
// messages (u32 length word, then the body): through the completion queue with
// four receive threads reassembling as the client does, against a bare epoll
// loop on four threads reading the same sockets in the same run.
#include <benchmark/benchmark.h>

#include <sys/epoll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "libs/tamsin/tamsin.h"
#include "libs/tamsin/tests/bare_reader.h"
#include "libs/tamsin/tests/loopback.h"
#include "libs/tamsin/tests/receive_loop.h"

namespace {

constexpr int kConnections = 300;
constexpr int kThreads = 4;
constexpr int kSenders = 2;
constexpr int kMessagesPerIteration = 4;  // per connection
constexpr uint32_t kBody = 64 * 1024;
constexpr size_t kFrame = 4 + kBody;
constexpr int64_t kIterationBytes = int64_t{kConnections} * kMessagesPerIteration * kFrame;

struct Setup {
    loopback::Listener listener{512};
    CTamsin tamsin;
    std::vector<win::UINT> ids;
    std::vector<int> peers;
    std::vector<char> frame = std::vector<char>(kFrame);
    bool ok = false;

    Setup() {
        loopback::RaiseDescriptorLimit();
        win::StoreLE32(frame.data(), kBody);
        for (size_t i = 4; i < frame.size(); ++i) frame[i] = static_cast<char>(i * 7);
        for (int i = 0; i < kConnections; ++i) {
            const win::UINT id = tamsin.ConnectEx("127.0.0.1", listener.Port(), 5);
            const int peer = listener.Accept();
            if (id == 0 || peer < 0) return;
            ids.push_back(id);
            peers.push_back(peer);
        }
        ok = true;
    }
    ~Setup() {
        for (int p : peers) close(p);
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

// Writes kMessagesPerIteration frames to every peer of one sender's share.
void SendShare(Setup& s, int sender) {
    std::vector<int> fds;
    for (int i = sender; i < kConnections; i += kSenders) fds.push_back(s.peers[i]);
    std::vector<size_t> left(fds.size(), kMessagesPerIteration * kFrame);
    const int ep = epoll_create1(EPOLL_CLOEXEC);
    for (size_t i = 0; i < fds.size(); ++i) {
        epoll_event ev{};
        ev.events = EPOLLOUT;
        ev.data.u64 = i;
        epoll_ctl(ep, EPOLL_CTL_ADD, fds[i], &ev);
    }
    size_t open = fds.size();
    epoll_event events[64];
    while (open > 0) {
        const int n = epoll_wait(ep, events, 64, 5000);
        if (n <= 0) break;
        for (int e = 0; e < n; ++e) {
            const size_t i = events[e].data.u64;
            while (left[i] > 0) {
                const size_t at = kFrame - (left[i] % kFrame == 0 ? kFrame : left[i] % kFrame);
                const ssize_t w = send(fds[i], s.frame.data() + at, kFrame - at, MSG_DONTWAIT | MSG_NOSIGNAL);
                if (w <= 0) break;
                left[i] -= static_cast<size_t>(w);
            }
            if (left[i] == 0) {
                epoll_ctl(ep, EPOLL_CTL_DEL, fds[i], nullptr);
                --open;
            }
        }
    }
    close(ep);
}

void RunSenders(Setup& s) {
    std::vector<std::thread> senders;
    for (int i = 0; i < kSenders; ++i) senders.emplace_back(SendShare, std::ref(s), i);
    for (auto& t : senders) t.join();
}

double g_bareRate = 0;
double g_queueRate = 0;

// The bare loop: each thread reads its own share of the sockets until its share is complete.
void BareReader(Setup& s, int thread) {
    std::vector<int> fds;
    for (int i = thread; i < kConnections; i += kThreads) fds.push_back(static_cast<int>(s.ids[i]));
    loopback::BareReadFramed(fds, kMessagesPerIteration, kBody);
}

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
    state.SetBytesProcessed(state.iterations() * kIterationBytes);
    g_bareRate = static_cast<double>(state.iterations() * kIterationBytes) / seconds;
}

// Receive threads as the client runs them, reassembling by the receive block's counters.
class QueueReaders {
public:
    explicit QueueReaders(Setup& s) : m_s(s) {
        for (win::UINT id : s.ids) s.tamsin.PostReceive(id, 4);
        for (int i = 0; i < kThreads; ++i) m_threads.emplace_back([this] { Run(); });
    }
    ~QueueReaders() {
        for (int i = 0; i < kThreads; ++i) m_s.tamsin.PostCompletionStatus(0, 0, nullptr);
        for (auto& t : m_threads) t.join();
    }
    std::atomic<int> done{0};

private:
    void Run() {
        loopback::RunReceiveLoop(
            m_s.tamsin, [this](win::UINT, const char*, uint32_t) { done.fetch_add(1, std::memory_order_relaxed); },
            [](win::UINT) {}, [] {});
    }

    Setup& m_s;
    std::vector<std::thread> m_threads;
};

void BM_CompletionQueue(benchmark::State& state) {
    Setup& s = Shared();
    if (!s.ok) return state.SkipWithError("loopback set-up failed");
    QueueReaders readers(s);
    double seconds = 0;
    int target = 0;
    for (auto _ : state) {
        target += kConnections * kMessagesPerIteration;
        const auto start = std::chrono::steady_clock::now();
        RunSenders(s);
        const auto limit = start + std::chrono::seconds(60);
        while (readers.done.load() < target && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (readers.done.load() < target) return state.SkipWithError("messages missing");
    }
    state.SetBytesProcessed(state.iterations() * kIterationBytes);
    g_queueRate = static_cast<double>(state.iterations() * kIterationBytes) / seconds;
}

BENCHMARK(BM_BareEpoll)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CompletionQueue)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (g_bareRate > 0 && g_queueRate > 0) {
        std::printf("completion queue / bare epoll throughput: %.1f %% (%.0f / %.0f MiB/s)\n",
                    100.0 * g_queueRate / g_bareRate, g_queueRate / (1 << 20), g_bareRate / (1 << 20));
    }
    benchmark::Shutdown();
    return 0;
}
