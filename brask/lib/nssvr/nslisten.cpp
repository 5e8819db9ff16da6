// Server start and stop, the listener thread, session records and lists.
#include "nssvr/stream_server.h"

#include "bclib/os_socket.h"
#include "bclib/trace.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace brask {
namespace {

constexpr int kListenBacklog = 5;
// Bounds how long the listener takes to notice a stop and to reap finished sessions when nobody
// connects.
constexpr int kListenerWakeMs = 100;
constexpr int kStopPollMs = 10;
// How long stop lets sessions end on their own (a frame in flight has the
// send time-out) before it shuts their sockets down, which also ends a
// blocking send to a client that takes nothing.
constexpr int kStopGraceMs = kSendTimeoutMs + 500;

// True when the send time-out is in place, which bounds every wait of a
// blocking send (a time-out of 0 would mean none).
bool SetSessionOptions(int s, int timeout) {
    // A failing option is ignored and the rest are skipped.
    const linger lg{1, 0};
    const int on = 1;
    timeval tv{timeout, 0};
    const int sndbuf = 26624, rcvbuf = 8192;
    const bool sendWaitBounded = timeout > 0;
    // Linger on with a time of 0 makes close() reset the connection and drop unsent bytes instead
    // of sending them in the background.
    if (setsockopt(s, SOL_SOCKET, SO_LINGER, &lg, sizeof lg) != 0) return false;
    if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return false;
    // From here on the result depends on the send time-out alone: a failure of this call gives
    // false, a later failure does not. SendFrame uses blocking sends only when the result was
    // true.
    if (setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) return false;
    if (setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return sendWaitBounded;
    if (setsockopt(s, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf) != 0) return sendWaitBounded;
    if (setsockopt(s, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf) != 0) return sendWaitBounded;
    // Frames and replies go out as they are written: with Nagle's rule the
    // tail of a piece would wait for the client's delayed acknowledgement.
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return sendWaitBounded;
}

// Intrusive list helpers over one pair of links.
template <STREAM_SESSION* STREAM_SESSION::*Prev, STREAM_SESSION* STREAM_SESSION::*Next>
void ListAdd(STREAM_SESSION*& head, STREAM_SESSION& s) {
    s.*Prev = nullptr;
    s.*Next = head;
    if (head) head->*Prev = &s;
    head = &s;
}

// The session must be in the list. One that is not has a null Prev, so it would be taken for the
// head and the list would lose its other entries; the callers check the session's membership flag
// under the list's lock first.
template <STREAM_SESSION* STREAM_SESSION::*Prev, STREAM_SESSION* STREAM_SESSION::*Next>
void ListRemove(STREAM_SESSION*& head, STREAM_SESSION& s) {
    if (s.*Prev) (s.*Prev)->*Next = s.*Next;
    else head = s.*Next;
    if (s.*Next) (s.*Next)->*Prev = s.*Prev;
    s.*Prev = s.*Next = nullptr;
}

}  // namespace

STREAM_SERVER::STREAM_SERVER() = default;

STREAM_SERVER::~STREAM_SERVER() {
    if (m_running.load() || m_listener) Stop();
}

int STREAM_SERVER::Start(int port, int timeout, int channels, SERVER_CALLBACK callback, void* user,
                         SessionProtocol* protocol, const STREAM_SERVER_OPTIONS& options) {
    // A listener that still exists means the server is running, so a second start is refused
    // before any field changes.
    if (!callback || timeout <= 0 || m_listener) return 0;
    if (channels < 0 || options.maxSessions <= 0) return 0;
    m_callback = callback;
    m_user = user;
    m_timeout = timeout > kMaxTimeoutSeconds ? kMaxTimeoutSeconds : timeout;
    m_channels = channels;
    m_protocol = protocol;
    m_options = options;
    m_streaming.head = m_status.head = m_attached.head = nullptr;

    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port & 0xFFFF));
    a.sin_addr.s_addr = htonl(options.bindAddr);
    // Listening starts here rather than in the thread, so that a client may
    // connect as soon as start returns.
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, kListenBacklog) != 0) {
        close(s);
        return 0;
    }
    // With port 0 the kernel picks a free port, so the real one is read back from the socket.
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_listenSock = s;
    // The flag is set before the thread starts, since ListenerMain would otherwise see false and
    // leave its loop at once.
    m_running.store(true);
    m_listener = os_thread_start(&STREAM_SERVER::ListenerMain, this);
    if (!m_listener) {
        close(s);
        m_listenSock = -1;
        m_running.store(false);
        return 0;
    }
    return 1;
}

