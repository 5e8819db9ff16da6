/*
 * Acts as a video recorder on loopback TCP ports, one for clients and an optional one for audio,
 * answering coded messages from a scenario and misbehaving where its faults say so. An accept
 * thread gives each connection a reader thread, which records and answers messages, and a ticker
 * thread, which sends pictures, sound and keep-alives on time. The two share the Connection:
 * atomics for its end, stateLock for what is streamed, sendLock so that messages do not mix.
 * Outgoing messages pass through Send, which applies the faults, and then Write, which moves the
 * bytes. Stop joins a connection's threads before closing its descriptor.
 */
#include "tools/tk-recorder/tk_recorder.h"

#include "tools/tk-recorder/tk_body_faults.h"

#include <exception>

#include "platform/win/byte_order.h"
#include "tools/tk-recorder/tk_media_source.h"
#include "tools/tk-recorder/tk_playback.h"
#include "tools/tk-recorder/tk_ptz.h"
#include "tools/tk-recorder/tk_loopback.h"
#include "tools/tk-recorder/tk_records.h"
#include "tools/tk-recorder/tk_search_replies.h"
#include "tools/tk-recorder/tk_setup_exchange.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

namespace tk_recorder {

namespace {
using Clock = std::chrono::steady_clock;

// At this many entries Record drops the oldest one for each new one.
constexpr size_t kMaxRecorded = 200000;
// Unlike the received messages, the first writes are the ones kept: once the list is full, later
// sizes are not added.
constexpr size_t kMaxWriteLog = 4096;            // writes kept per connection
constexpr size_t kMaxWriteLogConnections = 256;  // connections whose writes are kept
// Covers a whole Write call, not a single send.
constexpr int kWriteTimeoutMs = 5000;
// Four leading bytes, 32 bytes of user name and 32 of password: 4 + 32 + 32.
constexpr size_t kPlainLoginSize = 68;

// A decimal or 0x number from -128 to 127.
bool SignedByte(const std::string& text, int* out) {
    // strtol reports overflow only through errno and does not clear it on success, so an old value
    // would look like a failure.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 0);
    // An empty string parses as 0 with nothing left over, so it needs its own test; *end catches
    // trailing text such as "12x".
    if (errno || !end || *end || text.empty() || n < -128 || n > 127) return false;
    *out = static_cast<int>(n);
    return true;
}

void SleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Reads a fixed-width text field that ends at its first zero byte, or at n when the text fills the
// field and has no terminator.
std::string FieldText(const uint8_t* p, size_t n) {
    size_t len = 0;
    while (len < n && p[len]) ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

// Returns a bound socket, or -1 with *error set and nothing left open. With listening false the
// port is held but not listened on, so connection attempts to it are refused.
int OpenListener(const std::string& host, int port, bool listening, int* boundPort, std::string* error) {
    const bool v6 = host == "::1";
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage addr{};
    socklen_t len = LoopbackAddress(v6, port, &addr);
    // The error text is built before close, which may change errno.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || (listening && ::listen(fd, 16) != 0)) {
        *error = "port " + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // Asks for the address really bound, since port 0 lets the system choose one. len is both
    // input and output, so it is set back to the full buffer size first.
    len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    *boundPort = v6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                    : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    return fd;
}
}  // namespace

// Owned jointly by m_connections and by the two thread lambdas. The descriptor is closed only
// after both threads are joined, so its number cannot be reused while one of them still reads or
// writes it.
struct CTkRecorder::Connection {
    int id = 0;
    int fd = -1;
    bool audioLink = false;
    std::thread reader;
    std::thread ticker;
    // Held for a whole message, because the reader, the ticker and callers of SendNotice may all
    // send on the same connection.
    std::mutex sendLock;
    // Once true it stays true; both threads test it to leave their loops, and Send drops what
    // comes after it.
    std::atomic<bool> closed{false};
    std::atomic<bool> quiet{false};  // a fault ended what is sent; reading goes on
    std::atomic<bool> loggedIn{false};
    // This flag and tickerDone are the last thing their threads set, so ReapClosed can join
    // without a real wait.
    std::atomic<bool> readerDone{false};
    std::atomic<bool> tickerDone{false};
    // Guards the two masks, clipPos, audioPos and frameCount, which the reader and the ticker
    // share.
    std::mutex stateLock;
    std::condition_variable stateCv;
    uint32_t liveMask = 0;    // main connection: channels streamed
    uint32_t listenMask = 0;  // audio link: camera listened to
    std::string user;
    // Runs on when a stream is asked for again, while clipPos starts over.
    std::array<uint32_t, kMaxCameras> frameCount{};
    std::array<size_t, kMaxCameras> clipPos{};
    std::array<size_t, kMaxCameras> audioPos{};
    TkSearchSession search;  // touched by the reader thread only
    TkPlayCursor play;       // the same
    int playStarts = 0;      // "331" received, the same
};

// Prepares all content but opens no socket. A setup design that fails to load is remembered in
// m_setupError and reported by Start, since a constructor has no result to return.
CTkRecorder::CTkRecorder(TkScenario scenario) : m_scenario(std::move(scenario)) {
    if (m_scenario.accounts.empty()) {
        TkAccount admin;
        admin.user = "admin";
        admin.level = 1;
        m_scenario.accounts.push_back(admin);
    }
    m_cipher.SetProtocolKey();
    std::vector<TkSetupFile> setupFiles;
    LoadSetupDesign(m_scenario, &setupFiles, &m_setupError);
    m_setup = std::make_unique<CTkSetupStore>();
    m_setup->Reset(std::move(setupFiles));
    // Search and playback draw on this one timeline, so the built-in search content and what "331"
    // plays come from the same recordings.
    m_timeline = std::make_shared<const CTkTimeline>(m_scenario);
    m_search = MakeRecorderSearchContent(m_scenario, m_timeline);
}

// Null brings back the built-in content. A search already running holds its own reference, so
// swapping here does not pull the content from under it.
void CTkRecorder::SetSearchContent(std::shared_ptr<ITkSearchContent> content) {
    std::lock_guard<std::mutex> lock(m_searchLock);
    m_search = content ? std::move(content) : MakeRecorderSearchContent(m_scenario, m_timeline);
}

// The threads use the members, and destroying a thread that is still joinable would end the
// program, so everything is stopped first.
CTkRecorder::~CTkRecorder() { Stop(); }

// Opens the main port, the audio port and the wake pipe in that order; a failure closes what was
// opened before it and returns false. Calling it again while running changes nothing and returns
// true.
bool CTkRecorder::Start(std::string* error) {
    if (m_started) return true;
    if (!m_setupError.empty()) {
        if (error) *error = m_setupError;
        return false;
    }
    std::string why;
    // Under this fault the ports are bound but never listened on, and AcceptLoop leaves them out
    // of its poll.
    const bool refuse = m_scenario.HasFault(FaultKind::Refuse);
    m_listenFd = OpenListener(m_scenario.host, m_scenario.port, !refuse, &m_port, &why);
    if (m_listenFd < 0) {
        if (error) *error = why;
        return false;
    }
    // A negative audio port means there is no audio link; "208" is then answered with 0.
    if (m_scenario.audioPort >= 0) {
        m_audioFd = OpenListener(m_scenario.host, m_scenario.audioPort, !refuse, &m_audioPort, &why);
        if (m_audioFd < 0) {
            ::close(m_listenFd);
            m_listenFd = -1;
            if (error) *error = "audio link " + why;
            return false;
        }
    }
    // The pipe lets Stop wake the accept thread out of poll.
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error) *error = std::string("pipe: ") + std::strerror(errno);
        ::close(m_listenFd);
        if (m_audioFd >= 0) ::close(m_audioFd);
        m_listenFd = m_audioFd = -1;
        return false;
    }
    // Cleared before the threads start, because they leave as soon as they see it set; this also
    // lets a stopped recorder start again.
    m_stop = false;
    m_started = true;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    m_eventPush = std::make_unique<CTkEventPush>(
        m_scenario, [this](const std::string& line) { Log(line); },
        [this](uint16_t local[6]) {
            // The local time the recorder shows, as its time record ("424") has it.
            int64_t seconds = 0;
            uint32_t us = 0;
            Now(&seconds, &us);
            const std::vector<uint8_t> record = BuildTimeRecord(m_scenario, seconds, us);
            // These are byte offsets of 16-bit little-endian values. The two bytes at offset 4 are
            // passed over, so the six values are not contiguous.
            static constexpr size_t kFieldAt[6] = {0, 2, 6, 8, 10, 12};  // year, month, day, hour, minute, second
            for (size_t i = 0; i < 6; ++i) local[i] = win::LoadLE16(record.data() + kFieldAt[i]);
        });
    m_eventPush->Start();
    return true;
}

