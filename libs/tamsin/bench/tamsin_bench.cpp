// Throughput of 300 loopback connections each receiving a stream of 64 KiB
// messages (u32 length word, then the body): through the completion queue
// (its reactor thread and four receive threads reassembling as the client
// does), against a bare epoll loop on as many threads (five) reading sockets
// of their own. Each iteration runs both, in alternating order, so that
// neither always meets a warm or a cold machine.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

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
constexpr int kThreads = 4;                 // receive threads of the completion queue
constexpr int kBareThreads = kThreads + 1;  // and its reactor thread
constexpr int kSenders = 2;
constexpr int kMessagesPerIteration = 4;  // per connection
constexpr uint32_t kBody = 64 * 1024;
constexpr size_t kFrame = 4 + kBody;
constexpr int64_t kIterationBytes = int64_t{kConnections} * kMessagesPerIteration * kFrame;

// Connections to 300 loopback peers: through the completion queue, or plain
// sockets for the bare loop (the library keeps one queue per process, so the
// bare side must not make a second).
struct Setup {
    loopback::Listener listener{512};
    std::unique_ptr<CTamsin> tamsin;
    std::vector<int> fds;  // the queue's connection ids are their sockets
    std::vector<int> peers;
    std::vector<char> frame = std::vector<char>(kFrame);
    bool ok = false;

    explicit Setup(bool viaQueue) {
        loopback::RaiseDescriptorLimit();
        win::StoreLE32(frame.data(), kBody);
        for (size_t i = 4; i < frame.size(); ++i) frame[i] = static_cast<char>(i * 7);
        if (viaQueue) tamsin = std::make_unique<CTamsin>();
        for (int i = 0; i < kConnections; ++i) {
            const int fd = viaQueue ? static_cast<int>(tamsin->ConnectEx("127.0.0.1", listener.Port(), 5))
                                    : PlainConnect(listener.Port());
            const int peer = listener.Accept();
            if (fd <= 0 || peer < 0) return;
            fds.push_back(fd);
            peers.push_back(peer);
        }
        ok = true;
    }
    ~Setup() {
        for (int p : peers) close(p);
        if (!tamsin)
            for (int fd : fds) close(fd);
    }

    static int PlainConnect(int port) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
        if (fd >= 0) close(fd);
        return -1;
    }
};

// One set of connections for each side: the queue keeps a receive posted on
// its sockets, which would take bytes meant for the bare loop.
Setup& BareSetup() {
    static Setup setup(false);
    return setup;
}
Setup& QueueSetup() {
    static Setup setup(true);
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

// The bare loop: each thread reads its own share of the sockets until its share is complete.
void BareReader(Setup& s, int thread) {
    std::vector<int> fds;
    for (int i = thread; i < kConnections; i += kBareThreads) fds.push_back(s.fds[size_t(i)]);
    loopback::BareReadFramed(fds, kMessagesPerIteration, kBody);
}

// Receive threads as the client runs them, reassembling by the receive block's counters.
class QueueReaders {
public:
    explicit QueueReaders(Setup& s) : m_s(s) {
        for (int fd : s.fds) s.tamsin->PostReceive(static_cast<win::UINT>(fd), 4);
        for (int i = 0; i < kThreads; ++i) m_threads.emplace_back([this] { Run(); });
    }
    ~QueueReaders() {
        for (int i = 0; i < kThreads; ++i) m_s.tamsin->PostCompletionStatus(0, 0, nullptr);
        for (auto& t : m_threads) t.join();
    }
    std::atomic<int> done{0};

private:
    void Run() {
        loopback::RunReceiveLoop(
            *m_s.tamsin, [this](win::UINT, const char*, uint32_t) { done.fetch_add(1, std::memory_order_relaxed); },
            [](win::UINT) {}, [] {});
    }

    Setup& m_s;
    std::vector<std::thread> m_threads;
};

// The bare loop's threads, started for each iteration and joined at its end
// (the share of every thread is complete then).
double TimeBare(Setup& s) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> readers;
    for (int i = 0; i < kBareThreads; ++i) readers.emplace_back(BareReader, std::ref(s), i);
    RunSenders(s);
    for (auto& r : readers) r.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TimeQueue(Setup& s, QueueReaders& readers, int target) {
    const auto start = std::chrono::steady_clock::now();
    RunSenders(s);
    const auto limit = start + std::chrono::seconds(60);
    while (readers.done.load() < target && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    return readers.done.load() < target
               ? -1
               : std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CompletionQueueVersusBareEpoll(benchmark::State& state) {
    Setup& bare = BareSetup();
    Setup& queue = QueueSetup();
    if (!bare.ok || !queue.ok) return state.SkipWithError("loopback set-up failed");
    QueueReaders readers(queue);
    double bareSeconds = 0, queueSeconds = 0;
    int target = 0;
    bool queueFirst = false;
    for (auto _ : state) {
        target += kConnections * kMessagesPerIteration;
        double q = 0;
        if (queueFirst) {
            q = TimeQueue(queue, readers, target);
            bareSeconds += TimeBare(bare);
        } else {
            bareSeconds += TimeBare(bare);
            q = TimeQueue(queue, readers, target);
        }
        if (q < 0) return state.SkipWithError("messages missing");
        queueFirst = !queueFirst;
        queueSeconds += q;
        state.SetIterationTime(q);
    }
    const double bytes = double(state.iterations()) * double(kIterationBytes);
    state.SetBytesProcessed(state.iterations() * kIterationBytes);
    state.counters["queue_MiBps"] = bytes / queueSeconds / (1 << 20);
    state.counters["bare_MiBps"] = bytes / bareSeconds / (1 << 20);
    state.counters["throughput_vs_bare"] = bareSeconds / queueSeconds;
}

BENCHMARK(BM_CompletionQueueVersusBareEpoll)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace

BENCHMARK_MAIN();