// Stops in stages: the listener is joined first so that no session is added any more, then the
// sessions are woken, given the grace time, and finally cut off. It must not run on a session
// thread, because Reap(true) joins them all and a thread cannot join itself.
int STREAM_SERVER::Stop() {
    m_running.store(false);
    os_thread_join(m_listener);  // the listener closes the listening socket
    m_listener = nullptr;
    {
        std::lock_guard<std::mutex> g(m_tableLock);
        for (auto& [id, s] : m_table) Wake(*s);
    }
    // Sessions see the flag at their next wait; a frame in flight may take
    // its send time-out. After that every socket is shut down.
    const int64_t deadline = os_now_ms() + kStopGraceMs;
    for (;;) {
        bool allDone = true;
        {
            std::lock_guard<std::mutex> g(m_tableLock);
            for (auto& [id, s] : m_table) allDone = allDone && s->finished.load();
        }
        if (allDone || os_now_ms() >= deadline) break;
        usleep(kStopPollMs * 1000);
    }
    {
        std::lock_guard<std::mutex> g(m_tableLock);
        // Shutting down makes a blocked send or read return, so the joins in Reap do not wait on a
        // silent client.
        for (auto& [id, s] : m_table) ShutdownSocket(*s);
    }
    Reap(true);
    return 1;
}

// Cuts off every attached session with this key and returns how many there were; several may share
// one. The sessions are not freed here: each thread sees its connection end and cleans up.
// EndSession takes a session off this list before it finishes, so the pointers stay valid under
// the list's lock.
int STREAM_SERVER::CloseByKey(int64_t key) {
    int n = 0;
    std::lock_guard<std::mutex> g(m_attached.lock);
    for (STREAM_SESSION* s = m_attached.head; s; s = s->attachedNext) {
        if (s->key != key) continue;
        ShutdownSocket(*s);
        ++n;
    }
    return n;
}

// Counts finished sessions that are not reaped yet, and those being refused, as well as the active
// ones.
int STREAM_SERVER::SessionCount() {
    std::lock_guard<std::mutex> g(m_tableLock);
    return static_cast<int>(m_table.size());
}

void STREAM_SERVER::ListenerMain(void* self) {
    auto* srv = static_cast<STREAM_SERVER*>(self);
    while (srv->m_running.load()) {
        pollfd p{srv->m_listenSock, POLLIN, 0};
        // The flag is read again because a stop may have come during the wait.
        if (poll(&p, 1, kListenerWakeMs) > 0 && srv->m_running.load()) srv->Accept();
        srv->Reap(false);
    }
    close(srv->m_listenSock);
    srv->m_listenSock = -1;
}

void STREAM_SERVER::Accept() {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const int c = accept4(m_listenSock, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (c < 0) {
        BRASK_TRACE_HERE();
        brask_trace("\taccept() failed - INVALID_SOCKET\n");
        return;
    }
    const bool sendWaitBounded = SetSessionOptions(c, m_timeout);

    std::lock_guard<std::mutex> g(m_tableLock);
    int overLimit = 0;
    for (const auto& [id, other] : m_table) overLimit += other->overLimit ? 1 : 0;
    // Sessions kept only to be refused do not use up the limit. With maxSessions 4 and 6 entries,
    // 2 of them over the limit, 6 - 2 = 4 and the newcomer is refused too. It still gets a thread
    // that answers its first request with an error, unless kMaxRefusedSessions such sessions exist
    // already.
    const bool refuse = static_cast<int>(m_table.size()) - overLimit >= m_options.maxSessions;
    if (refuse && overLimit >= kMaxRefusedSessions) {
        BRASK_TRACE_HERE();
        brask_trace("\tsession limit reached\n");
        close(c);
        return;
    }
    auto* s = new (std::nothrow) STREAM_SESSION;
    // The event is non-blocking, so neither the waking thread nor the session's read of it can
    // hang.
    const int wake = s ? eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC) : -1;
    if (!s || wake < 0) {
        delete s;
        BRASK_TRACE_HERE();
        brask_trace("\tsession_create() failed\n");
        close(c);
        return;
    }
    try {
        for (auto& t : s->slots) t.assign(static_cast<size_t>(m_channels), nullptr);
        // One place for each pair of channel and kind. Subscribe takes a pair once at most, so its
        // running index streamCount stays inside.
        s->queues.assign(static_cast<size_t>(m_channels) * STREAM_KIND_COUNT, nullptr);
    } catch (const std::bad_alloc&) {
        close(wake);
        delete s;
        BRASK_TRACE_HERE();
        brask_trace("\tsession_create() failed\n");
        close(c);
        return;
    }
    s->peerAddr = ntohl(peer.sin_addr.s_addr);
    s->peerPort = ntohs(peer.sin_port);
    s->sock = c;
    s->sendWaitBounded = sendWaitBounded;
    s->overLimit = refuse;
    s->server = this;
    s->callback = m_callback;
    s->request.user = m_user;
    s->timeout = m_timeout;
    s->channels = m_channels;
    s->wakeFd = wake;
    FLEXBUF_init(&s->work);
    s->state.store(SESSION_STATE_NEW);
    while (m_nextId == 0 || m_table.count(m_nextId)) ++m_nextId;
    // The loop above passes over 0 and ids still in the table, so a live session shares its id
    // with no other even after the counter wraps.
    s->id = m_nextId++;
    try {
        // The thread starts once the fields it reads are set. If it cannot start, FreeSession
        // closes both the socket and the event, which belong to the session by now.
        s->thread = std::thread(&STREAM_SERVER::SessionMain, s);
    } catch (const std::system_error&) {
        FreeSession(s);
        return;
    }
    m_table.emplace(s->id, s);
}

