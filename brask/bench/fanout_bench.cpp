// One host feeding frames of 200 KiB to 1, 8 and 32 loopback sessions:
// 25 a second (the offered rate of a camera), and as fast as the sessions
// take them (the server's own throughput); against the bare loopback
// bandwidth of sockets with the same options in the same run.
#include "bclib/os_socket.h"
#include "testing/brask_host/test_client.h"
#include "testing/brask_host/test_host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <chrono>
#include <map>
#include <memory>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using brask_testing::TestClient;
using brask_testing::TestHost;

constexpr size_t kFrameBytes = 200 * 1024;
constexpr int kFps = 25;

// Bare loopback MiB/s of all connections together, by connection count.
std::map<int, double> g_bareMiBPerSecond;

// Streaming sessions of one host on channel 0, each read by a thread of its
// own that counts the frames it receives.
class Sessions {
public:
    explicit Sessions(int count) : m_host(4, 10), m_frames(size_t(count)) {
        for (auto& f : m_frames) f.store(0);
        if (!m_host.Start()) return;
        for (int i = 0; i < count; ++i) {
            auto c = std::make_unique<TestClient>();
            if (!c->Connect(m_host.Port()) || !c->ReadText() || !c->SendText("attach\nkey=1") || !c->ReadText() ||
                !c->SendText("stream\nch=V0") || !c->ReadText())
                return;
            m_clients.push_back(std::move(c));
        }
        for (size_t i = 0; i < m_clients.size(); ++i) {
            m_readers.emplace_back([this, i] {
                while (m_run.load()) {
                    auto b = m_clients[i]->ReadBlock(500);
                    if (b && b->size() > 21) m_frames[i].fetch_add(1);
                }
            });
        }
        m_ok = m_host.WaitStreaming(count);
    }
    ~Sessions() {
        m_run.store(false);
        for (auto& c : m_clients) c->SendText("teardown");
        for (auto& t : m_readers) t.join();
        m_host.Stop();
    }
    bool Ok() const { return m_ok; }
    TestHost& Host() { return m_host; }
    uint64_t Total() const {
        uint64_t n = 0;
        for (const auto& f : m_frames) n += f.load();
        return n;
    }
    uint64_t Slowest() const {
        uint64_t n = UINT64_MAX;
        for (const auto& f : m_frames) n = std::min<uint64_t>(n, f.load());
        return n;
    }

private:
    TestHost m_host;
    std::vector<std::unique_ptr<TestClient>> m_clients;
    std::vector<std::atomic<uint64_t>> m_frames;
    std::atomic<bool> m_run{true};
    std::vector<std::thread> m_readers;
    bool m_ok = false;
};

// Share of the bare loopback bandwidth of the same connection count (the
// bare runs are registered first).
void ReportShareOfBare(benchmark::State& state, int sessions, double mib) {
    state.counters["MiB_per_s"] = mib;
    const auto bare = g_bareMiBPerSecond.find(sessions);
    if (bare != g_bareMiBPerSecond.end() && bare->second > 0) state.counters["share_of_bare"] = mib / bare->second;
}

// 25 frames a second: what a session gets of the offered rate.
void BM_FanOut(benchmark::State& state) {
    const int sessions = static_cast<int>(state.range(0));
    Sessions run(sessions);
    if (!run.Ok()) return state.SkipWithError("session set-up failed");
    double seconds = 0;
    uint64_t delivered = 0, fed = 0;
    for (auto _ : state) {
        const uint64_t before = run.Total();
        const auto t0 = std::chrono::steady_clock::now();
        brask_testing::FrameFeeder feeder(run.Host(), 0, kFrameBytes, kFps);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        feeder.Stop();
        // The rate is over the feeding time only; the frames still in flight
        // are counted after a short drain.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        delivered += run.Total() - before;
        fed += feeder.Fed();
    }
    state.counters["frames_per_s"] = delivered / seconds;
    state.counters["offered_per_s"] = fed * double(sessions) / seconds;
    state.counters["delivered_ratio"] = fed ? delivered / (double(fed) * sessions) : 0;
    ReportShareOfBare(state, sessions, delivered * double(kFrameBytes) / seconds / (1 << 20));
}

