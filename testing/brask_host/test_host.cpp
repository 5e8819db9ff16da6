#include "testing/brask_host/test_host.h"

#include "bclib/os_socket.h"
#include "platform/win/byte_order.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>

namespace brask_testing {
namespace {

using namespace brask;

std::string FirstLine(const char* text, std::string* rest) {
    const char* nl = std::strchr(text, '\n');
    if (!nl) {
        rest->clear();
        return text;
    }
    *rest = nl + 1;
    return std::string(text, nl);
}

std::string Param(const std::string& rest, const std::string& key) {
    const std::string k = key + "=";
    size_t pos = 0;
    while (pos < rest.size()) {
        size_t end = rest.find('\n', pos);
        if (end == std::string::npos) end = rest.size();
        if (rest.compare(pos, k.size(), k) == 0) return rest.substr(pos + k.size(), end - pos - k.size());
        pos = end + 1;
    }
    return {};
}

}  // namespace

std::vector<uint8_t> VideoHeader(uint8_t channel, uint8_t kind, int16_t id, int16_t ref, uint32_t length,
                                 uint32_t stamp) {
    std::vector<uint8_t> h(21, 0);
    h[0] = kFrameTypeVideo;
    h[1] = channel;
    h[2] = kind;
    win::StoreLE32(&h[3], stamp);
    win::StoreLE32(&h[7], length);
    win::StoreLE16(&h[11], static_cast<uint16_t>(id));
    win::StoreLE16(&h[13], static_cast<uint16_t>(ref));
    return h;
}

std::vector<uint8_t> AudioHeader(uint8_t channel, uint16_t seq, uint32_t length, uint32_t stamp) {
    std::vector<uint8_t> h(17, 0);
    h[0] = kFrameTypeAudio;
    h[1] = channel;
    h[2] = 0xFF;
    win::StoreLE32(&h[3], stamp);
    win::StoreLE32(&h[7], length);
    win::StoreLE16(&h[11], seq);
    return h;
}

int ScriptProtocol::LoginRequest(STREAM_SESSION& s, char* text, int) {
    std::string rest;
    const std::string cmd = FirstLine(text, &rest);
    if (cmd == "hold") {
        s.server->SetState(s, SESSION_STATE_LOGGED_IN);
        return os_reply_literal(s.sock, "errcode=0") > 0 ? 0 : -1;
    }
    if (cmd != "attach") return -1;
    s.key = std::strtoll(Param(rest, "key").c_str(), nullptr, 10);
    s.request.subsession = static_cast<uint32_t>(s.key);
    if (os_reply_literal(s.sock, "errcode=0") < 0) return -1;
    s.server->SetState(s, SESSION_STATE_ATTACHED);
    return 0;
}

int ScriptProtocol::Command(STREAM_SESSION& s, char* text, int) {
    std::string rest;
    const std::string cmd = FirstLine(text, &rest);
    STREAM_SERVER& srv = *s.server;
    const int st = s.state.load();
    if (cmd == "stream") {
        std::vector<STREAM_CHLIST_ENTRY> entries;
        const std::string ch = Param(rest, "ch");
        for (size_t pos = 0; pos < ch.size();) {
            size_t end = ch.find(',', pos);
            if (end == std::string::npos) end = ch.size();
            const char k = ch[pos];
            const int16_t kind = k == 'V' ? 0 : k == 'A' ? 1 : k == 'T' ? 2 : -1;
            entries.push_back({kind, static_cast<uint16_t>(std::atoi(ch.c_str() + pos + 1))});
            pos = end + 1;
        }
        const STREAM_CHLIST list{static_cast<int>(entries.size()), entries.data()};
        srv.Subscribe(s, list);
        if (os_reply_literal(s.sock, "errcode=0") < 0) return -1;
        srv.SetState(s, SESSION_STATE_REALTIME);
    } else if (cmd == "pause" && (st == SESSION_STATE_REALTIME || st == SESSION_STATE_PLAYBACK)) {
        s.savedState = st;
        srv.SetState(s, SESSION_STATE_PAUSED);
    } else if (cmd == "resume" && st == SESSION_STATE_PAUSED && s.savedState) {
        srv.SetState(s, s.savedState);
    } else if (cmd == "stop") {
        s.request.type = REQUEST_STREAMING_STOP;
        s.request.params = nullptr;
        s.callback(&s.request);
        srv.Unsubscribe(s);
        srv.SetState(s, SESSION_STATE_ATTACHED);
    } else if (cmd == "status") {
        const int r = srv.StatusStart(s);
        if (os_reply_text(s.sock, "errcode=%d", r == 0 ? 0 : 1) < 0) return -1;
        if (r == 0) srv.SetState(s, SESSION_STATE_STATUS);
    } else if (cmd == "unstatus") {
        srv.StatusStop(s);
        srv.SetState(s, SESSION_STATE_ATTACHED);
    } else if (cmd == "teardown") {
        srv.Teardown(s);
    } else if (cmd == "ping") {
        return os_reply_literal(s.sock, "pong") > 0 ? 0 : -1;
    }
    return 0;
}

TestHost::TestHost(int channels, int timeoutSeconds, int maxSessions)
    : m_channels(channels), m_timeout(timeoutSeconds), m_maxSessions(maxSessions) {}

TestHost::~TestHost() { Stop(); }

bool TestHost::Start() {
    STREAM_SERVER_OPTIONS o;
    o.bindAddr = INADDR_LOOPBACK;
    o.maxSessions = m_maxSessions;
    return m_server.Start(0, m_timeout, m_channels, &TestHost::Callback, this, &m_protocol, o) == 1;
}

void TestHost::Stop() { m_server.Stop(); }

int TestHost::Callback(STREAM_REQUEST* r) {
    auto* host = static_cast<TestHost*>(r->user);
    CallbackCall c{r->type, 0, 0, r->subsession};
    if (r->type == REQUEST_SUBSESSION_TEARDOWN && r->params) {
        const auto* p = static_cast<const STREAM_TEARDOWN_PARAMS*>(r->params);
        c.session = p->session;
        c.key = p->key;
    }
    {
        std::lock_guard<std::mutex> g(host->m_lock);
        host->m_calls.push_back(c);
    }
    host->m_cv.notify_all();
    return 0;
}

std::vector<CallbackCall> TestHost::Calls() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_calls;
}