// Gives 0 before the first Start. Stop keeps the object, so the count can still be read
// afterwards; the next Start replaces it and counts afresh.
int CTkRecorder::EventReportsSent() const { return m_eventPush ? m_eventPush->Sent() : 0; }

// The order matters: the event push ends first, then the accept thread is joined so that no
// connection can be added, and only then are the connections taken out and ended.
void CTkRecorder::Stop() {
    if (!m_started) return;
    if (m_eventPush) m_eventPush->Stop();
    m_stop = true;
    // The byte only shortens the wait. If the write fails, the accept thread still sees m_stop
    // when its 200 ms poll runs out, so the result is ignored.
    const char b = 1;
    (void)!::write(m_wakePipe[1], &b, 1);
    if (m_acceptThread.joinable()) m_acceptThread.join();
    std::vector<std::shared_ptr<Connection>> all;
    {
        // The list is swapped out and the lock let go before joining, because the connection
        // threads take m_connLock themselves, in Write for one, and would deadlock with a Stop
        // that held it.
        std::lock_guard<std::mutex> lock(m_connLock);
        all.swap(m_connections);
    }
    // All connections are told to end before any is joined, so they wind down side by side. The
    // shutdown wakes a reader from poll and the notification wakes a ticker.
    for (auto& c : all) {
        c->closed = true;
        ::shutdown(c->fd, SHUT_RDWR);
        c->stateCv.notify_all();
    }
    for (auto& c : all) {
        if (c->reader.joinable()) c->reader.join();
        if (c->ticker.joinable()) c->ticker.join();
        ::close(c->fd);
    }
    // Setting each to -1 marks it closed, so a later Start or Stop does not close a reused number.
    for (int* fd : {&m_listenFd, &m_audioFd, &m_wakePipe[0], &m_wakePipe[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    m_started = false;
}

void CTkRecorder::Log(const std::string& line) const {
    if (m_scenario.quiet) return;
    // Keeps lines from different threads whole.
    std::lock_guard<std::mutex> lock(m_logLock);
    std::cerr << "tk-recorder: " << line << std::endl;
}

// Runs on the accept thread. Finished connections leave the list under the lock and are joined
// outside it; their received messages and write sizes stay available.
void CTkRecorder::ReapClosed() {
    std::vector<std::shared_ptr<Connection>> done;
    {
        std::lock_guard<std::mutex> lock(m_connLock);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if ((*it)->readerDone && (*it)->tickerDone) {
                done.push_back(*it);
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : done) {
        c->reader.join();
        c->ticker.join();
        ::close(c->fd);
    }
}

void CTkRecorder::AcceptLoop() {
    const bool refuse = m_scenario.HasFault(FaultKind::Refuse);
    while (!m_stop) {
        // poll skips negative descriptors, so -1 disables a listener that refuses or does not
        // exist without moving the others from their places.
        pollfd fds[3] = {
            {m_wakePipe[0], POLLIN, 0}, {refuse ? -1 : m_listenFd, POLLIN, 0}, {refuse ? -1 : m_audioFd, POLLIN, 0}};
        // The timeout makes ReapClosed run several times a second even when nobody connects.
        const int n = ::poll(fds, 3, 200);
        ReapClosed();
        if (n <= 0) continue;
        if (fds[0].revents) break;
        for (int i = 1; i < 3; ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            const int fd = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // A client over the limit sees its connection accepted and then closed, which differs
            // from the Refuse fault, where connecting itself fails. Connections on both ports
            // count towards the limit.
            if (OpenCount() >= m_scenario.maxConnections) {
                Log("refusing a connection: " + std::to_string(m_scenario.maxConnections) + " already open");
                ::close(fd);
                continue;
            }
            // Without this the kernel may hold small writes back and merge them, which would blur
            // the pieces that SplitLength and SmallPieces ask for.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto c = std::make_shared<Connection>();
            c->fd = fd;
            // Index 2 in fds is the audio listener.
            c->audioLink = i == 2;
            {
                std::lock_guard<std::mutex> lock(m_connLock);
                // Ids only go up while the object lives, also across Stop and Start, so logs of an
                // old connection are not mixed with those of a new one.
                c->id = m_nextId++;
                m_connections.push_back(c);
                m_writes[c->id];
                while (m_writes.size() > kMaxWriteLogConnections) m_writes.erase(m_writes.begin());
            }
            Log("connection " + std::to_string(c->id) + (c->audioLink ? " on the audio link" : "") + " accepted");
            // Each lambda copies the shared pointer, so the Connection outlives its removal from
            // the list for as long as a thread runs.
            c->reader = std::thread([this, c] { ReadLoop(c); });
            c->ticker = std::thread([this, c] { TickLoop(c); });
        }
    }
}

// Counts ids handed out. Clients turned away over the limit get no id and are not included.
int CTkRecorder::AcceptedCount() const {
    std::lock_guard<std::mutex> lock(m_connLock);
    return m_nextId - 1;
}

// Takes m_connLock, which is not recursive, so this and LoggedInCount must not be called with it
// held.
int CTkRecorder::OpenCount() const {
    std::lock_guard<std::mutex> lock(m_connLock);
    return static_cast<int>(
        std::count_if(m_connections.begin(), m_connections.end(), [](const auto& c) { return !c->closed; }));
}

int CTkRecorder::LoggedInCount() const {
    std::lock_guard<std::mutex> lock(m_connLock);
    return static_cast<int>(std::count_if(m_connections.begin(), m_connections.end(),
                                          [](const auto& c) { return !c->closed && c->loggedIn; }));
}

// Polls every 10 ms, testing at least once even with a timeout of 0. An id that is not in the list
// counts as closed, be it already reaped or never given out.
bool CTkRecorder::WaitForClosed(int connection, int timeoutMs) const {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        bool open = false;
        {
            std::lock_guard<std::mutex> lock(m_connLock);
            for (const auto& c : m_connections)
                if (c->id == connection && !c->closed) open = true;
        }
        if (!open) return true;
        if (Clock::now() >= end) return false;
        SleepMs(10);
    }
}

// The sizes are what each send call took, so one message may appear as several entries. An unknown
// id gives an empty list.
std::vector<size_t> CTkRecorder::WriteSizes(int connection) const {
    std::lock_guard<std::mutex> lock(m_connLock);
    auto it = m_writes.find(connection);
    return it == m_writes.end() ? std::vector<size_t>{} : it->second;
}

void CTkRecorder::Record(TkReceived r) {
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        if (m_received.size() >= kMaxRecorded) m_received.erase(m_received.begin());
        m_received.push_back(std::move(r));
    }
    // Notified after the lock is released, so a woken waiter does not run straight into it.
    m_recordCv.notify_all();
}

std::vector<TkReceived> CTkRecorder::Received() const {
    std::lock_guard<std::mutex> lock(m_recordLock);
    return m_received;
}

// Malformed messages are left out even when their code matches.
std::vector<TkReceived> CTkRecorder::ReceivedWithCode(const std::string& code) const {
    std::lock_guard<std::mutex> lock(m_recordLock);
    std::vector<TkReceived> out;
    for (const TkReceived& r : m_received)
        if (r.code == code && r.error.empty()) out.push_back(r);
    return out;
}

// An empty code counts every entry, malformed ones too; "error" counts only the malformed; other
// values count well-formed messages with that code. Entries already in the list count, so call
// ClearReceived first to wait for new ones. On timeout the result is the condition's last value.
bool CTkRecorder::WaitForReceived(const std::string& code, size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_recordLock);
    return m_recordCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        size_t n = 0;
        for (const TkReceived& r : m_received) {
            if (code.empty()) ++n;
            else if (code == "error") n += !r.error.empty();
            else n += r.code == code && r.error.empty();
        }
        return n >= count;
    });
}

