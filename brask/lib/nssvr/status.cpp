// Status texts: a queue per session in the status state, and its sender.
#include "nssvr/stream_server.h"

#include "bclib/os_socket.h"
#include "bclib/trace.h"

#include <cstring>
#include <new>

namespace brask {
namespace {

constexpr int kIdleWaitMs = 100;

}  // namespace

int STREAM_SERVER::StatusStart(STREAM_SESSION& s) {
    if (!s.statusQueue) {
        auto* q = new (std::nothrow) squeue;
        if (!q || squeue_create(q, kStatusQueueBytes, nullptr) != 0) {
            delete q;
            brask_trace("ERROR: queue_create() failed.\n");
            return -1;
        }
        std::lock_guard<std::mutex> g(s.lock);
        s.statusQueue = q;
    }
    AddStatus(s);
    return 0;
}

void STREAM_SERVER::StatusStop(STREAM_SESSION& s) {
    RemoveStatus(s);
    squeue* q;
    {
        std::lock_guard<std::mutex> g(s.lock);
        q = s.statusQueue;
        s.statusQueue = nullptr;
    }
    if (q) {
        squeue_destroy(q);
        delete q;
    }
}

int STREAM_SERVER::PushStatus(const void* text, int length) {
    if (!text || length <= 0) return -1;
    int n = 0;
    std::lock_guard<std::mutex> list(m_status.lock);
    for (STREAM_SESSION* s = m_status.head; s; s = s->statusNext) {
        std::lock_guard<std::mutex> g(s->lock);
        if (s->state.load() != SESSION_STATE_STATUS || !s->statusQueue) continue;
        if (squeue_put(s->statusQueue, text, length) == SQUEUE_OK) {
            ++n;
            Wake(*s);
        }
    }
    return n;
}

int STREAM_SERVER::StatusSender(STREAM_SESSION& s) {
    while (m_running.load() && s.state.load() == SESSION_STATE_STATUS) {
        int r = os_probe_readable(s.sock, 0);
        if (r != 0) return r;
        // Only this thread releases the queue, so it may be used unlocked.
        squeue* q = s.statusQueue;
        int length = -1;
        if (q) {
            squeue_lock(q);
            SQUEUE_PIECES pc;
            if (squeue_get(q, &pc) == SQUEUE_OK) {
                length = static_cast<int>(pc.len1 + pc.len2);
                if (FLEXBUF_expand(&s.work, static_cast<size_t>(length)) == 0) {
                    if (pc.len1) std::memcpy(s.work.data, pc.p1, pc.len1);
                    if (pc.len2) std::memcpy(s.work.data + pc.len1, pc.p2, pc.len2);
                } else {
                    length = -1;
                }
                squeue_release(q);
            }
            squeue_unlock(q);
        }
        if (length < 0) {
            r = WaitSession(s, kIdleWaitMs);
            if (r != 0) return r;
            continue;
        }
        if (os_reply_text(s.sock, "status\nlength=%d", length) < 0) return -1;
        if (os_send_all(s.sock, s.work.data, static_cast<size_t>(length)) < 0) return -1;
    }
    return 0;
}

}  // namespace brask
