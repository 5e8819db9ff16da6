#include "libs/tamsin/tamsin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/tamsin/tests/loopback.h"
#include "libs/tamsin/tests/receive_loop.h"
#include "platform/win/byte_order.h"
#include "platform/win/last_error.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ErrorText(CTamsin& t, win::UINT id) {
    char text[255] = {};
    EXPECT_EQ(t.GetSocketError(id, text), 0);
    return text;
}

// Receive threads as the client runs them: a length word, then the body,
// reassembled with the receive block's counters, then the next length word.
class Receivers {
public:
    Receivers(CTamsin& t, int threads) : m_t(t) {
        for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { Run(); });
    }
    ~Receivers() { Stop(); }

    void Stop() {
        for (size_t i = 0; i < m_threads.size(); ++i) m_t.PostCompletionStatus(0, 0, nullptr);
        for (auto& th : m_threads) th.join();
        m_threads.clear();
    }
    // Waits (bounded) until count messages have arrived in total.
    bool WaitFor(int count, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto deadline = Clock::now() + limit;
        while (m_count < count && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return m_count >= count;
    }
    std::vector<std::string> Messages(win::UINT id) {
        std::lock_guard g(m_lock);
        return m_messages[id];
    }
    int Failures() const { return m_failures; }
    int SendCompletions() const { return m_sends; }

private:
    void Run() {
        loopback::RunReceiveLoop(
            m_t, [this](win::UINT id, const char* data, uint32_t length) { Record(id, std::string(data, length)); },
            [this](win::UINT) { ++m_failures; }, [this] { ++m_sends; });
    }
    void Record(win::UINT id, std::string message) {
        std::lock_guard g(m_lock);
        m_messages[id].push_back(std::move(message));
        ++m_count;
    }

    CTamsin& m_t;
    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    std::map<win::UINT, std::vector<std::string>> m_messages;
    std::atomic<int> m_count{0};
    std::atomic<int> m_failures{0};
    std::atomic<int> m_sends{0};
};

std::string Pattern(size_t size, int seed) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + static_cast<size_t>(seed) * 7) & 0xFF);
    return s;
}

}  // namespace

TEST(Tamsin, ConnectFailuresReportTheirWindowsSocketsText) {
    CTamsin t;
    const struct {
        const char* host;
        int port;
        const char* text;
    } cases[] = {
        {"127.0.0.1", loopback::ClosedPort(), "The attempt to connect was forcefully rejected"},
        {"no..such..host.invalid", 80, "Error Code : 11001"},
        {"127.0.0.1", 70000, "The socket has not been bound with Bind or The socket is already bound to an address"},
        {nullptr, 80, "The lpBuf argument is not in a valid part of the user address space"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.ConnectEx(c.host, c.port, 10), 0u) << (c.host ? c.host : "null");
        EXPECT_EQ(ErrorText(t, 0), c.text);
    }
}

TEST(Tamsin, ConnectTimesOutWhenThePeerNeverAnswers) {
    // A listener whose accept queue is full drops further handshakes.
    loopback::Listener listener(0);
    CTamsin filler;
    std::vector<win::UINT> ids;
    win::UINT id = 0;
    for (int i = 0; i < 8; ++i) {
        id = filler.ConnectEx("127.0.0.1", listener.Port(), 1);
        if (id == 0) break;
        ids.push_back(id);
    }
    ASSERT_EQ(id, 0u) << "the accept queue never filled";
    EXPECT_EQ(ErrorText(filler, 0), "The attempt to connect timed out without establishing a connection");
}

