/*
 * Receives event reports over TCP and puts them in the message store. Each CListenServer runs two
 * threads: AcceptLoop checks the sender and the connection cap, then queues the socket for
 * ReaderLoop, which collects bytes until the buffer is full, the peer closes or the connection
 * falls silent. CFileThread owns two listeners, one per address family, and handles their events:
 * it parses and stores a report on the reader thread, then posts a notice to its own message loop,
 * which announces it. Shutdown runs the same way, listeners first and the message loop last.
 */
#include "pexton/core/file_thread.h"

#include "platform/win/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_time.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace pexton {

namespace {

uint64_t NowMs() { return win::GetTickCount64(); }

// Errors after which a connection is over, as when its peer closes it.
bool IsEndingError(win::DWORD e) {
    switch (e) {
    case win::WSAENOTSOCK:
    case win::WSAENETDOWN:
    case win::WSAENETUNREACH:
    case win::WSAENETRESET:
    case win::WSAECONNABORTED:
    case win::WSAECONNRESET:
    case win::WSAESHUTDOWN:
    case win::WSAEHOSTDOWN:
    case win::WSAEHOSTUNREACH: return true;
    default: return false;
    }
}

// An eventfd adds up its writes, so several signals before a read count as one wake-up. The stop
// event is never drained: once signalled it stays readable, and both loops of a listener see it.
void Signal(int eventFd) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(eventFd, &one, sizeof one);
}

// One read resets the whole count to zero. The descriptor is non-blocking, so an early call
// returns at once.
void Drain(int eventFd) {
    uint64_t v;
    [[maybe_unused]] ssize_t n = ::read(eventFd, &v, sizeof v);
}

// Waits up to ms for the descriptor; true when it became readable.
bool WaitReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int r = ::poll(&p, 1, ms);
        if (r < 0 && errno == EINTR) continue;
        // False covers both a timeout and a failed poll. An interrupted wait starts again with the
        // full time.
        return r > 0;
    }
}

}  // namespace

// ---- CListenServer ----

void CListenServer::Configure(const CServerSettings& settings) {
    m_allowed = settings.allowed;
    // Zero becomes 1 in both settings: a cap of 0 would turn every connection away, and an idle
    // limit of 0 would end each one on the first pass.
    m_maxConnections = settings.maxConnections ? settings.maxConnections : 1;
    m_idleTimeoutMs = settings.idleTimeoutMs ? settings.idleTimeoutMs : 1;
}

// Tells which port the system chose when listening began on port 0; returns 0 when not listening
// or when the query fails.
uint16_t CListenServer::LocalPort() const {
    CNetAddress a;
    socklen_t len = CNetAddress::kStorageSize;
    if (!IsListening() || ::getsockname(m_listen.GetHandle(), static_cast<sockaddr*>(a.Data()), &len) != 0) return 0;
    return a.Port();
}

size_t CListenServer::ConnectionCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_connections.size();
}

// Fails with a last error if the listener is already running. The socket and both events must
// exist before the accept thread starts, because its loops poll them from the beginning.
bool CListenServer::StartListening(const char* host, const char* service, int family, int type, win::DWORD options) {
    if (IsListening() || m_acceptThread.joinable()) {
        win::SetLastError(win::ERROR_ACCESS_DENIED);
        return false;
    }
    if (CNetSocket::SystemType(type) != SOCK_STREAM) {
        win::SetLastError(win::WSAESOCKTNOSUPPORT);
        return false;
    }
    if (!m_listen.CreatePassive(host, service, family, type, options)) return false;
    m_stopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_readerWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    win::DWORD error = 0;
    if (m_stopEvent < 0 || m_readerWake < 0) {
        error = win::WsaErrorFromErrno(errno);
    } else {
        try {
            m_acceptThread = std::thread(&CListenServer::AcceptLoop, this);
        } catch (const std::system_error& e) {
            error = static_cast<win::DWORD>(e.code().value());
        }
    }
    if (error) {
        // Also cleans up a half-built start. The error is set afterwards, so that the cleanup
        // cannot overwrite it.
        StopListening();
        win::SetLastError(error);
        return false;
    }
    return true;
}

