#include "bclib/os_socket.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>

namespace brask {
namespace {

constexpr int kStopCheckMs = 50;

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

// 1 ready, 0 time ran out (or stop), -1 failed.
int WaitFor(int s, short events, int64_t deadline, const std::atomic<bool>* keepGoing = nullptr) {
    for (;;) {
        if (keepGoing && !keepGoing->load(std::memory_order_relaxed)) return 0;
        const int64_t left = deadline - os_now_ms();
        if (left <= 0) return 0;
        int slice = static_cast<int>(std::min<int64_t>(left, INT_MAX));
        if (keepGoing) slice = std::min(slice, kStopCheckMs);
        pollfd p{s, events, 0};
        const int r = poll(&p, 1, slice);
        if (r > 0) return 1;  // errors and hang-ups show in the next call
        if (r < 0 && errno != EINTR) return -1;
    }
}

}  // namespace

int64_t os_now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

namespace {

// Sends all n bytes, at most `piece` bytes a send: n, or -1. A non-blocking
// send that finds the buffer full waits for room with a poll, within the
// total time; a blocking send waits inside the send, each wait bounded by
// the socket's send time-out, and the total time is checked after a piece.
int SendPieces(int s, const void* bytes, size_t n, int timeoutMs, size_t piece, bool blocking) {
    if (n > INT_MAX || (n && !bytes) || piece == 0) return -1;
    const auto* p = static_cast<const uint8_t*>(bytes);
    const int64_t deadline = os_now_ms() + timeoutMs;
    const int flags = blocking ? MSG_NOSIGNAL : MSG_NOSIGNAL | MSG_DONTWAIT;
    size_t done = 0;
    while (done < n) {
        const size_t chunk = std::min(piece, n - done);
        const ssize_t r = send(s, p + done, chunk, flags);
        if (blocking) {
            if (r > 0) {
                done += static_cast<size_t>(r);
            } else if (r == 0 || errno != EINTR) {
                return -1;  // failed, or the socket's send time-out ran out
            }
            if (done < n && os_now_ms() >= deadline) return -1;
            continue;
        }
        if (r > 0) {
            done += static_cast<size_t>(r);
            // A short send filled the buffer: wait for room before the next
            // piece instead of finding it full with one more call.
            if (static_cast<size_t>(r) < chunk && done < n && WaitFor(s, POLLOUT, deadline) != 1) return -1;
            continue;
        }
        if (r < 0 && !WouldBlock(errno)) return -1;
        if (WaitFor(s, POLLOUT, deadline) != 1) return -1;
    }
    return static_cast<int>(n);
}

}  // namespace

int os_send_all(int s, const void* bytes, size_t n, int timeoutMs, size_t piece) {
    return SendPieces(s, bytes, n, timeoutMs, piece, false);
}

int os_send_all_blocking(int s, const void* bytes, size_t n, int timeoutMs, size_t piece) {
    return SendPieces(s, bytes, n, timeoutMs, piece, true);
}

int os_recv_all(int s, void* buffer, size_t n, int timeoutMs) {
    if (n > INT_MAX || (n && !buffer)) return -1;
    auto* p = static_cast<uint8_t*>(buffer);
    const int64_t deadline = os_now_ms() + timeoutMs;
    size_t done = 0;
    while (done < n) {
        const size_t chunk = std::min(kSocketChunk, n - done);
        const ssize_t r = recv(s, p + done, chunk, MSG_DONTWAIT);
        if (r > 0) {
            done += static_cast<size_t>(r);
            continue;
        }
        if (r == 0 || !WouldBlock(errno)) return -1;
        if (WaitFor(s, POLLIN, deadline) != 1) return -1;
    }
    return static_cast<int>(n);
}

int os_recv_drop(int s, size_t n, int timeoutMs) {
    if (n > INT_MAX) return -1;
    uint8_t scratch[kSocketChunk];
    const int64_t deadline = os_now_ms() + timeoutMs;
    size_t done = 0;
    while (done < n) {
        const int64_t left = deadline - os_now_ms();
        if (left <= 0) return -1;
        const size_t chunk = std::min(sizeof scratch, n - done);
        if (os_recv_all(s, scratch, chunk, static_cast<int>(std::min<int64_t>(left, INT_MAX))) < 0) return -1;
        done += chunk;
    }
    return static_cast<int>(n);
}

int os_reply_literal(int s, const char* text) {
    if (!text || !*text) return -1;
    size_t len = 0;
    while (len < kTextReplyMax - 1 && text[len]) ++len;
    char buf[kTextReplyMax];
    std::copy(text, text + len, buf);
    buf[len] = '\0';
    return os_send_all(s, buf, len + 1);
}

int os_reply_text(int s, const char* fmt, ...) {
    char buf[kTextReplyMax];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n <= 0) return -1;
    const size_t len = std::min(static_cast<size_t>(n), sizeof buf - 1);
    return os_send_all(s, buf, len + 1);
}

int os_read_text_message(int s, char* buf, size_t size, int timeoutMs, const std::atomic<bool>* keepGoing) {
    if (!buf || size == 0 || size > INT_MAX) return TEXT_FAILED;
    const int64_t deadline = os_now_ms() + timeoutMs;
    size_t len = 0;
    for (;;) {
        char c = 0;
        const ssize_t r = recv(s, &c, 1, MSG_DONTWAIT);
        if (r == 1) {
            if (c == '\0') {
                buf[len] = '\0';
                return static_cast<int>(len);
            }
            if (len + 1 >= size) {
                buf[len] = '\0';
                return TEXT_TOO_LONG;
            }
            buf[len++] = c;
            continue;
        }
        if (r == 0 || !WouldBlock(errno)) return TEXT_FAILED;
        const int w = WaitFor(s, POLLIN, deadline, keepGoing);
        if (w < 0) return TEXT_FAILED;
        if (w == 0) return keepGoing && !keepGoing->load() ? TEXT_STOPPED : TEXT_TIMEOUT;
    }
}

int os_probe_readable(int s, int usec) {
    pollfd p{s, POLLIN, 0};
    timespec ts{usec / 1000000, static_cast<long>(usec % 1000000) * 1000};
    const int r = ppoll(&p, 1, &ts, nullptr);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    char c;
    const ssize_t n = recv(s, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 1) return 1;
    if (n < 0 && WouldBlock(errno)) return 0;
    return -1;
}

}  // namespace brask
