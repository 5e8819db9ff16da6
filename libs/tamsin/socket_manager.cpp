#include "libs/tamsin/socket_manager.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include "libs/tamsin/socket_error.h"
#include "libs/tamsin/socket_setup.h"
#include "platform/win/last_error.h"

namespace tamsin {

namespace {

constexpr uint64_t kWakeTag = UINT64_MAX;
constexpr int kReceiveBlocks = CSocketManager::kMaxConnections;
constexpr int kSendBlocks = 2 * CSocketManager::kMaxConnections;
// Keep-alive: first probe after 60,000 ms of silence, then every 2,000 ms.
constexpr int kKeepAliveIdleSeconds = 60;
constexpr int kKeepAliveIntervalSeconds = 2;

uint64_t Tag(uint32_t generation, int index) {
    return (static_cast<uint64_t>(generation) << 32) | static_cast<uint32_t>(index);
}

}  // namespace

struct CSocketManager::Slot {
    std::mutex lock;
    CONNECTION_CONTEXT* context = nullptr;
    int fd = -1;
    int index = 0;
    uint32_t generation = 0;
    bool open = false;
    bool receivePending = false;
    char* receiveBuffer = nullptr;
    size_t receiveLength = 0;
    // Bytes the system has not taken yet, in call order: a ring of kSendBacklog bytes.
    std::byte* backlog = nullptr;
    size_t backlogHead = 0;
    size_t backlogSize = 0;
    size_t flushed = 0;  // bytes sent since the last send completion
    uint32_t armed = 0;  // epoll events currently armed (one-shot)
    // Bytes received ahead of the receives asked for: one system call takes
    // whatever the socket holds (up to kReadAhead), and small receives, such
    // as the length word of a message, are served from here.
    std::byte* ahead = nullptr;
    size_t aheadStart = 0;
    size_t aheadEnd = 0;
};

CSocketManager::CSocketManager()
    : m_contextPool(kMaxConnections, CBlockPool::SizeFor<CONNECTION_CONTEXT>()),
      m_receivePool(kReceiveBlocks, CBlockPool::SizeFor<IO_BLOCK>()),
      m_sendPool(kSendBlocks, CBlockPool::SizeFor<IO_BLOCK>()),
      m_port(kMaxConnections, kPostedPackets),
      m_slots(std::make_unique<Slot[]>(kMaxConnections)) {
    m_connections.reserve(kMaxConnections);
    // Memory of a connection is taken only once it sends or receives.
    void* region = mmap(nullptr, kSendBacklog * kMaxConnections, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region != MAP_FAILED) m_backlogRegion = static_cast<std::byte*>(region);
    region = mmap(nullptr, kReadAhead * kMaxConnections, PROT_READ | PROT_WRITE,
                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region != MAP_FAILED) m_aheadRegion = static_cast<std::byte*>(region);
    for (int i = 0; i < kMaxConnections; ++i) {
        m_slots[i].index = i;
        if (m_backlogRegion) m_slots[i].backlog = m_backlogRegion + static_cast<size_t>(i) * kSendBacklog;
        if (m_aheadRegion) m_slots[i].ahead = m_aheadRegion + static_cast<size_t>(i) * kReadAhead;
    }
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_epoll >= 0 && m_wake >= 0 && m_backlogRegion) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = kWakeTag;
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev) == 0) m_reactor = std::thread([this] { ReactorLoop(); });
    }
}

CSocketManager::~CSocketManager() {
    Shutdown();
    m_stop = true;
    if (m_reactor.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t r = write(m_wake, &one, sizeof one);
        m_reactor.join();
    }
    if (m_wake >= 0) close(m_wake);
    if (m_epoll >= 0) close(m_epoll);
    if (m_backlogRegion) munmap(m_backlogRegion, kSendBacklog * kMaxConnections);
    if (m_aheadRegion) munmap(m_aheadRegion, kReadAhead * kMaxConnections);
}

bool CSocketManager::Fail(win::DWORD code) {
    m_lastError = code;
    SetSocketError(code);
    return false;
}

CONNECTION_CONTEXT* CSocketManager::FindLocked(win::UINT id) const {
    CONNECTION_CONTEXT* found = nullptr;
    for (CONNECTION_CONTEXT* c : m_connections) {
        if (c->socket == id) found = c;
    }
    return found;
}

