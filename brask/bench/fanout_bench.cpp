// One host feeding frames of 200 KiB to 1, 8 and 32 loopback sessions:
// 25 a second (the offered rate of a camera), and as fast as the sessions
// take them (the server's own throughput); against the bare loopback
// bandwidth of sockets with the same options in the same run.
#include "testing/brask_host/test_client.h"
#include "testing/brask_host/test_host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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

constexpr uint32_t kVideoHeaderBytes = 21;

// Counts the frames (length-prefixed blocks longer than a video header) of
// one connection's byte stream, read in 64 KiB pieces into one buffer. The
// sessions and the bare connections are read by the same code, so the
// client side does the same work in both.
class FrameStreamReader {
public:
    explicit FrameStreamReader(int fd) : m_fd(fd), m_buffer(65536) {}

    // Reads what arrived within 50 ms; false once the connection ended.
    bool ReadSome() {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) return true;
        const ssize_t r = recv(m_fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT);
        if (r == 0) return false;
        if (r > 0) {
            m_bytes.store(m_bytes.load(std::memory_order_relaxed) + uint64_t(r), std::memory_order_relaxed);
            Feed(m_buffer.data(), size_t(r));
        }
        return true;
    }
    uint64_t Frames() const { return m_frames.load(std::memory_order_relaxed); }
    uint64_t Bytes() const { return m_bytes.load(std::memory_order_relaxed); }

private:
    void Feed(const uint8_t* p, size_t n) {
        while (n) {
            if (m_bodyLeft) {
                const size_t k = std::min<size_t>(n, m_bodyLeft);
                m_bodyLeft -= uint32_t(k);
                p += k;
                n -= k;
                if (!m_bodyLeft && m_bodyLength > kVideoHeaderBytes)
                    m_frames.store(m_frames.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
                continue;
            }
            m_length[m_lengthHave++] = *p++;
            --n;
            if (m_lengthHave == 4) {
                m_lengthHave = 0;
                m_bodyLength = uint32_t(m_length[0]) << 24 | uint32_t(m_length[1]) << 16 |
                               uint32_t(m_length[2]) << 8 | m_length[3];
                m_bodyLeft = m_bodyLength;
            }
        }
    }

    int m_fd;
    std::vector<uint8_t> m_buffer;
    uint8_t m_length[4]{};
    int m_lengthHave = 0;
    uint32_t m_bodyLength = 0, m_bodyLeft = 0;
    std::atomic<uint64_t> m_frames{0};
    std::atomic<uint64_t> m_bytes{0};
};