void CTkRecorder::ClearReceived() {
    std::lock_guard<std::mutex> lock(m_recordLock);
    m_received.clear();
}

// The offset shifts only the seconds. With 1700000000250000 microseconds on the clock and an
// offset of 3600, the result is 1700003600 seconds and 250000 microseconds.
void CTkRecorder::Now(int64_t* seconds, uint32_t* microseconds) const {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    *seconds = us / 1000000 + m_scenario.clockOffsetSeconds;
    *microseconds = static_cast<uint32_t>(us % 1000000);
}

// The exchange lets just the first caller through, so one reason is logged per connection; an
// empty reason logs nothing. The socket is only shut down here, and its descriptor is closed
// later, after the threads are joined.
void CTkRecorder::Close(const std::shared_ptr<Connection>& c, const std::string& why) {
    if (c->closed.exchange(true)) return;
    if (!why.empty()) Log("closing connection " + std::to_string(c->id) + ": " + why);
    ::shutdown(c->fd, SHUT_RDWR);
    c->stateCv.notify_all();
}

// Connections stay open while frozen, but Write holds back and ReadLoop stops taking data, so to
// the client the recorder just goes still.
void CTkRecorder::Freeze(bool frozen) { m_frozen = frozen; }

// Sends n bytes, in chunks of at most piece bytes, or as much as the socket takes when piece is 0.
// Returns false when the connection or the recorder ended first. Send calls it with sendLock held,
// which keeps a message in one run.
bool CTkRecorder::Write(const std::shared_ptr<Connection>& c, const uint8_t* data, size_t n, size_t piece) {
    while (m_frozen && !m_stop && !c->closed) SleepMs(20);
    size_t done = 0;
    // Set after any freeze has passed, and not extended by progress. It is tested only when the
    // socket would block, so the delays between pieces do not end a transfer by themselves.
    const auto end = Clock::now() + std::chrono::milliseconds(kWriteTimeoutMs);
    while (done < n) {
        if (c->closed || m_stop) return false;
        // With n = 10 and piece = 4 the writes ask for 4, 4 and 2 bytes, and the delay follows the
        // first two only.
        const size_t want = std::min(n - done, piece ? piece : n - done);
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
        // end the process. MSG_DONTWAIT keeps the loop free to notice closed and m_stop.
        const ssize_t k = ::send(c->fd, data + done, want, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k > 0) {
            {
                std::lock_guard<std::mutex> lock(m_connLock);
                std::vector<size_t>& log = m_writes[c->id];
                if (log.size() < kMaxWriteLog) log.push_back(static_cast<size_t>(k));
            }
            done += static_cast<size_t>(k);
            if (piece && done < n) SleepMs(m_scenario.pieceDelayMs);
            continue;
        }
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (Clock::now() >= end) {
                Close(c, "peer does not take data");
                return false;
            }
            // A short wait for room, so that the end flags are looked at again within about 50 ms.
            pollfd p{c->fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
            continue;
        }
        // Any other failure means the peer is gone, which is not worth a log line.
        Close(c, "");
        return false;
    }
    return true;
}