// The join comes before the closing because both threads poll these descriptors; AcceptLoop in
// turn joins the reader before it returns. For that reason it must not be called from this
// listener's own event callbacks, which would wait for themselves.
void CListenServer::StopListening() {
    if (m_acceptThread.joinable()) {
        Signal(m_stopEvent);
        m_acceptThread.join();
    }
    m_listen.CloseSocket();
    for (int* fd : {&m_stopEvent, &m_readerWake}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

void CListenServer::AcceptLoop() {
    SOCKET ls = m_listen.GetHandle();
    IServerEvents none;
    IServerEvents* ev = m_pEvents ? m_pEvents : &none;
    ev->OnThreadStarted(ls);
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Opened before the reader runs, so that no early hand-off is refused. Sockets queued
        // before its first poll wait in m_handOff with the wake event already signalled.
        m_readerOpen = true;
    }
    try {
        m_readerThread = std::thread(&CListenServer::ReaderLoop, this);
    } catch (const std::system_error& e) {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_readerOpen = false;  // every hand-off fails from now on
        }
        ev->OnError(ls, static_cast<win::DWORD>(e.code().value()));
    }
    for (;;) {
        pollfd p[2] = {{ls, POLLIN, 0}, {m_stopEvent, POLLIN, 0}};
        int r = ::poll(p, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            ev->OnError(ls, win::WsaErrorFromErrno(errno));
            break;
        }
        // The stop request is looked at first, so a connection waiting at that moment is no longer
        // accepted.
        if (p[1].revents) break;
        if (!p[0].revents) continue;
        CNetAddress peer;
        socklen_t len = CNetAddress::kStorageSize;
        SOCKET s = ::accept4(ls, static_cast<sockaddr*>(peer.Data()), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (s < 0) {
            // An interrupted call, or a client that left between poll and accept4, says nothing
            // about the listener itself.
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
            // Out of descriptors or memory: report and back off instead of
            // spinning; the stop request still ends the wait.
            ev->OnError(ls, win::WsaErrorFromErrno(errno));
            if (WaitReadable(m_stopEvent, 100)) break;
            continue;
        }
        // Tested before the cap, so a sender that is not allowed takes no slot and is counted only
        // as refused.
        if (!m_allowed.Allows(peer)) {
            ++m_refused;
            CNetSocket::CloseConnection(s);
            continue;
        }
        // m_pending covers queued sockets as well as open ones. With a cap of 2, one open
        // connection and one still in the queue, the next is closed. Only this thread raises the
        // count, so testing and raising in two steps cannot exceed the cap.
        if (m_pending.load() >= m_maxConnections) {
            ++m_overCap;
            CNetSocket::CloseConnection(s);
            continue;
        }
        // Raised before the hand-off, because the reader may finish with the socket and lower the
        // count before HandOff returns.
        ++m_pending;
        if (!HandOff(s)) {
            --m_pending;
            ev->OnHandOffFailed(ls, s);
        }
    }
    if (m_readerThread.joinable()) {
        Signal(m_stopEvent);  // also when the loop ended on an error
        m_readerThread.join();
    }
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_connections.clear();
    }
    ev->OnThreadEnded(ls);
}

// The test and the push share one lock with the reader's final swap. A socket is therefore either
// taken by that swap or refused here, and none stays behind in the queue.
bool CListenServer::HandOff(SOCKET s) {
    std::lock_guard<std::mutex> g(m_lock);
    if (!m_readerOpen) return false;
    m_handOff.push_back(s);
    Signal(m_readerWake);
    return true;
}

// Passes on the collected bytes, on the reader thread. The data points into the connection's own
// buffer, so a handler must copy what it keeps. A connection that sent nothing is marked delivered
// without a call.
void CListenServer::Deliver(tagConnection& c) {
    if (c.filled && m_pEvents) m_pEvents->OnBytesReceived(m_listen.GetHandle(), c.buffer, c.filled, c.peer);
    c.delivered = true;
}