bool TestHost::WaitCalls(int type, size_t n, int timeoutMs) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_cv.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] {
        size_t k = 0;
        for (const auto& c : m_calls) k += c.type == type;
        return k >= n;
    });
}

bool TestHost::WaitSessions(int n, int timeoutMs) {
    const int64_t deadline = os_now_ms() + timeoutMs;
    while (m_server.SessionCount() != n) {
        if (os_now_ms() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool TestHost::WaitStreaming(int n, uint8_t channel, int timeoutMs) {
    const int64_t deadline = os_now_ms() + timeoutMs;
    const std::vector<uint8_t> probe = VideoHeader(channel, 255, 0, 0, 0);
    // A session in the streaming state takes an independent frame; the probe
    // frames reach the clients, which skip them.
    while (m_server.Distribute(probe.data(), static_cast<int>(probe.size()), nullptr, 0) < n) {
        if (os_now_ms() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int TestHost::FeedVideo(uint8_t channel, uint8_t kind, int16_t id, int16_t ref, const std::vector<uint8_t>& payload) {
    const auto h = VideoHeader(channel, kind, id, ref, static_cast<uint32_t>(payload.size()));
    return m_server.Distribute(h.data(), static_cast<int>(h.size()), payload.data(), static_cast<int>(payload.size()));
}

int TestHost::FeedAudio(uint8_t channel, uint16_t seq, const std::vector<uint8_t>& payload) {
    const auto h = AudioHeader(channel, seq, static_cast<uint32_t>(payload.size()));
    return m_server.Distribute(h.data(), static_cast<int>(h.size()), payload.data(), static_cast<int>(payload.size()));
}

FrameFeeder::FrameFeeder(TestHost& host, uint8_t channel, size_t frameBytes, int fps, int gop)
    : m_host(host), m_channel(channel), m_bytes(frameBytes), m_fps(fps), m_gop(gop), m_thread([this] { Run(); }) {}

FrameFeeder::~FrameFeeder() { Stop(); }

void FrameFeeder::Stop() {
    m_run.store(false);
    if (m_thread.joinable()) m_thread.join();
}

void FrameFeeder::Run() {
    std::vector<uint8_t> payload(m_bytes);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
    const auto period = std::chrono::microseconds(1000000 / (m_fps > 0 ? m_fps : 1));
    auto next = std::chrono::steady_clock::now();
    int16_t id = 0;
    while (m_run.load()) {
        const bool key = id % m_gop == 0;
        m_host.FeedVideo(m_channel, key ? 0 : 1, id, static_cast<int16_t>(id - 1), payload);
        m_fed.fetch_add(1);
        id = static_cast<int16_t>((id + 1) % 30000);
        next += period;
        std::this_thread::sleep_until(next);
    }
}

}  // namespace brask_testing
