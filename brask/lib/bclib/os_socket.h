#pragma once
// Socket input and output under every command. Every wait is bounded by a
// total time, never per chunk or per byte, except that a blocking send's wait
// is bounded by the socket's own send time-out.
#include "bclib/brask_api.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace brask {

constexpr int kSendTimeoutMs = 2000;    // for all of one send, not per chunk
constexpr size_t kSocketChunk = 4096;   // largest single send or receive
constexpr size_t kTextReplyMax = 2048;  // text replies, NUL included

// Results of os_read_text_message besides a length.
enum : int {
    TEXT_FAILED = -1,    // receive failed or the peer closed
    TEXT_TIMEOUT = -2,   // the total time ran out
    TEXT_TOO_LONG = -3,  // the buffer filled before the NUL
    TEXT_STOPPED = -4,   // the keep-going flag cleared
};

// Sends all n bytes, at most `piece` bytes a send: n, or -1 on failure or
// when the time runs out.
BRASK_API int os_send_all(int s, const void* bytes, size_t n, int timeoutMs = kSendTimeoutMs,
                          size_t piece = kSocketChunk);
// Sends all n bytes with blocking sends of at most `piece` bytes, so that a
// full send buffer is waited for inside the send itself. Each such wait is
// bounded by the socket's own send time-out, which must be set; the send
// fails when a wait times out or when timeoutMs has passed after a piece.
// n, or -1.
BRASK_API int os_send_all_blocking(int s, const void* bytes, size_t n, int timeoutMs, size_t piece);
// Receives exactly n bytes: n, or -1.
BRASK_API int os_recv_all(int s, void* buffer, size_t n, int timeoutMs);
// Receives and drops n bytes: n, or -1.
BRASK_API int os_recv_drop(int s, size_t n, int timeoutMs);
// Formats into 2,048 bytes and sends the text and its NUL: bytes sent, -1 for
// an empty text or a failed send.
BRASK_API int os_reply_text(int s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
BRASK_API int os_reply_literal(int s, const char* text);
// Reads one NUL-terminated text message into buf (size includes the NUL):
// the characters before the NUL, or one of the TEXT_ results. When keepGoing
// is given the wait also ends soon after it clears.
BRASK_API int os_read_text_message(int s, char* buf, size_t size, int timeoutMs,
                                   const std::atomic<bool>* keepGoing = nullptr);
// Waits up to usec for data: 1 readable, 0 nothing, -1 closed or failed.
BRASK_API int os_probe_readable(int s, int usec);

// Milliseconds of a monotonic clock, for deadlines.
BRASK_API int64_t os_now_ms();

}  // namespace brask