CSocketManager::Slot* CSocketManager::LockConnection(win::UINT id, std::unique_lock<std::mutex>& slotLock) {
    std::lock_guard list(m_listLock);
    CONNECTION_CONTEXT* context = FindLocked(id);
    if (!context) {
        Fail(WSAENOTSOCK);
        return nullptr;
    }
    if (context->socket == 0) {
        Fail(ERR_SOCKET_NOT_CREATED);
        return nullptr;
    }
    Slot& slot = m_slots[m_contextPool.IndexOf(context)];
    slotLock = std::unique_lock(slot.lock);
    return &slot;
}

win::UINT CSocketManager::ConnectEx(const char* host, int port, int timeoutSeconds) {
    {
        std::lock_guard list(m_listLock);
        m_host = host ? host : "";
        m_lastPort = port;
    }
    if (!m_reactor.joinable()) return Fail(10093), 0;

    auto* context = static_cast<CONNECTION_CONTEXT*>(m_contextPool.Take());
    auto* receiveBlock = static_cast<IO_BLOCK*>(m_receivePool.Take());
    auto* sendBlock = static_cast<IO_BLOCK*>(m_sendPool.Take());
    auto releaseBlocks = [&] {
        m_contextPool.GiveBack(context);
        m_receivePool.GiveBack(receiveBlock);
        m_sendPool.GiveBack(sendBlock);
    };
    if (!context || !receiveBlock || !sendBlock) {
        releaseBlocks();
        return Fail(WSAENOBUFS), 0;
    }

    addrinfo* result = nullptr;
    if (const win::DWORD code = Resolve(host, port, &result)) {
        releaseBlocks();
        return Fail(code), 0;
    }

    win::DWORD error = 0;
    const int fd = OpenSocket(result, SOCK_NONBLOCK, &error);
    if (fd >= 0) {
        const int on = 1;
        if (setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0 ||
            setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleSeconds, sizeof(int)) != 0 ||
            setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalSeconds, sizeof(int)) != 0) {
            error = WsaErrorFromErrno(errno);
        }
    }
    if (!error && connect(fd, result->ai_addr, result->ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            error = WsaErrorFromErrno(errno);
        } else {
            using Clock = std::chrono::steady_clock;
            const int seconds = std::clamp(timeoutSeconds, 0, INT_MAX / 1000);
            const auto deadline = Clock::now() + std::chrono::seconds(seconds);
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                pollfd p{fd, POLLOUT, 0};
                const int r = poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
                if (r < 0 && errno == EINTR) continue;
                if (r < 0) error = WsaErrorFromErrno(errno);
                else if (r == 0) error = WSAETIMEDOUT;
                break;
            }
            if (!error) {
                // The socket's own error decides: a refused connect is never a connection.
                int soError = 0;
                socklen_t size = sizeof soError;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &size) != 0) soError = errno;
                if (soError != 0) error = WsaErrorFromErrno(soError);
            }
        }
    }
    freeaddrinfo(result);

    Slot& slot = m_slots[m_contextPool.IndexOf(context)];
    if (!error) {
        std::lock_guard guard(slot.lock);
        epoll_event ev{};
        ev.events = EPOLLONESHOT;
        ev.data.u64 = Tag(slot.generation + 1, slot.index);
        if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev) != 0) {
            error = WsaErrorFromErrno(errno);
        } else {
            context->socket = static_cast<win::DWORD>(fd);
            context->error = 0;
            context->sendBlock = sendBlock;
            context->receiveBlock = receiveBlock;
            sendBlock->op = IO_OP_SEND;
            receiveBlock->op = IO_OP_RECEIVE;
            slot.context = context;
            slot.fd = fd;
            ++slot.generation;
            slot.open = true;
            slot.receivePending = false;
            slot.backlogHead = slot.backlogSize = slot.flushed = 0;
            slot.aheadStart = slot.aheadEnd = 0;
            slot.armed = 0;
        }
    }
    if (error) {
        if (fd >= 0) close(fd);
        releaseBlocks();
        return Fail(error), 0;
    }
    std::lock_guard list(m_listLock);
    if (m_shutdown) {
        CloseLocked(context);
        return Fail(10093), 0;
    }
    m_connections.push_back(context);
    return static_cast<win::UINT>(fd);
}

win::DWORD CSocketManager::ErrorCodeFor(win::UINT id) {
    if (id != 0) {
        std::lock_guard list(m_listLock);
        if (const CONNECTION_CONTEXT* context = FindLocked(id)) {
            std::lock_guard guard(m_slots[m_contextPool.IndexOf(context)].lock);
            return static_cast<win::DWORD>(context->error);
        }
    }
    if (const win::DWORD last = m_lastError) return last;
    return win::GetLastError();
}

