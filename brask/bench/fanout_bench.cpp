// One host feeding frames of 200 KiB to 1, 8 and 32 loopback sessions:
// 25 a second (the offered rate of a camera), and as fast as the sessions
// take them (the server's own throughput); against the bare loopback
// bandwidth of sockets with the same options in the same run.
//
// For profiling one side alone, BRASK_FANOUT_ONLY=server or =bare makes the
// saturated runs measure only the sessions' or only the bare windows (no
// share is reported then).
#include "testing/brask_host/test_client.h"
#include "testing/brask_host/test_host.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <arpa/inet.h>
#include <linux/tcp.h>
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
                m_bodyLength = uint32_t(m_length[0]) << 24 | uint32_t(m_length[1]) << 16 | uint32_t(m_length[2]) << 8 |
                               m_length[3];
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

// Data segments the client side of the connections received and segments it
// sent (its acknowledgements). A client that replied to the server soon after
// receiving (as a session's client does during log-in) acknowledges in the
// kernel's interactive mode, every second segment, until one delayed
// acknowledgement times out; a client that never replied, or whose delayed
// acknowledgement timed out, acknowledges more often. On loopback the first
// mode carries about twice the bytes with the session's small send buffer, and
// which one a connection is in depends on its history. So before every window
// the clients of both sides are put into the steady mode, and both sides of a
// ratio report what they saw.
struct ClientSegments {
    uint64_t in = 0, out = 0;
    ClientSegments& operator+=(const ClientSegments& o) {
        in += o.in;
        out += o.out;
        return *this;
    }
};

ClientSegments ClientSegmentsOf(int fd) {
    tcp_info ti{};
    socklen_t len = sizeof ti;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &ti, &len) != 0) return {};
    return {ti.tcpi_segs_in, ti.tcpi_segs_out};
}