// Faults are applied in a fixed order: Silent drops everything, Late waits, body faults change the
// content, then the framing faults follow. ShortLength, LongLength and CloseMidMessage each
// return, so the first of them that applies hides the later ones.
void CTkRecorder::Send(const std::shared_ptr<Connection>& c, const std::string& code,
                       const std::vector<uint8_t>& given) {
    if (c->closed || c->quiet || m_scenario.HasFault(FaultKind::Silent)) return;
    const TkScenario& s = m_scenario;
    if (s.FaultFor(code, FaultKind::Late)) {
        constexpr int kSliceMs = 20;
        // The wait comes before sendLock is taken, so messages from another thread can overtake
        // the late one. It is sliced so that stopping does not have to sit it out.
        const auto end = Clock::now() + std::chrono::milliseconds(s.lateMs);
        while (!m_stop && !c->closed && Clock::now() < end) SleepMs(kSliceMs);
        if (m_stop || c->closed) return;
    }
    std::vector<uint8_t> body = given;
    // Faults add up in scenario order, each working on the previous one's result. A fault without
    // a code applies to every message.
    for (const TkFault& f : s.faults)
        if (IsBodyFault(f.kind) && (f.code.empty() || f.code == code)) body = DamageBody(f.kind, std::move(body));
    // Held to the end, so an extra unknown message and the real one stay next to each other.
    std::lock_guard<std::mutex> lock(c->sendLock);
    // The extra message goes out first. The comparison stops the unknown code from being announced
    // by itself.
    if (s.FaultFor(code, FaultKind::UnknownCode) && code != s.unknownCode) {
        const std::vector<uint8_t> extra = BuildMessage(s.unknownCode, Word(0), false, m_cipher);
        if (!Write(c, extra.data(), extra.size(), 0)) return;
    }
    if (s.FaultFor(code, FaultKind::ShortLength)) {
        std::vector<uint8_t> bytes = BuildMessage(code, body, false, m_cipher);
        // The length field is made to claim len bytes and just that many follow: with a value of
        // 3, 7 bytes leave. The stream has no sound message boundary afterwards, so quiet stops
        // further sending.
        const uint32_t len = s.shortLengthValue;
        win::StoreLE32(bytes.data(), len);
        Write(c, bytes.data(), 4 + len, 0);
        c->quiet = true;
        return;
    }
    if (s.FaultFor(code, FaultKind::LongLength)) {
        // Only a message with an empty body is sent, while its length field claims one more than
        // the maximum.
        std::vector<uint8_t> bytes = BuildMessage(code, {}, false, m_cipher);
        win::StoreLE32(bytes.data(), kMaxMessageLength + 1);
        Write(c, bytes.data(), bytes.size(), 0);
        c->quiet = true;
        return;
    }
    // Messages on the audio link are never enciphered; on the main link the scenario decides by
    // code.
    const std::vector<uint8_t> bytes = s.FaultFor(code, FaultKind::BadPadding)
                                           ? BuildBadPaddingMessage(code, body, 0, m_cipher)
                                           : BuildMessage(code, body, !c->audioLink && s.Enciphers(code), m_cipher);
    if (s.FaultFor(code, FaultKind::CloseMidMessage)) {
        // Half the message, rounded down but at least one byte: 21 bytes give 10.
        Write(c, bytes.data(), std::max<size_t>(1, bytes.size() / 2), 0);
        Close(c, "closing in the middle of " + code + " as the scenario asks");
        return;
    }
    size_t at = 0;
    // Sends the 4-byte length field on its own, in pieces of splitBytes, and pauses before the
    // rest. With splitBytes at 1 that is four one-byte writes.
    if (s.FaultFor(code, FaultKind::SplitLength)) {
        if (!Write(c, bytes.data(), 4, size_t(s.splitBytes))) return;
        SleepMs(s.pieceDelayMs);
        at = 4;
    }
    // Can be combined with SplitLength; it then cuts up only what follows the length field.
    const size_t piece = s.FaultFor(code, FaultKind::SmallPieces) ? size_t(s.pieceBytes) : 0;
    Write(c, bytes.data() + at, bytes.size() - at, piece);
}

// Runs as the connection's reader thread. Answers are made on this same thread, so they leave in
// the order of the requests, and a slow one, such as a late reply or a playback seek, delays the
// reading of what comes next.
void CTkRecorder::ReadLoop(const std::shared_ptr<Connection>& c) {
    CMessageReader reader(m_cipher);
    std::vector<uint8_t> buf(64 * 1024);
    while (!m_stop && !c->closed) {
        if (m_frozen) {
            SleepMs(20);
            continue;
        }
        // The timeout lets the loop notice m_stop, closed and a freeze while the client is silent.
        pollfd p{c->fd, POLLIN, 0};
        const int n = ::poll(&p, 1, 100);
        if (n <= 0) continue;
        const ssize_t k = ::recv(c->fd, buf.data(), buf.size(), 0);
        if (k == 0) {
            Log("connection " + std::to_string(c->id) + " closed by the client");
            break;
        }
        if (k < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            break;
        }
        reader.Feed(buf.data(), static_cast<size_t>(k));
        TkMessage m;
        int r = 0;
        // One recv may bring several messages or just part of one, so the reader buffers and is
        // emptied until it has no whole message left.
        while ((r = reader.Take(m)) == 1) {
            // Recorded before it is handled, so WaitForReceived can return before the answer is
            // sent. Ignored messages and those before log-in are recorded as well.
            TkReceived rec{c->id, c->audioLink, m.code, m.flag, m.length, m.body, {}};
            Record(std::move(rec));
            Handle(c, m);
        }
        // After a malformed message the start of the next one is unknown, so the connection cannot
        // go on. The entry keeps the error text and no body.
        if (r < 0) {
            TkReceived rec{c->id, c->audioLink, m.code, m.flag, m.length, {}, reader.Error()};
            Record(std::move(rec));
            Close(c, "malformed message: " + reader.Error());
        }
    }
    // Also covers the ways out that did not go through Close, such as the client hanging up, so
    // that the ticker ends too. readerDone comes last because it allows the join.
    c->closed = true;
    c->stateCv.notify_all();
    c->readerDone = true;
}

// The name starts at byte 4 and the password at byte 36; the first four bytes are passed over, and
// bytes after 68 are accepted and ignored.
void CTkRecorder::HandleLogin(const std::shared_ptr<Connection>& c, const TkMessage& m) {
    if (m.body.size() < kPlainLoginSize) {
        Close(c, "log-in body of " + std::to_string(m.body.size()) + " bytes");
        return;
    }
    const std::string user = FieldText(m.body.data() + 4, 32);
    const std::string password = FieldText(m.body.data() + 36, 32);
    const TkAccount* account = nullptr;
    // The search does not stop at a match, so of two accounts with the same name the later one
    // counts.
    for (const TkAccount& a : m_scenario.accounts)
        if (a.user == user) account = &a;
    // The checks run from unknown user through password and account refusal to the user limit, and
    // the first that fails gives the code. A connection already logged in is not held against the
    // limit, so it can log in again when the recorder is full.
    uint32_t refusal = 0;
    if (!account) refusal = m_scenario.unknownUserCode;
    else if (account->password != password) refusal = m_scenario.wrongPasswordCode;
    else if (account->refuseCode) refusal = account->refuseCode;
    else if (!c->loggedIn && LoggedInCount() >= m_scenario.maxUsers) refusal = m_scenario.busyCode;
    if (refusal) {
        // A refused client stays connected and may try again.
        Log("log-in of '" + user + "' refused with " + std::to_string(refusal));
        Send(c, "911", Word(refusal));
        return;
    }
    c->user = user;
    c->loggedIn = true;
    Log("'" + user + "' logged in on connection " + std::to_string(c->id));
    // Level 0 is answered with the account's rights in "113"; other levels get just their number
    // in "110".
    if (account->level == 0) Send(c, "113", BuildRights(m_scenario, *account));
    else Send(c, "110", Word(static_cast<uint32_t>(account->level)));
}

// Handle comes here before its log-in check, so this link works without a "112". Codes other than
// the two below get no answer and no log line.
void CTkRecorder::HandleAudioLink(const std::shared_ptr<Connection>& c, const TkMessage& m) {
    if (m.code == "231") {
        if (m.body.size() < 4) return Close(c, "231 without a mask");
        std::lock_guard<std::mutex> lock(c->stateLock);
        // Keeps only the bits of cameras that exist: with 4 cameras the limit is 15, so 0xFF
        // becomes 0x0F. The notification lets the ticker start without waiting out its sleep.
        c->listenMask = win::LoadLE32(m.body.data()) & ((1u << m_scenario.cameras) - 1);
        c->stateCv.notify_all();
    } else if (m.code == "205") {
        if (m_scenario.talkRefused) Send(c, "912", {});
        else {
            // Nine words in the recorder's order; word 1 is the codec it wants.
            const uint32_t words[9] = {1, static_cast<uint32_t>(m_scenario.talkCodec), 16, 8000, 0, 0, 0, 0, 0};
            std::vector<uint8_t> body(sizeof words);
            for (size_t i = 0; i < 9; ++i) win::Store32(body.data() + 4 * i, words[i], !m_scenario.LittleEndian());
            Send(c, "206", body);
        }
    }
}