void CSocketManager::CompleteSend(Slot& slot, win::DWORD bytes, win::DWORD error) {
    Completion c;
    c.key = reinterpret_cast<win::UINT_PTR>(slot.context);
    c.bytes = bytes;
    c.overlapped = &slot.context->sendBlock->overlapped;
    c.error = error;
    c.connection = slot.index;
    c.send = true;
    m_port.PushIo(c);
}

void CSocketManager::CompleteReceive(Slot& slot, win::DWORD bytes, win::DWORD error) {
    slot.receivePending = false;
    IO_BLOCK* block = slot.context->receiveBlock;
    block->overlapped.Internal = error;
    block->overlapped.InternalHigh = bytes;
    if (error != 0) {
        slot.context->error = static_cast<win::INT>(error);
        m_lastError = error;
    }
    Completion c;
    c.key = reinterpret_cast<win::UINT_PTR>(slot.context);
    c.bytes = bytes;
    c.overlapped = &block->overlapped;
    c.error = error;
    c.connection = slot.index;
    m_port.PushIo(c);
}

win::DWORD CSocketManager::TryReceive(Slot& slot) {
    for (;;) {
        if (slot.aheadEnd > slot.aheadStart) {
            // Bytes already taken from the socket go first; what the receive
            // still wants comes straight from the socket when it is there.
            size_t n = std::min(slot.aheadEnd - slot.aheadStart, slot.receiveLength);
            std::memcpy(slot.receiveBuffer, slot.ahead + slot.aheadStart, n);
            slot.aheadStart += n;
            if (slot.aheadStart == slot.aheadEnd) {
                slot.aheadStart = slot.aheadEnd = 0;
                if (n < slot.receiveLength) {
                    ssize_t more;
                    do more = recv(slot.fd, slot.receiveBuffer + n, slot.receiveLength - n, MSG_DONTWAIT);
                    while (more < 0 && errno == EINTR);
                    // A failure or the end shows at the next receive.
                    if (more > 0) n += static_cast<size_t>(more);
                }
            }
            CompleteReceive(slot, static_cast<win::DWORD>(n), 0);
            return 0;
        }
        const bool small = slot.ahead && slot.receiveLength < kReadAhead;
        const ssize_t n = small ? recv(slot.fd, slot.ahead, kReadAhead, MSG_DONTWAIT)
                                : recv(slot.fd, slot.receiveBuffer, slot.receiveLength, MSG_DONTWAIT);
        if (n > 0 && small) {
            slot.aheadStart = 0;
            slot.aheadEnd = static_cast<size_t>(n);
            continue;
        }
        if (n >= 0) {
            CompleteReceive(slot, static_cast<win::DWORD>(n), 0);
            return 0;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return WSAEWOULDBLOCK;
        slot.receivePending = false;
        return WsaErrorFromErrno(errno);
    }
}

win::DWORD CSocketManager::Rearm(Slot& slot) {
    uint32_t want = 0;
    if (slot.receivePending) want |= EPOLLIN;
    if (slot.backlogSize > 0) want |= EPOLLOUT;
    if (want == 0 || (want & ~slot.armed) == 0) return 0;
    epoll_event ev{};
    ev.events = want | EPOLLONESHOT;
    ev.data.u64 = Tag(slot.generation, slot.index);
    if (epoll_ctl(m_epoll, EPOLL_CTL_MOD, slot.fd, &ev) != 0) return WsaErrorFromErrno(errno);
    slot.armed = want;
    return 0;
}

int CSocketManager::RecordError(Slot& slot, win::DWORD code) {
    slot.context->error = static_cast<win::INT>(code);
    Fail(code);
    return 1;
}

int CSocketManager::ArmReceive(Slot& slot, char* buffer, size_t length) {
    slot.receiveBuffer = buffer;
    slot.receiveLength = length;
    slot.receivePending = true;
    win::DWORD code = TryReceive(slot);
    if (code == WSAEWOULDBLOCK) code = Rearm(slot);
    if (code == 0) return 0;
    slot.receivePending = false;
    return RecordError(slot, code);
}

int CSocketManager::PostReceive(win::UINT id, int length) {
    if (length < 1 || length > IO_BLOCK_DATA_SIZE) return Fail(WSAEINVAL), 1;
    std::unique_lock<std::mutex> lock;
    Slot* slot = LockConnection(id, lock);
    if (!slot) return 1;
    if (slot->receivePending) return RecordError(*slot, WSAEINPROGRESS);
    IO_BLOCK* block = slot->context->receiveBlock;
    block->wsaBuf.len = static_cast<win::ULONG>(length);
    block->wsaBuf.buf = block->data;
    block->overlapped = {};
    block->op = IO_OP_RECEIVE;
    block->received = 0;
    block->expected = 0;
    block->posted = 1;
    return ArmReceive(*slot, block->data, static_cast<size_t>(length));
}

int CSocketManager::WSAReceiveData(win::UINT id, char* buffer, int length) {
    if (!buffer) return Fail(WSAEFAULT), 1;
    if (length < 1) return Fail(WSAEINVAL), 1;
    std::unique_lock<std::mutex> lock;
    Slot* slot = LockConnection(id, lock);
    if (!slot) return 1;
    if (slot->receivePending) return RecordError(*slot, WSAEINPROGRESS);
    IO_BLOCK* block = slot->context->receiveBlock;
    // Continue behind the bytes the receive thread already has.
    char* target = buffer + block->received;
    block->wsaBuf.len = static_cast<win::ULONG>(length);
    block->wsaBuf.buf = target;
    block->overlapped = {};
    block->op = IO_OP_RECEIVE;
    block->userBuffer = buffer;
    return ArmReceive(*slot, target, static_cast<size_t>(length));
}

int CSocketManager::WSASendData(win::UINT id, const char* data, int length) {
    if (length < 0 || (length > 0 && !data)) return Fail(WSAEFAULT), 1;
    std::unique_lock<std::mutex> lock;
    Slot* slot = LockConnection(id, lock);
    if (!slot) return 1;
    if (length == 0) return 0;
    const size_t total = static_cast<size_t>(length);
    // A message is taken whole or not at all, so what leaves stays framed.
    if (total > kSendBacklog - slot->backlogSize) return RecordError(*slot, WSAENOBUFS);

    size_t sent = 0;
    if (slot->backlogSize == 0) {
        for (;;) {
            const ssize_t n = send(slot->fd, data, total, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n >= 0) {
                sent = static_cast<size_t>(n);
                break;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            return RecordError(*slot, WsaErrorFromErrno(errno));
        }
        if (sent == total) {
            CompleteSend(*slot, static_cast<win::DWORD>(total), 0);
            return 0;
        }
    }
    // Queue the rest behind what is already waiting.
    size_t left = total - sent;
    const char* from = data + sent;
    size_t tail = (slot->backlogHead + slot->backlogSize) % kSendBacklog;
    while (left > 0) {
        const size_t piece = std::min(left, kSendBacklog - tail);
        std::memcpy(slot->backlog + tail, from, piece);
        from += piece;
        left -= piece;
        tail = (tail + piece) % kSendBacklog;
    }
    slot->backlogSize += total - sent;
    slot->flushed += sent;
    if (const win::DWORD code = Rearm(*slot)) return RecordError(*slot, code);
    return 0;
}

void CSocketManager::Flush(Slot& slot) {
    while (slot.backlogSize > 0) {
        iovec parts[2];
        const size_t first = std::min(slot.backlogSize, kSendBacklog - slot.backlogHead);
        parts[0] = {slot.backlog + slot.backlogHead, first};
        parts[1] = {slot.backlog, slot.backlogSize - first};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = parts[1].iov_len > 0 ? 2 : 1;
        const ssize_t n = sendmsg(slot.fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            slot.backlogHead = (slot.backlogHead + static_cast<size_t>(n)) % kSendBacklog;
            slot.backlogSize -= static_cast<size_t>(n);
            slot.flushed += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // The connection is broken: what waits can never leave.
        const win::DWORD code = n < 0 ? WsaErrorFromErrno(errno) : WSAESHUTDOWN;
        slot.backlogHead = slot.backlogSize = slot.flushed = 0;
        slot.context->error = static_cast<win::INT>(code);
        m_lastError = code;
        CompleteSend(slot, 0, code);
        return;
    }
    if (slot.flushed > 0) {
        CompleteSend(slot, static_cast<win::DWORD>(std::min<size_t>(slot.flushed, UINT32_MAX)), 0);
        slot.flushed = 0;
    }
}

void CSocketManager::ReactorLoop() {
    epoll_event events[64];
    while (!m_stop) {
        const int n = epoll_wait(m_epoll, events, 64, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            const uint64_t tag = events[i].data.u64;
            if (tag == kWakeTag) {
                uint64_t count;
                [[maybe_unused]] ssize_t r = read(m_wake, &count, sizeof count);
                continue;
            }
            const int index = static_cast<int>(tag & 0xFFFFFFFFu);
            if (index < 0 || index >= kMaxConnections) continue;
            Slot& slot = m_slots[index];
            std::lock_guard guard(slot.lock);
            if (!slot.open || slot.generation != static_cast<uint32_t>(tag >> 32)) continue;
            slot.armed = 0;
            if (slot.receivePending) {
                const win::DWORD code = TryReceive(slot);
                if (code != 0 && code != WSAEWOULDBLOCK) CompleteReceive(slot, 0, code);
            }
            if (slot.backlogSize > 0) Flush(slot);
            if (const win::DWORD code = Rearm(slot); code != 0 && slot.receivePending) CompleteReceive(slot, 0, code);
        }
    }
}

int CSocketManager::GetCompletionStatus(win::UINT_PTR* key, win::DWORD* bytes, OVERLAPPED** overlapped) {
    if (!key || !bytes || !overlapped) {
        SetSocketError(win::ERROR_INVALID_PARAMETER);
        return 1;
    }
    Completion c;
    if (!m_port.Pop(c)) {
        *key = 0;
        *bytes = 0;
        *overlapped = nullptr;
        SetSocketError(ERROR_ABANDONED_WAIT_0);
        return 1;
    }
    *key = c.key;
    *bytes = c.bytes;
    *overlapped = c.overlapped;
    if (c.error != 0) {
        SetSocketError(c.error);
        return 1;
    }
    return 0;
}

int CSocketManager::PostCompletionStatus(win::UINT_PTR key, win::DWORD bytes, OVERLAPPED* overlapped) {
    Completion c;
    c.key = key;
    c.bytes = bytes;
    c.overlapped = overlapped;
    if (!m_port.PushPosted(c)) return Fail(win::ERROR_NOT_ENOUGH_QUOTA), 1;
    return 0;
}

int CSocketManager::IsValidConnection(win::UINT id) {
    if (id == 0) return 1;
    std::lock_guard list(m_listLock);
    return FindLocked(id) ? 0 : 1;
}

bool CSocketManager::CloseLocked(CONNECTION_CONTEXT* context) {
    const int index = m_contextPool.IndexOf(context);
    if (index < 0) return true;
    Slot& slot = m_slots[index];
    std::lock_guard guard(slot.lock);
    int closed = 0;
    if (slot.fd >= 0) {
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, slot.fd, nullptr);
        // The descriptor is released even when close reports EINTR.
        closed = close(slot.fd);
        if (closed != 0 && errno == EINTR) closed = 0;
    }
    const int closeErrno = errno;
    context->socket = 0;
    slot.fd = -1;
    slot.open = false;
    ++slot.generation;
    slot.receivePending = false;
    slot.backlogHead = slot.backlogSize = slot.flushed = 0;
    slot.aheadStart = slot.aheadEnd = 0;
    slot.armed = 0;
    if (closed != 0) {
        Fail(WsaErrorFromErrno(closeErrno));
        return false;
    }
    m_port.Purge(index);
    slot.context = nullptr;
    m_sendPool.GiveBack(context->sendBlock);
    m_receivePool.GiveBack(context->receiveBlock);
    m_contextPool.GiveBack(context);
    return true;
}

int CSocketManager::CloseConnection(win::UINT id) {
    std::lock_guard list(m_listLock);
    CONNECTION_CONTEXT* context = FindLocked(id);
    if (!context) return 0;
    if (CloseLocked(context)) m_connections.erase(std::find(m_connections.begin(), m_connections.end(), context));
    return 0;
}

int CSocketManager::CloseAllConnection() {
    std::lock_guard list(m_listLock);
    while (!m_connections.empty()) {
        if (!CloseLocked(m_connections.front())) break;
        m_connections.erase(m_connections.begin());
    }
    return 0;
}

void CSocketManager::Shutdown() {
    {
        std::lock_guard list(m_listLock);
        m_shutdown = true;
        for (CONNECTION_CONTEXT* context : m_connections) CloseLocked(context);
        m_connections.clear();
    }
    m_port.Shutdown();
}

}  // namespace tamsin