// Leaves the interactive acknowledgement mode (it comes back only when the
// client replies soon after receiving, which a streaming client does not).
void SetSteadyAcks(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

double AcksPerSegment(const ClientSegments& before, const ClientSegments& after) {
    const uint64_t in = after.in - before.in;
    return in ? double(after.out - before.out) / double(in) : 0;
}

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
    ClientSegments Segments() const {
        ClientSegments n;
        for (const auto& c : m_clients) n += ClientSegmentsOf(c->Fd());
        return n;
    }
    void SetSteadyAcks() {
        for (auto& c : m_clients) ::SetSteadyAcks(c->Fd());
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
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Reads one NUL-terminated text from s; false when the connection failed.
bool BareReadText(int s) {
    char c = 1;
    while (c) {
        if (recv(s, &c, 1, 0) != 1) return false;
    }
    return true;
}

bool BareSendText(int s, const char* text) {
    const size_t n = std::strlen(text) + 1;
    return send(s, text, n, MSG_NOSIGNAL) == ssize_t(n);
}

// Bare connections that live as long as the sessions they are compared with:
// made with the same text exchange as a session's log-in and subscription,
// read all the time by threads of their own, and written only while a window
// is open (between windows the writers wait, as idle session threads do).
class BareConnections {
public:
    // fed: the writers send the frames that Window's feeder writes for them
    // (see FedWindow) instead of resending one block.
    explicit BareConnections(int count, bool fed = false) : m_fed(fed) {
        m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            listen(m_listen, 64) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        for (int i = 0; i < count; ++i) {
            auto c = std::make_unique<TestClient>();
            if (!c->Connect(ntohs(a.sin_port))) return;
            const int s = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (s < 0) return;
            SetServerSessionOptions(s);
            m_servers.push_back(s);
            // The conversation of a session before its first frame.
            if (!BareSendText(s, "Veltro 1.0") || !c->ReadText() || !c->SendText("attach\nkey=1") || !BareReadText(s) ||
                !BareSendText(s, "errcode=0") || !c->ReadText() || !c->SendText("stream\nch=V0") || !BareReadText(s) ||
                !BareSendText(s, "errcode=0") || !c->ReadText())
                return;
            m_streams.push_back(std::make_unique<FrameStreamReader>(c->Fd()));
            m_clients.push_back(std::move(c));
        }
        const uint32_t body = kVideoHeaderBytes + uint32_t(kFrameBytes);
        m_block.resize(4 + body);
        for (size_t i = 4 + kVideoHeaderBytes; i < m_block.size(); ++i)
            m_block[i] = static_cast<uint8_t>((i - 4 - kVideoHeaderBytes) * 7);
        m_block[0] = uint8_t(body >> 24);
        m_block[1] = uint8_t(body >> 16);
        m_block[2] = uint8_t(body >> 8);
        m_block[3] = uint8_t(body);
        m_queues = std::vector<FedQueue>(m_servers.size());
        // Enough frames that the feeder always finds a free one: each
        // connection holds one queued and one being sent.
        m_pool = std::vector<FedFrame>(2 * m_servers.size() + 2);
        for (FedFrame& f : m_pool) f.bytes.resize(m_block.size());
        for (size_t i = 0; i < m_servers.size(); ++i) {
            if (m_fed) m_threads.emplace_back([this, i] { WriteFed(i); });
            else m_threads.emplace_back([this, i] { WriteWhileOpen(m_servers[i]); });
            m_threads.emplace_back([this, reader = m_streams[i].get()] {
                while (m_alive.load() && reader->ReadSome()) {
                }
            });
        }
        m_ok = true;
    }
    ~BareConnections() {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_alive.store(false);
            m_open = false;
        }
        m_wake.notify_all();
        for (FedQueue& q : m_queues) {
            std::lock_guard<std::mutex> g(q.lock);
            q.wake.notify_all();
        }
        for (auto& c : m_clients) shutdown(c->Fd(), SHUT_RD);
        for (int s : m_servers) shutdown(s, SHUT_WR);
        for (auto& t : m_threads) t.join();
        for (int s : m_servers) close(s);
        if (m_listen >= 0) close(m_listen);
    }
    bool Ok() const { return m_ok; }

    // Bytes a second that the connections carry over one window of `window`
    // after a warm-up of `warmUp`; `frames` gets the frames they carried and
    // `acks` the client's segments sent per segment received.
    double Window(std::chrono::milliseconds warmUp, std::chrono::milliseconds window, uint64_t* frames = nullptr,
                  double* acks = nullptr) {
        for (auto& c : m_clients) SetSteadyAcks(c->Fd());
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_open = true;
        }
        m_wake.notify_all();
        Spend(warmUp);
        const uint64_t before = Frames(), bytesBefore = Bytes();
        const ClientSegments segsBefore = Segments();
        const auto t0 = std::chrono::steady_clock::now();
        Spend(window);
        const uint64_t carried = Frames() - before, bytes = Bytes() - bytesBefore;
        const ClientSegments segsAfter = Segments();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_open = false;
        }
        if (frames) *frames = carried;
        if (acks) *acks = AcksPerSegment(segsBefore, segsAfter);
        return double(bytes) / seconds;
    }