// Finished sessions leave the table under its lock but are joined and freed outside it, so a slow
// join does not hold up others who need the table. With all set, running sessions are taken as
// well and the join waits for them.
void STREAM_SERVER::Reap(bool all) {
    std::vector<STREAM_SESSION*> done;
    {
        std::lock_guard<std::mutex> g(m_tableLock);
        for (auto it = m_table.begin(); it != m_table.end();) {
            if (all || it->second->finished.load()) {
                done.push_back(it->second);
                it = m_table.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (STREAM_SESSION* s : done) {
        if (s->thread.joinable()) s->thread.join();
        FreeSession(s);
    }
}

void STREAM_SERVER::FreeSession(STREAM_SESSION* s) {
    {
        std::lock_guard<std::mutex> g(s->sockLock);
        // EndSession has normally closed the socket and left -1; this covers a session whose
        // thread never started.
        if (s->sock >= 0) close(s->sock);
        s->sock = -1;
    }
    if (s->wakeFd >= 0) close(s->wakeFd);
    FLEXBUF_free(&s->work);
    delete s;
}

void STREAM_SERVER::ShutdownSocket(STREAM_SESSION& s) {
    std::lock_guard<std::mutex> g(s.sockLock);
    // Only shut down, not closed: the session thread may be polling this descriptor, and a closed
    // number could be reused for another connection. The lock keeps the close in EndSession from
    // coming between the test and the call.
    if (s.sock >= 0) shutdown(s.sock, SHUT_RDWR);
}

void STREAM_SERVER::Wake(STREAM_SESSION& s) {
    const uint64_t one = 1;
    if (s.wakeFd >= 0) {
        // An eventfd takes exactly 8 bytes. The result can be ignored, since a write that fails
        // because the counter is full leaves the event readable anyway.
        [[maybe_unused]] ssize_t r = write(s.wakeFd, &one, sizeof one);
    }
}

void STREAM_SERVER::AddAttached(STREAM_SESSION& s) {
    std::lock_guard<std::mutex> g(m_attached.lock);
    // Adding twice is harmless and does happen: SetState adds the session on attaching and
    // SessionMain adds it again before the command loop.
    if (s.inAttached) return;
    ListAdd<&STREAM_SESSION::attachedPrev, &STREAM_SESSION::attachedNext>(m_attached.head, s);
    s.inAttached = true;
}

void STREAM_SERVER::RemoveAttached(STREAM_SESSION& s) {
    std::lock_guard<std::mutex> g(m_attached.lock);
    if (!s.inAttached) return;
    ListRemove<&STREAM_SESSION::attachedPrev, &STREAM_SESSION::attachedNext>(m_attached.head, s);
    s.inAttached = false;
}

void STREAM_SERVER::AddStreaming(STREAM_SESSION& s) {
    std::lock_guard<std::mutex> g(m_streaming.lock);
    if (s.inStreaming) return;
    ListAdd<&STREAM_SESSION::streamPrev, &STREAM_SESSION::streamNext>(m_streaming.head, s);
    s.inStreaming = true;
}

void STREAM_SERVER::RemoveStreaming(STREAM_SESSION& s) {
    std::lock_guard<std::mutex> g(m_streaming.lock);
    if (!s.inStreaming) return;
    ListRemove<&STREAM_SESSION::streamPrev, &STREAM_SESSION::streamNext>(m_streaming.head, s);
    s.inStreaming = false;
}

void STREAM_SERVER::AddStatus(STREAM_SESSION& s) {
    std::lock_guard<std::mutex> g(m_status.lock);
    if (s.inStatus) return;
    ListAdd<&STREAM_SESSION::statusPrev, &STREAM_SESSION::statusNext>(m_status.head, s);
    s.inStatus = true;
}

void STREAM_SERVER::RemoveStatus(STREAM_SESSION& s) {
    std::lock_guard<std::mutex> g(m_status.lock);
    if (!s.inStatus) return;
    ListRemove<&STREAM_SESSION::statusPrev, &STREAM_SESSION::statusNext>(m_status.head, s);
    s.inStatus = false;
}

}  // namespace brask