// Runs on the reader thread. Delivery comes first, as erasing destroys the buffer, and the socket
// number is copied for the same reason. The socket is closed last, so its number cannot be given
// to a new connection while OnDisconnected still names it. No callback runs under m_lock.
void CListenServer::EndConnection(std::list<tagConnection>::iterator it, bool deliver) {
    if (deliver && !it->delivered) Deliver(*it);
    SOCKET s = it->socket;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_connections.erase(it);
    }
    --m_pending;
    if (m_pEvents) m_pEvents->OnDisconnected(m_listen.GetHandle(), s);
    CNetSocket::CloseConnection(s);
}

void CListenServer::ReaderLoop() {
    SOCKET ls = m_listen.GetHandle();
    IServerEvents none;
    IServerEvents* ev = m_pEvents ? m_pEvents : &none;
    ev->OnReaderStarted(ls);
    std::vector<pollfd> fds;
    std::vector<SOCKET> accepted;
    constexpr size_t kFirstConnection = 2;
    for (;;) {
        // The stop and wake-up descriptors, then one per connection in list order.
        fds.assign({pollfd{m_stopEvent, POLLIN, 0}, pollfd{m_readerWake, POLLIN, 0}});
        int timeout = -1;
        uint64_t now = NowMs();
        // Read without the lock because only this thread changes the list while it runs; the lock
        // is for ConnectionCount on other threads.
        for (const tagConnection& c : m_connections) {
            fds.push_back(pollfd{c.socket, POLLIN, 0});
            // The poll lasts until the first connection falls due. With a limit of 5000 ms and the
            // last bytes 2000 ms ago, 3000 ms are left; with no connections the timeout stays -1
            // and only an event ends the wait.
            uint64_t due = c.lastActivityMs + m_idleTimeoutMs;
            int left = due > now ? static_cast<int>(due - now) : 0;
            if (timeout < 0 || left < timeout) timeout = left;
        }
        int r = ::poll(fds.data(), fds.size(), timeout);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            ev->OnError(ls, win::WsaErrorFromErrno(errno));
            break;
        }
        now = NowMs();
        size_t index = kFirstConnection;
        // The list has not changed since fds was filled, so index and iterator name the same
        // connection. next is taken beforehand because EndConnection erases the current element.
        for (auto it = m_connections.begin(); it != m_connections.end() && index < fds.size(); ++index) {
            auto next = std::next(it);
            tagConnection& c = *it;
            bool ended = false;
            if (fds[index].revents) {
                // A full connection is still read, into scratch. Otherwise its unread bytes would
                // make every poll return at once and hide the peer's close.
                uint8_t scratch[kReportBufferSize];
                bool full = c.filled >= kReportBufferSize;
                uint8_t* dst = full ? scratch : c.buffer + c.filled;
                size_t room = full ? sizeof scratch : kReportBufferSize - c.filled;
                ssize_t n = ::recv(c.socket, dst, room, MSG_DONTWAIT);
                if (n > 0) {
                    // Bytes beyond a full buffer are dropped and do not keep
                    // the connection alive.
                    if (!full) {
                        c.lastActivityMs = now;
                        c.filled += static_cast<size_t>(n);
                        // A full buffer is delivered right away; the delivered flag keeps
                        // EndConnection from sending it a second time.
                        if (c.filled >= kReportBufferSize) Deliver(c);
                    }
                } else if (n == 0) {
                    ended = true;
                } else if (errno != EAGAIN && errno != EINTR) {
                    win::DWORD e = win::WsaErrorFromErrno(errno);
                    // Ordinary connection losses end quietly, other errors are reported as well;
                    // the connection is over in both cases.
                    if (!IsEndingError(e)) ev->OnError(ls, e);
                    ended = true;
                }
            }
            // Silent too long: what it sent is its report.
            if (ended || now - c.lastActivityMs >= m_idleTimeoutMs) {
                ev->OnConnectionEnding(ls);
                EndConnection(it, true);
            }
            it = next;
        }
        // Checked after the pass over the connections, so bytes that had arrived by this poll are
        // still read once.
        if (fds[0].revents) break;
        if (!fds[1].revents) continue;
        // Must come before the swap. A socket queued after the drain signals again; draining after
        // the swap could swallow its signal and leave it waiting for the next one.
        Drain(m_readerWake);
        {
            std::lock_guard<std::mutex> g(m_lock);
            accepted.swap(m_handOff);
        }
        for (SOCKET s : accepted) {
            tagConnection* c;
            {
                std::lock_guard<std::mutex> g(m_lock);
                // List elements do not move, so the pointer stays valid after the lock is
                // released.
                c = &m_connections.emplace_back();
            }
            c->socket = s;
            c->lastActivityMs = NowMs();
            socklen_t len = static_cast<socklen_t>(c->peer.kStorageSize);
            ::getpeername(s, static_cast<sockaddr*>(c->peer.Data()), &len);
            ev->OnConnected(ls, s);
        }
        accepted.clear();
    }
    // Connections still open and hand-offs not yet taken end with the reader.
    std::list<tagConnection> rest;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_readerOpen = false;
        accepted.swap(m_handOff);
        rest.swap(m_connections);
    }
    // Closed without OnBytesReceived or OnDisconnected calls, but still taken off m_pending.
    for (SOCKET s : accepted) {
        CNetSocket::CloseConnection(s);
        --m_pending;
    }
    for (const tagConnection& c : rest) {
        CNetSocket::CloseConnection(c.socket);
        --m_pending;
    }
    ev->OnReaderEnded(ls);
}