private:
    // A frame the feeder wrote, shared by the connections that queued it.
    struct FedFrame {
        std::vector<uint8_t> bytes;
        std::atomic<int> users{0};
    };
    // The frames queued for one connection, and its writer's sleep.
    struct FedQueue {
        std::mutex lock;
        std::condition_variable wake;
        std::deque<FedFrame*> frames;
        bool idle = false;
    };
    // As much room as a session's video queue has for these frames.
    static constexpr size_t kQueueRoom = 409600;

    // Sleeps through the time, or in fed mode feeds the writers for it.
    void Spend(std::chrono::milliseconds time) {
        if (!m_fed) return std::this_thread::sleep_for(time);
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end)
            if (!FeedOne()) std::this_thread::yield();
    }

    // The server's distribution done bare: when a connection's queue has
    // room, the framed block is copied into a free frame (the one copy of
    // the payload a frame costs the server) and queued for every connection that has room; the
    // writers that were idle are woken once all have it. False when no
    // queue had room.
    bool FeedOne() {
        const size_t depth = std::max<size_t>(1, kQueueRoom / m_block.size());
        FedFrame* frame = nullptr;
        int woken = 0;
        for (FedQueue& q : m_queues) {
            std::lock_guard<std::mutex> g(q.lock);
            if (q.frames.size() >= depth) continue;
            if (!frame) {
                for (FedFrame& f : m_pool)
                    if (f.users.load(std::memory_order_acquire) == 0) {
                        frame = &f;
                        break;
                    }
                if (!frame) return false;
                std::memcpy(frame->bytes.data(), m_block.data(), m_block.size());
            }
            frame->users.fetch_add(1, std::memory_order_relaxed);
            q.frames.push_back(frame);
            woken += q.idle ? 1 : 0;
        }
        if (!frame) return false;
        if (woken)
            for (FedQueue& q : m_queues) {
                std::lock_guard<std::mutex> g(q.lock);
                if (q.idle) q.wake.notify_one();
            }
        return true;
    }

    void WriteFed(size_t i) {
        FedQueue& q = m_queues[i];
        for (;;) {
            FedFrame* f;
            {
                std::unique_lock<std::mutex> g(q.lock);
                q.idle = true;
                q.wake.wait(g, [&] { return !q.frames.empty() || !m_alive.load(); });
                q.idle = false;
                if (!m_alive.load()) return;
                f = q.frames.front();
                q.frames.pop_front();
            }
            const bool sent = BareSendBlock(m_servers[i], f->bytes.data(), f->bytes.size());
            f->users.fetch_sub(1, std::memory_order_release);
            if (!sent) return;
        }
    }

    void WriteWhileOpen(int s) {
        for (;;) {
            {
                std::unique_lock<std::mutex> g(m_lock);
                m_wake.wait(g, [this] { return m_open || !m_alive.load(); });
            }
            if (!m_alive.load() || !BareSendBlock(s, m_block.data(), m_block.size())) return;
        }
    }
    uint64_t Frames() const {
        uint64_t n = 0;
        for (const auto& r : m_streams) n += r->Frames();
        return n;
    }
    uint64_t Bytes() const {
        uint64_t n = 0;
        for (const auto& r : m_streams) n += r->Bytes();
        return n;
    }
    ClientSegments Segments() const {
        ClientSegments n;
        for (const auto& c : m_clients) n += ClientSegmentsOf(c->Fd());
        return n;
    }

    int m_listen = -1;
    std::vector<int> m_servers;
    std::vector<std::unique_ptr<TestClient>> m_clients;
    std::vector<std::unique_ptr<FrameStreamReader>> m_streams;
    std::vector<uint8_t> m_block;
    const bool m_fed;
    std::vector<FedFrame> m_pool;
    std::vector<FedQueue> m_queues;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_open = false;
    std::atomic<bool> m_alive{true};
    std::vector<std::thread> m_threads;
    bool m_ok = false;
};