// The order of the first tests matters: an ignored code gets no reaction at all, not even "112";
// the audio link has its own handler; everything below the log-in check may rely on c->user being
// set.
void CTkRecorder::Handle(const std::shared_ptr<Connection>& c, const TkMessage& m) {
    if (m_scenario.ignore.count(m.code)) return;
    if (c->audioLink) return HandleAudioLink(c, m);
    if (m.code == "112") return HandleLogin(c, m);
    if (!c->loggedIn) {
        Log("connection " + std::to_string(c->id) + ": " + m.code + " before log-in, not answered");
        return;
    }
    const TkScenario& s = m_scenario;
    int64_t sec = 0;
    uint32_t us = 0;
    if (m.code == "421") Send(c, "422", BuildDeviceInfo(s));
    else if (m.code == "211") Send(c, "212", CameraTable());
    else if (m.code == "613") Send(c, "614", BuildSensorLinks(s));
    else if (m.code == "431") Send(c, "432", BuildStorage(s));
    else if (m.code == "423") {
        Now(&sec, &us);
        Send(c, "424", BuildTimeRecord(s, sec, us));
    } else if (m.code == "621") Send(c, "622", Word(s.inputStates));
    else if (m.code == "631") Send(c, "632", Word(s.outputStates));
    else if (m.code == "813") Send(c, "814", BuildRecordingFlags(s));
    else if (m.code == "208") Send(c, "209", Word(static_cast<uint32_t>(m_audioFd >= 0 ? m_audioPort : 0)));
    else if (m.code == "451") Send(c, "452", BuildSetupUser(c->user, 1));
    else if (m.code == "221") {
        // Without the four mask bytes there is nothing sensible to stream, so the connection ends.
        if (m.body.size() < 4) return Close(c, "221 without a mask");
        const uint32_t mask = win::LoadLE32(m.body.data()) & ((1u << s.cameras) - 1);
        // "220" goes out before the ticker may send a frame of the new mask.
        Send(c, "220", Word(mask));
        {
            std::lock_guard<std::mutex> lock(c->stateLock);
            // Cameras already streaming keep their place. Going from mask 3 to mask 6, camera 1
            // runs on and camera 2 starts at 0; camera 0 keeps its old position, which is reset
            // when a later request brings it back.
            for (int i = 0; i < kMaxCameras; ++i)
                if (!(c->liveMask >> i & 1)) c->clipPos[size_t(i)] = 0;  // a new stream starts at a key frame
            c->liveMask = mask;
        }
        c->stateCv.notify_all();
    } else if (m.code == "816") {
        HandleExport(c, m);
    } else if (IsSearchRequest(m.code)) {
        HandleSearch(c, m);
    } else if (IsPlayRequest(m.code)) {
        HandlePlayback(c, m);
    } else if (m.code == "461") {
        HandleUpdateChunk(c, m);
    } else if (m.code == "411") {
        const std::vector<TkSetupFile> files = m_setup->Files();
        std::string line = "connection " + std::to_string(c->id) + ": setup asked, sending";
        for (const TkSetupFile& f : files) line += " " + f.name + " (" + std::to_string(f.bytes.size()) + " bytes)";
        Log(line);
        Send(c, "412", m_setup->BuildReply());
    } else if (m.code == "413") {
        HandleSetupUpload(c, m);
    } else if (m.code == "872") {
        Send(c, "873", BuildIpCamVerifyReply(m.body));
    } else if (m.code == "818") {
        // Only logged: HandleExport sends all its chunks on this thread, so by the time "818" is
        // read the export before it has already gone out.
        Log("connection " + std::to_string(c->id) + ": export stopped");
    } else if (m.code != "802" && m.code != "240") {
        Log("connection " + std::to_string(c->id) + ": no answer for " + m.code);
    }
}

// Builds the whole export in memory and then sends it as "817" chunks, followed by "819" with the
// end code.
void CTkRecorder::HandleExport(const std::shared_ptr<Connection>& c, const TkMessage& m) {
    TkExportRequest request;
    if (!ParseExportRequest(m.body, &request)) return Close(c, "816 that cannot be read");
    // The export's title table holds the names the camera table shows.
    const std::vector<std::string> names = SetupCameraNames(m_scenario, m_setup->Files());
    std::vector<TkExportMedia> media;
    // The setup may name fewer cameras than the scenario has; the rest fall back to their scenario
    // name.
    for (size_t i = 0; i < m_scenario.camera.size(); ++i) {
        const TkCamera& camera = m_scenario.camera[i];
        media.push_back({camera.codec, camera.width, camera.height, camera.audioCodec, m_scenario.fps, m_scenario.gop,
                         i < names.size() ? names[i] : CameraName(camera, int(i))});
    }
    int endCode = 0;
    std::vector<TkExportChunk> chunks;
    // An exception leaving the reader thread would end the whole program.
    try {
        // The counter belongs to the recorder, not the connection, so the choice of stream follows
        // the order of exports over all clients. An export that fails still uses up its number.
        TkExport answered =
            ExportOfRecorder(NthExport(m_scenario.exportStream, ++m_exportsAnswered), m_scenario.capabilities);
        answered.channels = m_scenario.cameras;
        chunks = BuildExportStream(answered, media, request, &endCode);
    } catch (const std::exception& e) {
        // What the recorder cannot make it answers as a failed export.
        Log("connection " + std::to_string(c->id) + ": export failed: " + e.what());
        chunks.clear();
        endCode = 2;
    }
    for (const TkExportChunk& chunk : chunks) Send(c, "817", ExportChunkBody(chunk));
    // A negative end code leaves "819" out, so the client gets chunks without an end.
    if (endCode >= 0) Send(c, "819", Word(uint32_t(endCode)));
}

// Takes its own reference to the content under the lock and searches without it, so
// SetSearchContent does not wait for a search. The session in c->search carries state from one
// request to the next. A request that cannot be answered closes the connection.
void CTkRecorder::HandleSearch(const std::shared_ptr<Connection>& c, const TkMessage& m) {
    std::shared_ptr<ITkSearchContent> content;
    {
        std::lock_guard<std::mutex> lock(m_searchLock);
        content = m_search;
    }
    std::vector<TkReply> replies;
    std::string why;
    if (!AnswerSearchRequest(m_scenario, *content, m, &c->search, &replies, &why)) return Close(c, why);
    for (const TkReply& r : replies) Send(c, r.code, r.body);
}