// ---- CFileThread ----

CFileThread::CFileThread() {
    CNetSocket::StartSockets(0x0202);
    // Set before any listener starts, since the threads read the pointer without a lock.
    for (CListenServer& l : m_listeners) l.SetEvents(this);
}

CFileThread::~CFileThread() {
    // The listeners go first: their threads call into this object and post to its message loop, so
    // they must have ended before either goes away.
    for (CListenServer& l : m_listeners) l.StopListening();
    if (IsStillActive()) {
        // A suspended thread is let run to its end too, so that the reports
        // in its queue are not lost with it.
        PostThreadMessage(win::WM_QUIT, 0, 0);
        ResumeThread();
        Join(win::INFINITE);
    }
    CNetSocket::StopSockets();
}

// The store, host and limits are set before SetPort starts the threads that use them. Returns 1
// even if a listener fails; the host hears of that through OnListenerFailed.
int CFileThread::Init(CMessageStore* store, IFileThreadHost* host, const CServerSettings& settings) {
    m_lastReportMs = 0;
    m_stopping = 0;
    m_pStore = store;
    m_pHost = host;
    m_settings = settings;
    for (CListenServer& l : m_listeners) l.Configure(settings);
    SetPort(settings.initialPort);
    return 1;
}

win::BOOL CFileThread::SetPort(uint32_t port) {
    std::lock_guard<std::mutex> g(m_portLock);
    // Asking for the current port keeps open connections and reports whether both families listen.
    // Port 0 always restarts them.
    if (port != 0 && port == m_port.load()) return IsListening(0) && IsListening(1);
    for (CListenServer& l : m_listeners) l.StopListening();
    // Each family starts on its own; a failure of one is reported and the
    // other still listens.
    const int families[2] = {WIN_AF_INET, WIN_AF_INET6};
    uint32_t actual = port;
    bool ok[2];
    for (int i = 0; i < 2; ++i) {
        std::string service = std::to_string(actual);
        ok[i] = m_listeners[i].StartListening(nullptr, service.c_str(), families[i], WIN_SOCK_STREAM, 0);
        if (!ok[i]) {
            win::DWORD e = win::GetLastError();
            OnError(INVALID_SOCKET, e);
            if (m_pHost) m_pHost->OnListenerFailed(CNetSocket::SystemFamily(families[i]), e);
        } else if (actual == 0) {
            // With port 0 the first family that starts fixes the number: if IPv4 is given 40001,
            // IPv6 then asks for 40001 too, so one port serves both.
            actual = m_listeners[i].LocalPort();
        }
    }
    m_port = actual;
    return ok[0] && ok[1];
}

uint32_t CFileThread::RefusedSenders() const {
    return m_listeners[0].RefusedSenders() + m_listeners[1].RefusedSenders();
}

uint32_t CFileThread::RefusedOverCap() const {
    return m_listeners[0].RefusedOverCap() + m_listeners[1].RefusedOverCap();
}