void BM_BareLoopback(benchmark::State& state) {
    const int conns = static_cast<int>(state.range(0));
    double bytesPerSecond = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        BareConnections bare(conns);
        if (!bare.Ok()) return state.SkipWithError("bare connection set-up failed");
        bytesPerSecond = bare.Window(std::chrono::milliseconds(200), std::chrono::seconds(2), &frames);
    }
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
// delivered rate is then the server's own. Its windows take turns with
// windows of two bare loopbacks over as many connections that live beside
// the sessions from the start, so that all meet the same load and the same
// TCP state: writers resending one block that stays in their cache
// ("share_of_bare"), and writers sending the frames that this thread has
// just copied for them, as fast as they take them, from queues with the
// sessions' room ("share_of_fed_bare": the same work as the server's).
void BM_FanOutSaturated(benchmark::State& state) {
    const int sessions = static_cast<int>(state.range(0));
    Sessions run(sessions);
    if (!run.Ok()) return state.SkipWithError("session set-up failed");
    BareConnections bare(sessions);
    if (!bare.Ok()) return state.SkipWithError("bare connection set-up failed");
    BareConnections fedBare(sessions, true);
    if (!fedBare.Ok()) return state.SkipWithError("bare connection set-up failed");
    std::vector<uint8_t> payload(kFrameBytes);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
    constexpr int16_t kKeyId = 1;
    constexpr auto kWarmUp = std::chrono::milliseconds(200);
    constexpr auto kWindow = std::chrono::seconds(2);
    double seconds = 0, bareBytesPerSecond = 0, fedBytesPerSecond = 0, acks = 0, bareAcks = 0, fedAcks = 0;
    uint64_t delivered = 0, bytes = 0, made = 0, taken = 0;
    int16_t id = kKeyId;
    int windows = 0;
    // Frames that some session took (each one a copy of the payload) and the
    // sessions that took them, counted in the measured windows.
    auto feedUntil = [&](std::chrono::steady_clock::time_point end, bool count) {
        while (std::chrono::steady_clock::now() < end) {
            id = static_cast<int16_t>(id % 30000 + 1);
            if (id == kKeyId) continue;
            const int sessionsTaking = run.Host().FeedVideo(0, 2, id, kKeyId, payload);
            if (sessionsTaking <= 0) {
                std::this_thread::yield();
            } else if (count) {
                ++made;
                taken += uint64_t(sessionsTaking);
            }
        }
    };
    auto serverWindow = [&] {
        run.SetSteadyAcks();
        run.Host().FeedVideo(0, 0, kKeyId, kKeyId, payload);
        feedUntil(std::chrono::steady_clock::now() + kWarmUp, false);
        const uint64_t before = run.Total(), bytesBefore = run.Bytes();
        const ClientSegments segsBefore = run.Segments();
        const auto t0 = std::chrono::steady_clock::now();
        feedUntil(t0 + kWindow, true);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        delivered += run.Total() - before;
        bytes += run.Bytes() - bytesBefore;
        acks += AcksPerSegment(segsBefore, run.Segments());
    };
    auto bareWindow = [&] {
        double a = 0;
        bareBytesPerSecond += bare.Window(kWarmUp, kWindow, nullptr, &a);
        bareAcks += a;
    };
    auto fedWindow = [&] {
        double a = 0;
        fedBytesPerSecond += fedBare.Window(kWarmUp, kWindow, nullptr, &a);
        fedAcks += a;
    };
    const char* only = std::getenv("BRASK_FANOUT_ONLY");
    const bool withServer = !only || std::strcmp(only, "bare") != 0;
    const bool withBare = !only || std::strcmp(only, "server") != 0;
    // The three sides in turn, each one first as often as the others.
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k) {
            switch ((windows + k) % 3) {
            case 0:
                if (withServer) serverWindow();
                break;
            case 1:
                if (withBare) bareWindow();
                break;
            default:
                if (withBare) fedWindow();
                break;
            }
        }
        ++windows;
    }
    const double mib = seconds > 0 ? double(bytes) / seconds / (1 << 20) : 0;
    const double bareMib = withBare ? bareBytesPerSecond / windows / (1 << 20) : 0;
    state.counters["frames_per_s"] = seconds > 0 ? delivered / seconds : 0;
    state.counters["frames_made_per_s"] = seconds > 0 ? made / seconds : 0;
    state.counters["sessions_per_frame"] = made ? double(taken) / double(made) : 0;
    state.counters["MiB_per_s"] = mib;
    state.counters["bare_MiB_per_s"] = bareMib;
    const double fedMib = withBare ? fedBytesPerSecond / windows / (1 << 20) : 0;
    state.counters["fed_bare_MiB_per_s"] = fedMib;
    if (withServer && withBare) {
        state.counters["share_of_bare"] = bareMib > 0 ? mib / bareMib : 0;
        state.counters["share_of_fed_bare"] = fedMib > 0 ? mib / fedMib : 0;
    }
    state.counters["acks_per_seg"] = acks / windows;
    state.counters["bare_acks_per_seg"] = bareAcks / windows;
    state.counters["fed_bare_acks_per_seg"] = fedAcks / windows;
}

}  // namespace

BENCHMARK(BM_BareLoopback)->Arg(1)->Arg(8)->Arg(32)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FanOut)->Arg(1)->Arg(8)->Arg(32)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FanOutSaturated)->Arg(1)->Arg(8)->Arg(32)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