void CTkRecorder::HandlePlayback(const std::shared_ptr<Connection>& c, const TkMessage& m) {
    // Finding the start takes the recorder a while: it says so with "821"
    // at once and again before the client's lengthened wait would run out.
    constexpr int kBusyRepeatMs = 4000;
    constexpr int kSliceMs = 20;
    // Only "331" is counted, as the code is tested first. With playUnanswered at 2, the first two
    // starts are dropped and the third is answered.
    if (m.code == "331" && ++c->playStarts <= m_scenario.playUnanswered) {
        Log("connection " + std::to_string(c->id) + ": 331 left unanswered as the scenario asks");
        return;
    }
    if (m.code == "331" && m_scenario.playSeekMs > 0) {
        const auto end = Clock::now() + std::chrono::milliseconds(m_scenario.playSeekMs);
        // Due at once, then counted from the planned time so that it does not drift. A seek of
        // 9000 ms sends "821" at about 0, 4000 and 8000 ms.
        auto nextBusy = Clock::now();
        while (!m_stop && !c->closed && Clock::now() < end) {
            if (Clock::now() >= nextBusy) {
                Send(c, "821", {});
                nextBusy += std::chrono::milliseconds(kBusyRepeatMs);
            }
            SleepMs(kSliceMs);
        }
    }
    std::vector<TkReply> replies;
    std::string why;
    if (!AnswerPlayRequest(m_scenario, *m_timeline, m, &c->play, &replies, &why)) return Close(c, why);
    // OnJump leaves the answer in the order it was built; the other settings move the position
    // message of a start.
    if (m.code == "331" && m_scenario.playPosition != TkScenario::PositionOrder::OnJump)
        return SendStartInOrder(c, std::move(replies));
    for (const TkReply& r : replies) Send(c, r.code, r.body);
}

void CTkRecorder::SendStartInOrder(const std::shared_ptr<Connection>& c, std::vector<TkReply> replies) {
    // Every start says its position, whether or not it jumped: the "340"
    // of the answer, or one for the last picture.
    std::vector<uint8_t> position;
    for (auto it = replies.begin(); it != replies.end(); ++it) {
        // The first "340" is taken out so it can be sent separately. The loop must stop there,
        // since erasing makes the iterator invalid.
        if (it->code != "340") continue;
        position = it->body;
        replies.erase(it);
        break;
    }
    if (position.empty()) {
        // The last "201" wins, its time being the first four bytes. The wider type keeps -1 apart
        // from every 32-bit time, so without a picture no position is made up and no "340" is
        // sent.
        int64_t time = -1;
        for (const TkReply& r : replies)
            if (r.code == "201" && r.body.size() >= 4) time = win::LoadLE32(r.body.data());
        if (time >= 0) position = PlaybackTimeBody(time);
    }
    const auto pause = [&] {
        constexpr int kSliceMs = 20;
        const auto end = Clock::now() + std::chrono::milliseconds(m_scenario.playPositionDelayMs);
        while (!m_stop && !c->closed && Clock::now() < end) SleepMs(kSliceMs);
    };
    // First sends the position, waits and then sends the rest; otherwise the rest goes first and
    // the position follows after the wait.
    const bool first = m_scenario.playPosition == TkScenario::PositionOrder::First;
    if (first && !position.empty()) {
        Send(c, "340", position);
        pause();
    }
    for (const TkReply& r : replies) Send(c, r.code, r.body);
    if (!first && !position.empty()) {
        pause();
        Send(c, "340", position);
    }
}

// Sends the next picture of a looping clip on the ticker thread. Without a clip for this codec and
// size the camera stays silent.
void CTkRecorder::SendLiveFrame(const std::shared_ptr<Connection>& c, int camera) {
    const TkCamera& cam = m_scenario.camera[size_t(camera)];
    std::shared_ptr<const VideoClip> clip = VideoClipFor(cam.codec, cam.width, cam.height, m_scenario.gop);
    if (!clip) return;
    size_t pos = 0;
    uint32_t count = 0;
    {
        // "221" resets these positions from the reader thread. The lock is released before Send,
        // which may block for seconds. In a clip of 30 payloads, position 29 is followed by 0.
        std::lock_guard<std::mutex> lock(c->stateLock);
        pos = c->clipPos[size_t(camera)] % clip->payloads.size();
        c->clipPos[size_t(camera)] = (pos + 1) % clip->payloads.size();
        count = c->frameCount[size_t(camera)]++;
    }
    int64_t sec = 0;
    uint32_t us = 0;
    Now(&sec, &us);
    MediaFrameFields f;
    f.time = static_cast<uint32_t>(sec);
    f.camera = static_cast<uint8_t>(camera);
    f.codec = static_cast<uint8_t>(cam.codec);
    f.kind = 0;
    // With stampCounter the stamp is the camera's frame number on this connection; otherwise it is
    // the time, microseconds first.
    f.stamp = m_scenario.stampCounter ? std::array<uint32_t, 2>{count, 0} : std::array<uint32_t, 2>{us, uint32_t(sec)};
    const std::vector<uint8_t>& payload = clip->payloads[pos];
    // Width and height are the clip's own, so they describe the payload really sent.
    f.info = {static_cast<uint32_t>(payload.size()), uint32_t(clip->width), uint32_t(clip->height),
              m_scenario.streamFlag};
    Send(c, "201", BuildMediaFrame(f, payload, VideoWordsBigEndian(m_scenario, cam.codec)));
}

// The codec comes from the caller, because the audio link also sends sound for cameras that have
// no codec configured.
void CTkRecorder::SendAudioBlock(const std::shared_ptr<Connection>& c, int camera, int codec) {
    std::shared_ptr<const AudioClip> clip = AudioClipFor(codec);
    if (!clip) return;
    size_t pos = 0;
    {
        std::lock_guard<std::mutex> lock(c->stateLock);
        pos = c->audioPos[size_t(camera)] % clip->blocks.size();
        c->audioPos[size_t(camera)] = (pos + 1) % clip->blocks.size();
    }
    int64_t sec = 0;
    uint32_t us = 0;
    Now(&sec, &us);
    MediaFrameFields f;
    f.time = static_cast<uint32_t>(sec);
    f.camera = static_cast<uint8_t>(camera);
    f.codec = static_cast<uint8_t>(codec);
    f.stamp = {us, static_cast<uint32_t>(sec)};
    const std::vector<uint8_t>& payload = clip->blocks[pos];
    f.info = {static_cast<uint32_t>(payload.size()), clip->info1, clip->info2, 0};
    Send(c, "202", BuildMediaFrame(f, payload, !m_scenario.LittleEndian()));
}