TEST(Tamsin, ReceivesAndSendsThroughTheCompletionQueue) {
    loopback::Listener listener;
    CTamsin t;
    const win::UINT id = t.Connect("127.0.0.1", listener.Port());
    ASSERT_NE(id, 0u);
    EXPECT_EQ(t.IsValidConnection(id), 0);
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);

    // A receive posted before the data arrives completes when it lands.
    ASSERT_EQ(t.PostReceive(id, 4), 0);
    ASSERT_TRUE(loopback::SendAll(peer, "abcd", 4));
    win::UINT_PTR key = 0;
    win::DWORD n = 0;
    tamsin::OVERLAPPED* ov = nullptr;
    ASSERT_EQ(t.GetCompletionStatus(&key, &n, &ov), 0);
    auto* context = reinterpret_cast<CONNECTION_CONTEXT*>(key);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->socket, id);
    EXPECT_EQ(reinterpret_cast<IO_BLOCK*>(ov), context->receiveBlock);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(context->receiveBlock->data, 4), "abcd");
    EXPECT_EQ(context->receiveBlock->op, IO_OP_RECEIVE);
    EXPECT_EQ(context->receiveBlock->posted, 1u);

    // A receive into the caller's buffer continues behind the bytes already there.
    char buffer[16] = "xy";
    context->receiveBlock->received = 2;
    ASSERT_TRUE(loopback::SendAll(peer, "zw", 2));
    ASSERT_EQ(t.WSAReceiveData(id, buffer, 2), 0);
    ASSERT_EQ(t.GetCompletionStatus(&key, &n, &ov), 0);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(std::string(buffer, 4), "xyzw");
    EXPECT_EQ(context->receiveBlock->userBuffer, buffer);

    // A send completes as a send of the connection; its buffer is free at once.
    {
        std::string message = "hello recorder";
        ASSERT_EQ(t.WSASendData(id, message.data(), static_cast<int>(message.size())), 0);
        message.assign(message.size(), '#');
    }
    ASSERT_EQ(t.GetCompletionStatus(&key, &n, &ov), 0);
    EXPECT_EQ(key, reinterpret_cast<win::UINT_PTR>(context));
    EXPECT_EQ(reinterpret_cast<IO_BLOCK*>(ov), context->sendBlock);
    EXPECT_EQ(reinterpret_cast<IO_BLOCK*>(ov)->op, IO_OP_SEND);
    EXPECT_EQ(n, 14u);
    char got[14];
    ASSERT_TRUE(loopback::ReadAll(peer, got, sizeof got));
    EXPECT_EQ(std::string(got, 14), "hello recorder");

    // The peer's orderly end is a successful completion of 0 bytes.
    ASSERT_EQ(t.PostReceive(id, 4), 0);
    close(peer);
    ASSERT_EQ(t.GetCompletionStatus(&key, &n, &ov), 0);
    EXPECT_EQ(key, reinterpret_cast<win::UINT_PTR>(context));
    EXPECT_EQ(n, 0u);
}

