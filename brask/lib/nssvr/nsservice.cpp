// The session thread: greeting, log-in phase, command loop, teardown.
#include "nssvr/stream_server.h"

#include "bclib/os_socket.h"
#include "bclib/trace.h"

#include <cstdio>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brask {
namespace {

constexpr int kIdleWaitMs = 100;
// A connection that has not attached after this many time-outs is closed.
constexpr int kLoginPhaseTimeouts = 2;

}  // namespace

void STREAM_SESSION::PeerText(char* out, size_t size) const {
    // The address is in host byte order, so 0x7F000001 gives 127.0.0.1. The longest result needs
    // 16 bytes with its terminator.
    std::snprintf(out, size, "%u.%u.%u.%u", (peerAddr >> 24) & 0xFF, (peerAddr >> 16) & 0xFF, (peerAddr >> 8) & 0xFF,
                  peerAddr & 0xFF);
}

int SessionProtocol::RunState(STREAM_SESSION& s) { return s.server->WaitSession(s, kIdleWaitMs); }

void STREAM_SERVER::SetState(STREAM_SESSION& s, int state) {
    {
        // Distribute reads the state under the same lock, so a change waits until the frame at
        // hand is queued or skipped for this session.
        std::lock_guard<std::mutex> g(s.lock);
        s.state.store(state);
    }
    // An attached session can be closed by its key from now on.
    if (state == SESSION_STATE_ATTACHED) AddAttached(s);
}

// Waits for client data or a wake-up, up to ms. Callers take a positive result as a request to
// read, 0 as nothing to do and a negative one as the end of the connection. A failed poll, as
// after a signal, counts as 0 and the caller's loop comes round again.
int STREAM_SERVER::WaitSession(STREAM_SESSION& s, int ms) {
    pollfd p[2] = {{s.sock, POLLIN, 0}, {s.wakeFd, POLLIN, 0}};
    const int r = poll(p, 2, ms);
    if (r < 0) return 0;
    if (p[1].revents & POLLIN) {
        // Reading resets the event's counter; otherwise the next poll would return at once.
        uint64_t v;
        [[maybe_unused]] ssize_t n = read(s.wakeFd, &v, sizeof v);
    }
    if (p[0].revents) return os_probe_readable(s.sock, 0);
    return 0;
}

// Gives the length of the request, 0 for one that timed out or was too long, and -1 when the
// session must end.
int STREAM_SERVER::ReadRequest(STREAM_SESSION& s, char* buf, int size) {
    if (size <= 0) return -1;
    const int cap = size > kRequestMaxChars + 1 ? kRequestMaxChars + 1 : size;
    const int n = os_read_text_message(s.sock, buf, static_cast<size_t>(cap), s.timeout * 1000, &m_running);
    if (n >= 0) return n;
    if (n == TEXT_TIMEOUT || n == TEXT_TOO_LONG) return 0;
    return -1;
}

void STREAM_SERVER::SessionMain(STREAM_SESSION* s) {
    STREAM_SERVER* srv = s->server;
    char greeting[32];
    std::snprintf(greeting, sizeof greeting, "%s %u.%u", kGreetingWord, kVersionMajor, kVersionMinor);
    if (os_reply_literal(s->sock, greeting) > 0 && srv->LoginPhase(*s)) {
        srv->AddAttached(*s);
        srv->CommandLoop(*s);
        // The protocol may already have torn the session down during the loop; the state check
        // below keeps the host from being told twice.
        if (srv->m_protocol) srv->m_protocol->CommandLoopEnded(*s);
        if (s->state.load() != SESSION_STATE_TEARDOWN) srv->Teardown(*s);
    }
    if (srv->m_protocol) srv->m_protocol->SessionEnded(*s);
    // This must come last: once EndSession sets the finished flag, the listener may free the
    // session.
    srv->EndSession(*s);
}

bool STREAM_SERVER::LoginPhase(STREAM_SESSION& s) {
    char req[kRequestMaxChars + 1];
    // With a time-out of 10 seconds this is 20 seconds from now. The 64-bit factor keeps the
    // product from overflowing int.
    const int64_t deadline = os_now_ms() + int64_t{kLoginPhaseTimeouts} * s.timeout * 1000;
    for (;;) {
        const int st = s.state.load();
        // Any state past log-in ends the phase, but only an attached session goes on to the
        // command loop.
        if (st != SESSION_STATE_NEW && st != SESSION_STATE_LOGGED_IN) return st == SESSION_STATE_ATTACHED;
        if (!m_running.load() || os_now_ms() >= deadline) return false;
        const int n = ReadRequest(s, req, sizeof req);
        if (n <= 0) return false;  // nothing in time, over-long, or failed
        if (s.overLimit) {
            // Over the session limit: the request is refused, then the
            // connection closes.
            char peer[32];
            s.PeerText(peer, sizeof peer);
            brask_trace("host:%s, refused: session limit reached\n", peer);
            os_reply_text(s.sock, "errcode=1");
            return false;
        }
        if (!m_protocol || m_protocol->LoginRequest(s, req, n) < 0) return false;
    }
}

void STREAM_SERVER::CommandLoop(STREAM_SESSION& s) {
    char req[kRequestMaxChars + 1];
    while (m_running.load()) {
        const int st = s.state.load();
        int r;
        if (st == SESSION_STATE_TEARDOWN) break;
        // FrameSender stays in its own loop while frames flow and returns when a request waits,
        // the state changes or the server stops.
        if (st == SESSION_STATE_REALTIME || st == SESSION_STATE_PLAYBACK) r = FrameSender(s);
        else if (st == SESSION_STATE_STATUS) r = StatusSender(s);
        else if (st == SESSION_STATE_UPSTREAM && m_protocol) r = m_protocol->RunState(s);
        else r = WaitSession(s, kIdleWaitMs);
        if (r < 0) break;
        if (r == 0) continue;
        const int n = ReadRequest(s, req, sizeof req);
        if (n < 0) break;
        if (n == 0) continue;  // over-long or incomplete: dropped
        if (!m_protocol || m_protocol->Command(s, req, n) < 0) break;
    }
}

void STREAM_SERVER::Teardown(STREAM_SESSION& s) {
    // The parameters live on this stack frame, so the pointer to them is cleared right after the
    // callback. The host is told while the streams still exist, and the state changes last.
    STREAM_TEARDOWN_PARAMS p{s.key, s.id, s.request.subsession};
    s.request.type = REQUEST_SUBSESSION_TEARDOWN;
    s.request.params = &p;
    if (s.callback) s.callback(&s.request);
    s.request.params = nullptr;
    Unsubscribe(s);
    StatusStop(s);
    SetState(s, SESSION_STATE_TEARDOWN);
}

void STREAM_SERVER::EndSession(STREAM_SESSION& s) {
    // The session leaves the lists before its socket closes, so neither CloseByKey nor Distribute
    // can reach it afterwards. Unsubscribe and StatusStop run again here because a session that
    // failed to log in never went through Teardown.
    RemoveAttached(s);
    Unsubscribe(s);
    StatusStop(s);
    {
        std::lock_guard<std::mutex> g(s.sockLock);
        if (s.sock >= 0) close(s.sock);
        s.sock = -1;
    }
    FLEXBUF_free(&s.work);
    s.finished.store(true);
}

}  // namespace brask