// Runs as the connection's ticker thread. It sleeps until the nearest deadline or a changed mask,
// copies the masks, and sends what is due. At 25 frames a second the video period is 40000
// microseconds.
void CTkRecorder::TickLoop(const std::shared_ptr<Connection>& c) {
    const auto videoPeriod = std::chrono::microseconds(1000000 / m_scenario.fps);
    const auto audioPeriod = std::chrono::milliseconds(100);
    const auto keepPeriod = std::chrono::milliseconds(m_scenario.keepAliveMs);
    auto nextVideo = Clock::now(), nextAudio = Clock::now(), nextKeep = Clock::now() + keepPeriod;
    while (!m_stop && !c->closed) {
        uint32_t live = 0, listen = 0;
        {
            std::unique_lock<std::mutex> lock(c->stateLock);
            // Stop and Close notify without holding stateLock, so a wake-up can be missed; this
            // cap bounds the delay. The wait has no condition, which is harmless because each
            // deadline is checked against the clock below.
            auto wake = Clock::now() + std::chrono::milliseconds(200);
            if (c->liveMask) wake = std::min(wake, std::min(nextVideo, nextAudio));
            if (c->listenMask) wake = std::min(wake, nextAudio);
            if (m_scenario.keepAliveMs && c->loggedIn) wake = std::min(wake, nextKeep);
            c->stateCv.wait_until(lock, wake);
            // Copied so that sending happens without stateLock, which SendLiveFrame and
            // SendAudioBlock take themselves.
            live = c->liveMask;
            listen = c->listenMask;
        }
        if (m_stop || c->closed) break;
        const auto now = Clock::now();
        // While nothing is streamed the deadline moves along with the clock, so a new stream
        // starts at once and does not catch up on idle time.
        if (!live) nextVideo = now;
        if (live && now >= nextVideo) {
            for (int i = 0; i < m_scenario.cameras; ++i)
                if (live >> i & 1 && !m_scenario.camera[size_t(i)].off) SendLiveFrame(c, i);
            nextVideo += videoPeriod;
            // Missed frames are skipped rather than sent in a burst. At 40 ms a frame due at 0 but
            // handled at 100 gives 40, which is past, so the next is due at 140.
            if (nextVideo < now) nextVideo = now + videoPeriod;
        }
        if (!live && !listen) nextAudio = now;
        if ((live || listen) && now >= nextAudio) {
            for (int i = 0; i < m_scenario.cameras; ++i) {
                const int codec = m_scenario.camera[size_t(i)].audioCodec;
                // The live mask is set only on main connections and the listen mask only on the
                // audio link, so a connection uses just one of these two lines. A listened camera
                // without a codec is sent codec 13.
                if (live >> i & 1 && codec) SendAudioBlock(c, i, codec);
                if (listen >> i & 1) SendAudioBlock(c, i, codec ? codec : 13);
            }
            nextAudio += audioPeriod;
            if (nextAudio < now) nextAudio = now + audioPeriod;
        }
        // A keepAliveMs of 0 turns this off. The audio link never logs in, so it gets no "801".
        if (m_scenario.keepAliveMs && c->loggedIn && now >= nextKeep) {
            Send(c, "801", {});
            nextKeep = now + keepPeriod;
        }
    }
    c->tickerDone = true;
}

// Names from the setup files take the place of the scenario's in a copy, so an uploaded setup
// shows in the camera table while m_scenario stays unchanged.
std::vector<uint8_t> CTkRecorder::CameraTable() const {
    const std::vector<std::string> names = SetupCameraNames(m_scenario, m_setup->Files());
    if (names.empty()) return BuildCameraTable(m_scenario);
    TkScenario named = m_scenario;
    for (size_t i = 0; i < names.size() && i < named.camera.size(); ++i) named.camera[i].name = names[i];
    return BuildCameraTable(named);
}

// The client gets no direct reply; a refused upload is only logged and noted. When the files carry
// camera names, a fresh "212" goes to all logged-in clients, the sender included.
void CTkRecorder::HandleSetupUpload(const std::shared_ptr<Connection>& c, const TkMessage& m) {
    std::vector<TkSetupFile> files;
    std::string why;
    std::string line = "connection " + std::to_string(c->id) + ": setup upload";
    if (!ParseSetupUpload(m.body, &files, &why)) {
        line += " refused: " + why;
    } else {
        for (const TkSetupChange& change : m_setup->TakeUpload(files)) line += "; " + DescribeSetupChange(change);
    }
    Log(line);
    {
        // The line is kept here even when the scenario silences the log, so SetupUploads can still
        // report it.
        std::lock_guard<std::mutex> lock(m_setupLogLock);
        m_setupUploads.push_back(line);
    }
    // The clients learn changed camera names as after any camera change.
    if (!files.empty() && !SetupCameraNames(m_scenario, files).empty()) SendNotice("212", CameraTable());
}

std::vector<TkSetupFile> CTkRecorder::SetupFiles() const { return m_setup->Files(); }

// Swaps the stored set without telling connected clients; they see it when they next ask.
void CTkRecorder::ReplaceSetupFiles(std::vector<TkSetupFile> files) { m_setup->Reset(std::move(files)); }

std::vector<std::string> CTkRecorder::SetupUploads() const {
    std::lock_guard<std::mutex> lock(m_setupLogLock);
    return m_setupUploads;
}

// Sends to logged-in main connections, one after another, so a slow client delays those after it.
// The result is how many were addressed, not how many got the bytes.
int CTkRecorder::SendNotice(const std::string& code, const std::vector<uint8_t>& body) {
    std::vector<std::shared_ptr<Connection>> targets;
    {
        // Targets are only collected under the lock, because Write takes m_connLock too and
        // sending here would deadlock.
        std::lock_guard<std::mutex> lock(m_connLock);
        for (const auto& c : m_connections)
            if (!c->closed && c->loggedIn && !c->audioLink) targets.push_back(c);
    }
    for (const auto& c : targets) Send(c, code, body);
    return static_cast<int>(targets.size());
}

int CTkRecorder::SendMotion(uint32_t bits) {
    int64_t s = 0;
    uint32_t us = 0;
    Now(&s, &us);
    return SendNotice("833", Words({bits, static_cast<uint32_t>(s)}));
}
int CTkRecorder::SendVideoLoss(uint32_t bits) {
    int64_t s = 0;
    uint32_t us = 0;
    Now(&s, &us);
    return SendNotice("831", Words({bits, static_cast<uint32_t>(s)}));
}
int CTkRecorder::SendSensor(uint32_t input) {
    int64_t s = 0;
    uint32_t us = 0;
    Now(&s, &us);
    return SendNotice("843", Words({input, 1, static_cast<uint32_t>(s)}));
}
int CTkRecorder::SendDiskDamaged(uint32_t value) { return SendNotice("837", Word(value)); }
int CTkRecorder::SendDiskChanged() { return SendNotice("870", {}); }
int CTkRecorder::SendNoVideo(uint32_t camera) { return SendNotice("811", Word(camera)); }
int CTkRecorder::SendVideoPresence(uint32_t mask) { return SendNotice("812", Word(mask)); }
int CTkRecorder::SendPtzNotice(int status, int speed) { return SendNotice("500", BuildPtzNotice(status, speed)); }

// Works on a copy of the received messages, and entries that do not decode as such a command are
// skipped.
std::vector<TkPtzCommand> CTkRecorder::ReceivedPtz() const {
    std::vector<TkPtzCommand> out;
    for (const TkReceived& r : Received()) {
        TkPtzCommand c;
        if (DecodePtzCommand(r, &c)) out.push_back(c);
    }
    return out;
}