// Messages that reach the socket together, then the peer's end: each length
// word and body completes as asked, in order, and the end comes last.
TEST(Tamsin, MessagesThatArriveTogetherCompleteInOrderBeforeThePeersEnd) {
    loopback::Listener listener;
    CTamsin t;
    const win::UINT id = t.ConnectEx("127.0.0.1", listener.Port(), 5);
    ASSERT_NE(id, 0u);
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    const std::vector<std::string> bodies = {"one", std::string(5000, 'b'), Pattern(40000, 3), "z"};
    std::vector<char> all;
    for (const std::string& body : bodies) {
        const std::vector<char> frame = loopback::Frame(body);
        all.insert(all.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(loopback::SendAll(peer, all.data(), all.size()));
    close(peer);

    win::UINT_PTR key = 0;
    win::DWORD n = 0;
    tamsin::OVERLAPPED* ov = nullptr;
    std::vector<char> buffer(65536);
    for (const std::string& body : bodies) {
        ASSERT_EQ(t.PostReceive(id, 4), 0);
        ASSERT_EQ(t.GetCompletionStatus(&key, &n, &ov), 0);
        ASSERT_EQ(n, 4u);
        auto* block = reinterpret_cast<CONNECTION_CONTEXT*>(key)->receiveBlock;
        ASSERT_EQ(win::LoadLE32(block->data), body.size());
        block->received = 0;
        while (block->received < body.size()) {
            ASSERT_EQ(t.WSAReceiveData(id, buffer.data(), static_cast<int>(body.size() - block->received)), 0);
            ASSERT_EQ(t.GetCompletionStatus(&key, &n, &ov), 0);
            ASSERT_GT(n, 0u);
            block->received += n;
        }
        EXPECT_TRUE(std::string(buffer.data(), body.size()) == body);
    }
    ASSERT_EQ(t.PostReceive(id, 4), 0);
    ASSERT_EQ(t.GetCompletionStatus(&key, &n, &ov), 0);
    EXPECT_EQ(n, 0u);
}

TEST(Tamsin, PostedPacketsComeBackAsPosted) {
    CTamsin t;
    IO_BLOCK block{};
    const struct {
        win::UINT_PTR key;
        win::DWORD bytes;
        tamsin::OVERLAPPED* ov;
    } cases[] = {{0, 0, nullptr}, {0x12345678u, 77, &block.overlapped}, {~win::UINT_PTR{0}, 0xFFFFFFFFu, nullptr}};
    for (const auto& c : cases) ASSERT_EQ(t.PostCompletionStatus(c.key, c.bytes, c.ov), 0);
    for (const auto& c : cases) {
        win::UINT_PTR key = 1;
        win::DWORD n = 1;
        tamsin::OVERLAPPED* ov = nullptr;
        ASSERT_EQ(t.GetCompletionStatus(&key, &n, &ov), 0);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(n, c.bytes);
        EXPECT_EQ(ov, c.ov);
    }
    EXPECT_EQ(t.GetCompletionStatus(nullptr, nullptr, nullptr), 1);
}

TEST(Tamsin, PeerResetFailsTheWaitingReceive) {
    loopback::Listener listener;
    CTamsin t;
    const win::UINT id = t.ConnectEx("127.0.0.1", listener.Port(), 5);
    ASSERT_NE(id, 0u);
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_EQ(t.PostReceive(id, 4), 0);
    loopback::Reset(peer);

    win::UINT_PTR key = 0;
    win::DWORD n = 1;
    tamsin::OVERLAPPED* ov = nullptr;
    EXPECT_EQ(t.GetCompletionStatus(&key, &n, &ov), 1);
    EXPECT_EQ(win::GetLastError(), 10054u);
    auto* context = reinterpret_cast<CONNECTION_CONTEXT*>(key);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->socket, id);
    EXPECT_EQ(reinterpret_cast<IO_BLOCK*>(ov), context->receiveBlock);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(ErrorText(t, id), "The virtual circuit was reset by the remote side");
    // A further receive on the reset connection fails at once or ends with 0 bytes.
    if (t.PostReceive(id, 4) == 0) {
        EXPECT_EQ(t.GetCompletionStatus(&key, &n, &ov), 0);
        EXPECT_EQ(n, 0u);
    }
    EXPECT_EQ(t.CloseConnection(id), 0);
    EXPECT_EQ(t.IsValidConnection(id), 1);
}

TEST(Tamsin, UnknownClosedAndBadArgumentsFailCleanly) {
    loopback::Listener listener;
    CTamsin t;
    const win::UINT id = t.ConnectEx("127.0.0.1", listener.Port(), 5);
    ASSERT_NE(id, 0u);
    char buffer[8];
    const win::UINT unknown = id + 1000;
    EXPECT_EQ(t.WSASendData(unknown, "x", 1), 1);
    EXPECT_EQ(t.PostReceive(unknown, 4), 1);
    EXPECT_EQ(t.WSAReceiveData(unknown, buffer, 4), 1);
    EXPECT_EQ(t.IsValidConnection(unknown), 1);
    EXPECT_EQ(t.IsValidConnection(0), 1);
    EXPECT_EQ(t.CloseConnection(unknown), 0);
    EXPECT_EQ(t.IsValidConnection(id), 0);  // an unknown id changes nothing

    const struct {
        int result;
        const char* what;
    } bad[] = {
        {t.PostReceive(id, 0), "receive of 0"},
        {t.PostReceive(id, 1025), "receive above the data area"},
        {t.WSAReceiveData(id, nullptr, 4), "null buffer"},
        {t.WSAReceiveData(id, buffer, 0), "receive of 0 into a buffer"},
        {t.WSASendData(id, nullptr, 4), "null data"},
        {t.WSASendData(id, "x", -1), "negative length"},
    };
    for (const auto& b : bad) EXPECT_EQ(b.result, 1) << b.what;
    EXPECT_EQ(t.GetSocketError(id, nullptr), 1);

    // Only one receive is outstanding per connection.
    ASSERT_EQ(t.PostReceive(id, 4), 0);
    EXPECT_EQ(t.PostReceive(id, 4), 1);
    EXPECT_EQ(ErrorText(t, id), "A blocking Windows Sockets operation is in progress");

    EXPECT_EQ(t.CloseConnection(id), 0);
    EXPECT_EQ(t.IsValidConnection(id), 1);
    EXPECT_EQ(t.WSASendData(id, "x", 1), 1);
    EXPECT_EQ(t.PostReceive(id, 4), 1);
}

TEST(Tamsin, ClosingDropsTheConnectionsWaitingCompletions) {
    loopback::Listener listener;
    CTamsin t;
    const win::UINT first = t.ConnectEx("127.0.0.1", listener.Port(), 5);
    ASSERT_NE(first, 0u);
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(loopback::SendAll(peer, "abcd", 4));
    char probe;
    // Wait (bounded) until the data is there, so the receive completes at once and waits in the queue.
    pollfd p{static_cast<int>(first), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    ASSERT_EQ(recv(static_cast<int>(first), &probe, 1, MSG_PEEK), 1);
    ASSERT_EQ(t.PostReceive(first, 4), 0);
    ASSERT_EQ(t.CloseConnection(first), 0);

    // The next connection takes the same pooled blocks; nothing of the old one may reach it.
    const win::UINT second = t.ConnectEx("127.0.0.1", listener.Port(), 5);
    ASSERT_NE(second, 0u);
    IO_BLOCK marker{};
    ASSERT_EQ(t.PostCompletionStatus(0, 99, &marker.overlapped), 0);
    win::UINT_PTR key = 1;
    win::DWORD n = 0;
    tamsin::OVERLAPPED* ov = nullptr;
    ASSERT_EQ(t.GetCompletionStatus(&key, &n, &ov), 0);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(n, 99u);
    EXPECT_EQ(ov, &marker.overlapped);
    close(peer);
}

TEST(Tamsin, ThreeHundredConnectionsAtMost) {
    loopback::RaiseDescriptorLimit();
    loopback::Listener listener(512);
    CTamsin t;
    std::vector<win::UINT> ids;
    for (int i = 0; i < 300; ++i) {
        const win::UINT id = t.ConnectEx("127.0.0.1", listener.Port(), 5);
        ASSERT_NE(id, 0u) << "connection " << i + 1 << ": " << ErrorText(t, 0);
        ids.push_back(id);
    }
    EXPECT_EQ(t.ConnectEx("127.0.0.1", listener.Port(), 5), 0u);
    EXPECT_EQ(ErrorText(t, 0), "No buffer space is available. The socket cannot be connected");

    EXPECT_EQ(t.CloseConnection(ids[150]), 0);
    EXPECT_EQ(t.IsValidConnection(ids[150]), 1);
    const win::UINT again = t.ConnectEx("127.0.0.1", listener.Port(), 5);
    EXPECT_NE(again, 0u);
    EXPECT_EQ(t.IsValidConnection(again), 0);

    EXPECT_EQ(t.CloseAllConnection(), 0);
    for (win::UINT id : {ids[0], ids[299], again}) EXPECT_EQ(t.IsValidConnection(id), 1);
    EXPECT_NE(t.ConnectEx("127.0.0.1", listener.Port(), 5), 0u);
}

TEST(Tamsin, WorkersReassembleMessagesInPiecesOnManyConnections) {
    loopback::Listener listener(64);
    CTamsin t;
    constexpr int kConnections = 6;
    std::vector<win::UINT> ids;
    std::vector<int> peers;
    for (int i = 0; i < kConnections; ++i) {
        ids.push_back(t.ConnectEx("127.0.0.1", listener.Port(), 5));
        ASSERT_NE(ids.back(), 0u);
        peers.push_back(listener.Accept());
        ASSERT_GE(peers.back(), 0);
    }
    Receivers receivers(t, 4);
    for (win::UINT id : ids) ASSERT_EQ(t.PostReceive(id, 4), 0);

    // Message sizes and the pieces they are written in (0 = the rest at once).
    const std::vector<size_t> sizes = {1, 3, 4, 100, 1024, 65536, 300000};
    const std::vector<size_t> pieces = {1, 2, 3, 0};
    std::vector<std::thread> senders;
    for (int c = 0; c < kConnections; ++c) {
        senders.emplace_back([&, c] {
            for (size_t m = 0; m < sizes.size(); ++m) {
                const std::vector<char> frame = loopback::Frame(Pattern(sizes[m], c * 10 + static_cast<int>(m)));
                size_t at = 0;
                for (size_t p : pieces) {
                    const size_t len = p == 0 ? frame.size() - at : std::min(p, frame.size() - at);
                    ASSERT_TRUE(loopback::SendAll(peers[c], frame.data() + at, len));
                    at += len;
                    std::this_thread::yield();
                }
            }
        });
    }
    for (auto& s : senders) s.join();
    ASSERT_TRUE(receivers.WaitFor(kConnections * static_cast<int>(sizes.size())));
    receivers.Stop();
    EXPECT_EQ(receivers.Failures(), 0);
    for (int c = 0; c < kConnections; ++c) {
        const auto got = receivers.Messages(ids[c]);
        ASSERT_EQ(got.size(), sizes.size());
        for (size_t m = 0; m < sizes.size(); ++m)
            EXPECT_TRUE(got[m] == Pattern(sizes[m], c * 10 + static_cast<int>(m)))
                << "connection " << c << " message " << m;
    }
    for (int p : peers) close(p);
}

TEST(Tamsin, SendsFromFourThreadsArriveWholeAndInOrder) {
    // Small system buffers, so that sends queue behind each other.
    const int small = 4096;
    loopback::Listener listener(16, small);
    CTamsin t;
    const win::UINT id = t.ConnectEx("127.0.0.1", listener.Port(), 5);
    ASSERT_NE(id, 0u);
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    setsockopt(static_cast<int>(id), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    constexpr int kThreads = 4;
    constexpr int kMessages = 200;
    // Message: u32 length, u8 thread, u32 number, then a pattern of both.
    auto build = [](int thread, int number) {
        const size_t body = 1 + 4 + static_cast<size_t>((number * 977 + thread * 311) % 20000);
        std::string rest(body, '\0');
        rest[0] = static_cast<char>(thread);
        std::memcpy(&rest[1], &number, 4);
        for (size_t i = 5; i < body; ++i) rest[i] = static_cast<char>(thread * 31 + number + static_cast<int>(i));
        return loopback::Frame(rest);
    };
    std::atomic<int> refused{0};
    std::vector<std::thread> senders;
    for (int th = 0; th < kThreads; ++th) {
        senders.emplace_back([&, th] {
            for (int m = 0; m < kMessages; ++m) {
                const std::vector<char> frame = build(th, m);
                bool sent = false;
                for (int attempt = 0; attempt < 20000 && !sent; ++attempt) {
                    if (t.WSASendData(id, frame.data(), static_cast<int>(frame.size())) == 0) {
                        sent = true;
                    } else if (win::GetLastError() == 10055) {
                        std::this_thread::sleep_for(std::chrono::microseconds(200));  // queue full: try again
                    } else {
                        break;
                    }
                }
                if (!sent) {
                    ++refused;
                    return;
                }
            }
        });
    }
    int next[kThreads] = {};
    bool whole = true;
    for (int total = 0; total < kThreads * kMessages && whole; ++total) {
        char head[4];
        if (!loopback::ReadAll(peer, head, 4)) {
            whole = false;
            break;
        }
        const uint32_t len = win::LoadLE32(head);
        std::string rest(len, '\0');
        if (len < 5 || len > 20005 || !loopback::ReadAll(peer, rest.data(), len)) {
            whole = false;
            break;
        }
        const int th = rest[0];
        int number = 0;
        std::memcpy(&number, &rest[1], 4);
        ASSERT_TRUE(th >= 0 && th < kThreads) << "message " << total;
        ASSERT_EQ(number, next[th]) << "thread " << th;
        const std::vector<char> expected = build(th, number);
        ASSERT_TRUE(std::equal(expected.begin() + 4, expected.end(), rest.begin()))
            << "thread " << th << " #" << number;
        ++next[th];
    }
    for (auto& s : senders) s.join();
    EXPECT_TRUE(whole);
    EXPECT_EQ(refused, 0);
    for (int th = 0; th < kThreads; ++th) EXPECT_EQ(next[th], kMessages);
    close(peer);
}

TEST(Tamsin, CloseEndsTheManagerAndReleasesWaitingThreads) {
    loopback::Listener listener;
    CTamsin t;
    const win::UINT id = t.ConnectEx("127.0.0.1", listener.Port(), 5);
    ASSERT_NE(id, 0u);
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        win::UINT_PTR key;
        win::DWORD n;
        tamsin::OVERLAPPED* ov;
        result = t.GetCompletionStatus(&key, &n, &ov);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(t.Close(), 0);
    waiter.join();
    EXPECT_EQ(result, 1);

    char text[255];
    EXPECT_EQ(t.ConnectEx("127.0.0.1", listener.Port(), 5), 0u);
    EXPECT_EQ(t.IsValidConnection(id), 1);
    EXPECT_EQ(t.WSASendData(id, "x", 1), 1);
    EXPECT_EQ(t.PostReceive(id, 4), 1);
    EXPECT_EQ(t.PostCompletionStatus(0, 0, nullptr), 1);
    EXPECT_EQ(t.GetSocketError(id, text), 1);
    EXPECT_EQ(t.CloseConnection(id), 0);
    EXPECT_EQ(t.Close(), 0);

    // A new object starts a new manager.
    CTamsin fresh;
    EXPECT_NE(fresh.ConnectEx("127.0.0.1", listener.Port(), 5), 0u);
}
