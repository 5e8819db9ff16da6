#pragma once
// A host for server tests: records every server callback call, feeds frames
// and speaks a small scripted session protocol:
//   log-in phase: "attach\nkey=<decimal>" attaches ("errcode=0"), "hold"
//   stays logging in ("errcode=0"), anything else ends the connection;
//   attached: "stream\nch=V0,A1,T2" subscribes ("errcode=0", then frames),
//   "pause", "resume", "stop", "status" ("errcode=0", then texts),
//   "unstatus", "teardown", "ping" ("pong"); others are ignored.
#include "nssvr/stream_server.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brask_testing {

struct CallbackCall {
    int type;
    uint32_t session;
    int64_t key;
    uint32_t subsession;
};

// 21-byte video and 17-byte audio headers as the host interface builds them.
std::vector<uint8_t> VideoHeader(uint8_t channel, uint8_t kind, int16_t id, int16_t ref, uint32_t length,
                                 uint32_t stamp = 0);
std::vector<uint8_t> AudioHeader(uint8_t channel, uint16_t seq, uint32_t length, uint32_t stamp = 0);

class ScriptProtocol final : public brask::SessionProtocol {
public:
    int LoginRequest(brask::STREAM_SESSION& s, char* text, int length) override;
    int Command(brask::STREAM_SESSION& s, char* text, int length) override;
};

class TestHost {
public:
    explicit TestHost(int channels = 4, int timeoutSeconds = 2, int maxSessions = brask::kDefaultMaxSessions);
    ~TestHost();

    bool Start();
    void Stop();
    uint16_t Port() const { return m_server.Port(); }
    brask::STREAM_SERVER& Server() { return m_server; }

    std::vector<CallbackCall> Calls();
    // Waits until at least n calls of the type were recorded.
    bool WaitCalls(int type, size_t n, int timeoutMs = 3000);
    // Waits until the server tracks exactly n sessions.
    bool WaitSessions(int n, int timeoutMs = 3000);
    // Waits until n sessions take a probe frame on channel (video kind 255).
    bool WaitStreaming(int n, uint8_t channel = 0, int timeoutMs = 3000);

    int FeedVideo(uint8_t channel, uint8_t kind, int16_t id, int16_t ref, const std::vector<uint8_t>& payload);
    int FeedAudio(uint8_t channel, uint16_t seq, const std::vector<uint8_t>& payload);

    static int Callback(brask::STREAM_REQUEST* r);

private:
    int m_channels;
    int m_timeout;
    int m_maxSessions;
    ScriptProtocol m_protocol;
    brask::STREAM_SERVER m_server;
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<CallbackCall> m_calls;
};

// Feeds key frames and predicted frames of one channel at a steady rate from a
// thread of its own until stopped.
class FrameFeeder {
public:
    FrameFeeder(TestHost& host, uint8_t channel, size_t frameBytes, int fps, int gop = 25);
    ~FrameFeeder();
    void Stop();
    uint64_t Fed() const { return m_fed.load(); }

private:
    void Run();
    TestHost& m_host;
    uint8_t m_channel;
    size_t m_bytes;
    int m_fps;
    int m_gop;
    std::atomic<bool> m_run{true};
    std::atomic<uint64_t> m_fed{0};
    std::thread m_thread;
};

}  // namespace brask_testing