// Streaming sessions of one host on channel 0, each read by a thread of its
// own that counts the frames it receives.
class Sessions {
public:
    explicit Sessions(int count) : m_host(4, 10) {
        if (!m_host.Start()) return;
        for (int i = 0; i < count; ++i) {
            auto c = std::make_unique<TestClient>();
            if (!c->Connect(m_host.Port()) || !c->ReadText() || !c->SendText("attach\nkey=1") || !c->ReadText() ||
                !c->SendText("stream\nch=V0") || !c->ReadText())
                return;
            m_clients.push_back(std::move(c));
        }
        for (auto& c : m_clients) m_streams.push_back(std::make_unique<FrameStreamReader>(c->Fd()));
        for (auto& stream : m_streams) {
            m_readers.emplace_back([this, reader = stream.get()] {
                while (m_run.load() && reader->ReadSome()) {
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
        for (const auto& r : m_streams) n += r->Frames();
        return n;
    }
    uint64_t Bytes() const {
        uint64_t n = 0;
        for (const auto& r : m_streams) n += r->Bytes();
        return n;
    }
    uint64_t Slowest() const {
        uint64_t n = UINT64_MAX;
        for (const auto& r : m_streams) n = std::min<uint64_t>(n, r->Frames());
        return n;
    }

private:
    TestHost m_host;
    std::vector<std::unique_ptr<TestClient>> m_clients;
    std::vector<std::unique_ptr<FrameStreamReader>> m_streams;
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

// Bare loopback: the same number of connections with the server's socket
// options, each written with framed 200 KiB blocks as fast as it drains by a
// thread of its own (as the server's session threads write), and read by the
// same stream reader as the sessions.
//
// The writer is the plain best way of moving those bytes: blocking sends of
// 32 KiB pieces. With the session's locked 52 KiB send buffer, pieces of
// 4 KiB cost a system call (and often a poll) per 4 KiB, and one send larger
// than the buffer stalls loopback TCP for tens of milliseconds at a time.
constexpr size_t kBareSendPiece = 32 * 1024;

// Writes the whole block with blocking sends; false once the socket failed.
bool BareSendBlock(int s, const uint8_t* p, size_t n) {
    while (n) {
        const ssize_t r = send(s, p, std::min(n, kBareSendPiece), MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

// The options the server gives each accepted session socket, in its order.
void SetServerSessionOptions(int s) {
    const linger lg{1, 0};
    const int on = 1;
    timeval tv{10, 0};
    const int sndbuf = 26624, rcvbuf = 8192;
    setsockopt(s, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
}

// Bytes a second that `conns` bare connections carry over one window of
// `window` after a short warm-up; `frames` gets the frames they carried.
double BareLoopbackBytesPerSecond(int conns, std::chrono::milliseconds window, uint64_t* frames = nullptr) {
    int lsock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(lsock, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(lsock, 64);
    socklen_t len = sizeof a;
    getsockname(lsock, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<std::unique_ptr<TestClient>> clients;
    std::vector<std::unique_ptr<FrameStreamReader>> streams;
    std::vector<int> servers;
    for (int i = 0; i < conns; ++i) {
        auto c = std::make_unique<TestClient>();
        c->Connect(ntohs(a.sin_port));
        int s = accept(lsock, nullptr, nullptr);
        SetServerSessionOptions(s);
        servers.push_back(s);
        streams.push_back(std::make_unique<FrameStreamReader>(c->Fd()));
        clients.push_back(std::move(c));
    }
    const uint32_t body = kVideoHeaderBytes + uint32_t(kFrameBytes);
    std::vector<uint8_t> block(4 + body);
    for (size_t i = 4 + kVideoHeaderBytes; i < block.size(); ++i) block[i] = static_cast<uint8_t>((i - 4 - kVideoHeaderBytes) * 7);
    block[0] = uint8_t(body >> 24);
    block[1] = uint8_t(body >> 16);
    block[2] = uint8_t(body >> 8);
    block[3] = uint8_t(body);
    auto total = [&] {
        uint64_t n = 0;
        for (const auto& r : streams) n += r->Frames();
        return n;
    };
    auto totalBytes = [&] {
        uint64_t n = 0;
        for (const auto& r : streams) n += r->Bytes();
        return n;
    };
    std::atomic<bool> run{true};
    std::vector<std::thread> threads;
    for (int i = 0; i < conns; ++i) {
        threads.emplace_back([&, i] {
            while (run.load() && BareSendBlock(servers[size_t(i)], block.data(), block.size())) {
            }
        });
        threads.emplace_back([&, i] {
            while (run.load() && streams[size_t(i)]->ReadSome()) {
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // windows open up
    const uint64_t before = total(), bytesBefore = totalBytes();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(window);
    const uint64_t carried = total() - before, bytes = totalBytes() - bytesBefore;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.store(false);
    for (auto& c : clients) shutdown(c->Fd(), SHUT_RD);
    for (int s : servers) shutdown(s, SHUT_WR);
    for (auto& t : threads) t.join();
    for (int s : servers) close(s);
    close(lsock);
    if (frames) *frames = carried;
    return double(bytes) / seconds;
}

void BM_BareLoopback(benchmark::State& state) {
    const int conns = static_cast<int>(state.range(0));
    double bytesPerSecond = 0;
    uint64_t frames = 0;
    for (auto _ : state) bytesPerSecond = BareLoopbackBytesPerSecond(conns, std::chrono::seconds(2), &frames);
    const double mib = bytesPerSecond / (1 << 20);
    g_bareMiBPerSecond[conns] = mib;
    state.counters["MiB_per_s"] = mib;
    state.counters["MiB_per_s_per_conn"] = mib / conns;
    state.counters["frame_capacity_per_s"] = double(frames) / 2;
}

// Frames offered as fast as the sessions take them: one key frame, then
// frames that refer to it, which every session queues while its queue has
// room (so no session's chain breaks when it refuses one). A new frame is
// offered as soon as a queue has room; when none has, the feeder yields. The
// delivered rate is then the server's own. Its windows alternate with windows
// of bare loopback over as many connections, so that both meet the same load.
void BM_FanOutSaturated(benchmark::State& state) {
    const int sessions = static_cast<int>(state.range(0));
    Sessions run(sessions);
    if (!run.Ok()) return state.SkipWithError("session set-up failed");
    std::vector<uint8_t> payload(kFrameBytes);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
    constexpr int16_t kKeyId = 1;
    constexpr auto kWindow = std::chrono::seconds(2);
    double seconds = 0, bareBytesPerSecond = 0;
    uint64_t delivered = 0, bytes = 0;
    int16_t id = kKeyId;
    int windows = 0;
    auto serverWindow = [&] {
        run.Host().FeedVideo(0, 0, kKeyId, kKeyId, payload);
        const uint64_t before = run.Total(), bytesBefore = run.Bytes();
        const auto t0 = std::chrono::steady_clock::now();
        const auto end = t0 + kWindow;
        while (std::chrono::steady_clock::now() < end) {
            id = static_cast<int16_t>(id % 30000 + 1);
            if (id == kKeyId) continue;
            if (run.Host().FeedVideo(0, 2, id, kKeyId, payload) <= 0) std::this_thread::yield();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        delivered += run.Total() - before;
        bytes += run.Bytes() - bytesBefore;
    };
    for (auto _ : state) {
        if (windows % 2 == 0) serverWindow();
        bareBytesPerSecond += BareLoopbackBytesPerSecond(sessions, kWindow);
        if (windows % 2 == 1) serverWindow();
        ++windows;
    }
    const double mib = double(bytes) / seconds / (1 << 20);
    const double bareMib = bareBytesPerSecond / windows / (1 << 20);
    state.counters["frames_per_s"] = delivered / seconds;
    state.counters["MiB_per_s"] = mib;
    state.counters["bare_MiB_per_s"] = bareMib;
    state.counters["share_of_bare"] = bareMib > 0 ? mib / bareMib : 0;
}

}  // namespace

BENCHMARK(BM_BareLoopback)->Arg(1)->Arg(8)->Arg(32)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FanOut)->Arg(1)->Arg(8)->Arg(32)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FanOutSaturated)->Arg(1)->Arg(8)->Arg(32)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