std::vector<TkAtmPosQuery> CTkRecorder::ReceivedAtmPosQueries() const {
    std::vector<TkAtmPosQuery> out;
    for (const TkReceived& r : Received()) {
        TkAtmPosQuery q;
        if (r.code == "851" && DecodeAtmPosQuery(r.body, &q)) out.push_back(std::move(q));
    }
    return out;
}

int CTkRecorder::SendQuery() { return SendNotice("241", {}); }
int CTkRecorder::SendQuietKeepAlive() { return SendNotice("804", {}); }

// The body always has kMaxCameras bytes: missing states are 0 and surplus ones are cut off.
int CTkRecorder::SendEventStates(const std::vector<uint8_t>& states) {
    std::vector<uint8_t> body(kMaxCameras, 0);
    std::copy_n(states.begin(), std::min(states.size(), body.size()), body.begin());
    return SendNotice("442", body);
}

// Writes six bytes per camera slot: width and height with the low byte first, the frame rate and a
// fixed 2. A 1920 by 1080 camera at 25 gives 80 07 38 04 19 02 in hex. Slots past the configured
// cameras are zero apart from the last byte, and m_scenario.camera must have an entry for them
// too.
int CTkRecorder::SendRecordSettings() {
    std::vector<uint8_t> body;
    for (int i = 0; i < kMaxCameras; ++i) {
        const TkCamera& cam = m_scenario.camera[size_t(i)];
        const uint16_t w = i < m_scenario.cameras ? uint16_t(cam.width) : 0;
        const uint16_t h = i < m_scenario.cameras ? uint16_t(cam.height) : 0;
        const uint8_t entry[6] = {uint8_t(w),
                                  uint8_t(w >> 8),
                                  uint8_t(h),
                                  uint8_t(h >> 8),
                                  uint8_t(i < m_scenario.cameras ? m_scenario.fps : 0),
                                  2};
        body.insert(body.end(), entry, entry + 6);
    }
    return SendNotice("820", body);
}

int CTkRecorder::SendCallUp(uint8_t state, uint8_t region, uint8_t area, uint8_t address) {
    return SendNotice("845", {0, 0, 0, 0, state, region, area, address});
}

// Runs one text command and returns whether it was understood; reply may be null. An empty line is
// accepted and does nothing.
bool CTkRecorder::RunCommand(const std::string& line, std::string* reply) {
    std::istringstream in(line);
    std::string verb, arg;
    in >> verb;
    std::vector<std::string> args;
    while (in >> arg) args.push_back(arg);
    // Reads argument i as an unsigned 32-bit number, decimal or 0x. "-1" wraps to a huge 64-bit
    // value and is refused by the range test.
    auto number = [&](size_t i, uint32_t* v) {
        if (i >= args.size()) return false;
        errno = 0;
        char* end = nullptr;
        const unsigned long long n = std::strtoull(args[i].c_str(), &end, 0);
        if (errno || !end || *end || n > 0xFFFFFFFFull) return false;
        *v = static_cast<uint32_t>(n);
        return true;
    };
    uint32_t v = 0;
    // Stays negative until a command has run, which is how an unknown verb is told from one that
    // reached no client.
    int reached = -1;
    if (verb.empty()) {
        if (reply) *reply = "";
        return true;
    }
    // The number is part of each condition, so a missing or bad one falls through the whole chain
    // and ends in the usage text.
    if (verb == "motion" && number(0, &v)) reached = SendMotion(v);
    else if (verb == "video-loss" && number(0, &v)) reached = SendVideoLoss(v);
    else if (verb == "sensor" && number(0, &v)) reached = SendSensor(v);
    else if (verb == "disk-damaged" && number(0, &v)) reached = SendDiskDamaged(v);
    else if (verb == "disk-changed") reached = SendDiskChanged();
    else if (verb == "no-video" && number(0, &v)) reached = SendNoVideo(v);
    else if (verb == "video-presence" && number(0, &v)) reached = SendVideoPresence(v);
    else if (verb == "ptz-notice" && args.size() == 2) {
        int status = 0, speed = 0;
        if (!SignedByte(args[0], &status) || !SignedByte(args[1], &speed)) {
            if (reply) *reply = "ptz-notice: STATUS and SPEED are numbers from -128 to 127";
            return false;
        }
        reached = SendPtzNotice(status, speed);
    } else if (verb == "query") reached = SendQuery();
    else if (verb == "keep-alive-quiet") reached = SendQuietKeepAlive();
    else if (verb == "freeze" || verb == "thaw") {
        Freeze(verb == "freeze");
        // Not a count of clients, as a freeze covers the whole recorder; a value of 0 or more just
        // marks the command as done.
        reached = 1;
    } else if (verb == "event-states") {
        std::vector<uint8_t> states;
        // Stops at the first argument that is not a number and drops the rest. Values keep only
        // their low 8 bits, so 256 becomes 0.
        for (size_t i = 0; i < args.size() && number(i, &v); ++i) states.push_back(static_cast<uint8_t>(v));
        reached = SendEventStates(states);
    } else if (verb == "record-settings") reached = SendRecordSettings();
    else if (verb == "call-up" && args.size() == 4) {
        uint32_t w[4] = {};
        bool ok = true;
        for (size_t i = 0; i < 4; ++i) ok = ok && number(i, &w[i]);
        if (ok) reached = SendCallUp(uint8_t(w[0]), uint8_t(w[1]), uint8_t(w[2]), uint8_t(w[3]));
    } else if (verb == "search-result" && !args.empty() && (args[0] == "972" || args[0] == "975" || args[0] == "978")) {
        // The end of a search with a result code (a little-endian word).
        v = 0;
        // Without a code the search ends with 0.
        if (args.size() > 1 && !number(1, &v)) {
            if (reply) *reply = "search-result: '" + args[1] + "' is not a number";
            return false;
        }
        reached = SendNotice(args[0], Word(v));
    } else if (verb == "send" && !args.empty() && IsCommandCode(args[0])) {
        std::vector<uint8_t> body;
        // Each further argument adds one word to the body, in order. The body is complete before
        // anything is sent, so a bad argument sends nothing.
        for (size_t i = 1; i < args.size(); ++i) {
            if (!number(i, &v)) {
                if (reply) *reply = "send: '" + args[i] + "' is not a number";
                return false;
            }
            const std::vector<uint8_t> w = Word(v);
            body.insert(body.end(), w.begin(), w.end());
        }
        reached = SendNotice(args[0], body);
    }
    // Zero is a success: the command was valid, but no client was logged in.
    if (reached < 0) {
        if (reply)
            *reply = "unknown command '" + line +
                     "' (motion BITS, video-loss BITS, sensor INPUT, disk-damaged VALUE, disk-changed, "
                     "no-video CAMERA, video-presence MASK, query, keep-alive-quiet, ptz-notice STATUS SPEED, "
                     "event-states B..., record-settings, call-up STATE REGION AREA ADDRESS, "
                     "search-result 972|975|978 [CODE], send CODE [WORD...])";
        return false;
    }
    if (reply) *reply = "sent to " + std::to_string(reached) + " connection(s)";
    return true;
}

}  // namespace tk_recorder