// Frames offered as fast as the sessions take them: key frames only, so that
// a session may take any of them, and a new offer whenever the sessions are
// fewer than two frames each behind what they took. The delivered rate is
// then the server's own.
void BM_FanOutSaturated(benchmark::State& state) {
    const int sessions = static_cast<int>(state.range(0));
    Sessions run(sessions);
    if (!run.Ok()) return state.SkipWithError("session set-up failed");
    std::vector<uint8_t> payload(kFrameBytes);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
    double seconds = 0;
    uint64_t delivered = 0;
    int16_t id = 0;
    for (auto _ : state) {
        const uint64_t before = run.Total();
        const auto t0 = std::chrono::steady_clock::now();
        const auto end = t0 + std::chrono::seconds(2);
        uint64_t taken = 0;  // by the sessions, since t0
        auto progress = t0;
        uint64_t seen = 0;
        while (std::chrono::steady_clock::now() < end) {
            const uint64_t got = run.Total() - before;
            const auto now = std::chrono::steady_clock::now();
            if (got != seen) {
                seen = got;
                progress = now;
            } else if (now - progress > std::chrono::milliseconds(2)) {
                taken = got;  // frames a session replaced before sending them
            }
            if (taken >= got + 2 * uint64_t(sessions)) {
                std::this_thread::yield();
                continue;
            }
            const int n = run.Host().FeedVideo(0, 0, id, id, payload);
            if (n > 0) taken += uint64_t(n);
            id = static_cast<int16_t>((id + 1) % 30000);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        delivered += run.Total() - before;
    }
    state.counters["frames_per_s"] = delivered / seconds;
    ReportShareOfBare(state, sessions, delivered * double(kFrameBytes) / seconds / (1 << 20));
}

// Bare loopback: the same number of connections with the server's socket
// options, each written with 200 KiB blocks as fast as it drains.
void BM_BareLoopback(benchmark::State& state) {
    const int conns = static_cast<int>(state.range(0));
    int lsock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(lsock, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(lsock, 64);
    socklen_t len = sizeof a;
    getsockname(lsock, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<std::unique_ptr<TestClient>> clients;
    std::vector<int> servers;
    for (int i = 0; i < conns; ++i) {
        auto c = std::make_unique<TestClient>();
        c->Connect(ntohs(a.sin_port));
        int s = accept(lsock, nullptr, nullptr);
        const int sndbuf = 26624;
        setsockopt(s, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
        servers.push_back(s);
        clients.push_back(std::move(c));
    }
    std::vector<uint8_t> block(kFrameBytes + 4);
    // Bytes each connection received within the measured time; every
    // reader counts its own, and the window closes before anyone stops.
    std::vector<std::atomic<uint64_t>> received(static_cast<size_t>(conns));
    for (auto& r : received) r.store(0);
    std::atomic<bool> counting{false};
    uint64_t total = 0;
    double seconds = 0;
    for (auto _ : state) {
        std::atomic<bool> run{true};
        std::vector<std::thread> threads;
        for (int i = 0; i < conns; ++i) {
            threads.emplace_back([&, i] {
                while (run.load()) brask::os_send_all(servers[size_t(i)], block.data(), block.size());
            });
            threads.emplace_back([&, i] {
                std::vector<uint8_t> in(65536);
                pollfd p{clients[size_t(i)]->Fd(), POLLIN, 0};
                while (run.load()) {
                    if (poll(&p, 1, 50) <= 0) continue;
                    const ssize_t r = recv(p.fd, in.data(), in.size(), MSG_DONTWAIT);
                    if (r > 0 && counting.load()) received[size_t(i)].fetch_add(size_t(r));
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // windows open up
        counting.store(true);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        counting.store(false);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        run.store(false);
        for (auto& c : clients) shutdown(c->Fd(), SHUT_RD);
        for (auto& t : threads) t.join();
    }
    for (auto& r : received) total += r.load();
    for (int s : servers) close(s);
    close(lsock);
    const double mib = total * 1.0 / seconds / (1 << 20);
    g_bareMiBPerSecond[conns] = mib;
    state.counters["MiB_per_s"] = mib;
    state.counters["MiB_per_s_per_conn"] = mib / conns;
    state.counters["frame_capacity_per_s"] = total * 1.0 / seconds / kFrameBytes;
}

}  // namespace

BENCHMARK(BM_BareLoopback)->Arg(1)->Arg(8)->Arg(32)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FanOut)->Arg(1)->Arg(8)->Arg(32)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FanOutSaturated)->Arg(1)->Arg(8)->Arg(32)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