void CFileThread::OnBytesReceived(SOCKET, const uint8_t* data, size_t size, const CNetAddress&) {
    if (m_stopping.load()) return;
    // Both listeners' reader threads come here; the lock lets one report at a time through and
    // shuts them out once ExitInstance has set m_loopEnded.
    std::lock_guard<std::mutex> g(m_parseLock);
    if (m_loopEnded) return;
    // The report ends at the first zero byte, or at the end of the data if there is none.
    const void* nul = std::memchr(data, 0, size);
    if (nul) size = static_cast<size_t>(static_cast<const uint8_t*>(nul) - data);
    std::u16string text = win::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    auto record = std::make_unique<CEventMessage>();
    if (!record->Parse(text)) return;
    record->m_status = 1;
    // The report is in the box file before its connection is closed (the
    // only answer a sender gets), whatever becomes of this process after;
    // the server thread only announces it. What it posts is the stored
    // record's id (m_id of an otherwise empty record): the text stays in
    // the store.
    if (m_pStore) {
        auto stored = std::make_unique<CEventMessage>();
        m_pStore->Append(std::move(*record), &stored->m_id);
        record = std::move(stored);
    }
    const uint64_t now = NowMs();
    // 0 stands for no report yet, so a tick count of 0 is recorded as 1.
    m_lastReportMs = now ? now : 1;
    // Once posted, the record belongs to the message and is freed by OnNewEventReport or
    // ExitInstance. If posting fails the pointer still owns it and frees it here.
    if (win::PostThreadMessage(m_nThreadID, WM_NEW_EVENT_REPORT, reinterpret_cast<win::WPARAM>(record.get()), 0))
        record.release();
}

// Takes ownership of the posted record. One with an id is announced by that id, one without by its
// own content.
void CFileThread::OnNewEventReport(CEventMessage* record) {
    std::unique_ptr<CEventMessage> owned(record);
    uint64_t now = NowMs();
    m_lastReportMs = now ? now : 1;
    if (m_pStore && owned) {
        if (owned->m_id) m_pStore->AnnounceAdded(owned->m_id);
        else m_pStore->AnnounceAdded(*owned);
    }
    if (m_pHost) m_pHost->OnReportStored();
}

void CFileThread::OnThreadMessage(win::UINT message, win::WPARAM wParam, win::LPARAM) {
    if (message == WM_NEW_EVENT_REPORT) OnNewEventReport(reinterpret_cast<CEventMessage*>(wParam));
}

int CFileThread::ExitInstance() {
    {
        // Waiting for the lock lets a report in progress finish its post, which the loop below
        // then collects. Later reports see the flag and post nothing that nobody would free.
        std::lock_guard<std::mutex> g(m_parseLock);
        m_loopEnded = true;
    }
    // The reports still queued are in the store already; only their notices
    // go.
    win::MSG msg;
    while (win::PeekMessage(&msg, static_cast<win::HWND>(-1), 0, 0, win::PM_REMOVE))
        if (msg.message == WM_NEW_EVENT_REPORT) delete reinterpret_cast<CEventMessage*>(msg.wParam);
    return CWorkerThread::ExitInstance();
}

// New reports are dropped from the first line on, then the listeners end. The thread is only asked
// to quit; the destructor waits for it.
void CFileThread::Stop() {
    m_stopping = 1;
    uint64_t t0 = NowMs();
    for (CListenServer& l : m_listeners) l.StopListening();
    uint64_t last = m_lastReportMs.load();
    // Waits out the rest of the quiet time since the last report: with 3000 ms set and a report
    // 1000 ms before t0, it sleeps until 2000 ms after t0. Time spent stopping the listeners is
    // not deducted. Without a report there is no wait.
    if (last && t0 - last < m_settings.stopQuietMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(last + m_settings.stopQuietMs - t0));
    // Saves the port in use, which is the system's choice if 0 was requested.
    if (m_pHost) m_pHost->SaveConfig(m_port.load(), m_language);
    PostThreadMessage(win::WM_QUIT, 0, 0);
}

}  // namespace pexton
