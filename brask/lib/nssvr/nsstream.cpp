// Stream slots, frame distribution and the frame sender.
#include "nssvr/stream_server.h"

#include "bclib/os_socket.h"
#include "platform/win/byte_order.h"

#include <cstring>
#include <new>

namespace brask {
namespace {

constexpr int kIdleWaitMs = 100;

int KindOfType(uint8_t type) {
    switch (type) {
    case kFrameTypeVideo: return STREAM_KIND_VIDEO;
    case kFrameTypeAudio: return STREAM_KIND_AUDIO;
    case kFrameTypeText: return STREAM_KIND_TEXT;
    default: return -1;
    }
}

// A slot's queue holds references; the bytes of the frames count against the
// budget the queue would have as a byte ring of the kind's size.
STREAM_SLOT* MakeSlot(int kind) {
    auto* slot = new (std::nothrow) STREAM_SLOT;
    if (!slot) return nullptr;
    slot->budget = squeue_data_size(kSlotStorage[kind]);
    const uint64_t maxRecords = slot->budget / squeue_record_size(1) + 2;
    const uint64_t bytes = maxRecords * squeue_record_size(sizeof(StreamFrame*)) + kSqueueHeaderBytes + 8;
    try {
        slot->storage.resize(bytes);
    } catch (const std::bad_alloc&) {
        delete slot;
        return nullptr;
    }
    if (squeue_create(&slot->queue, static_cast<uint32_t>(bytes), slot->storage.data()) != 0) {
        delete slot;
        return nullptr;
    }
    return slot;
}

StreamFrame* LoadRef(const SQUEUE_PIECES& pc) {
    uint8_t raw[sizeof(StreamFrame*)] = {};
    if (pc.len1 + pc.len2 != sizeof raw) return nullptr;
    if (pc.len1) std::memcpy(raw, pc.p1, pc.len1);
    if (pc.len2) std::memcpy(raw + pc.len1, pc.p2, pc.len2);
    StreamFrame* f;
    std::memcpy(&f, raw, sizeof f);
    return f;
}

}  // namespace

void STREAM_SERVER::DrainSlot(STREAM_SLOT& slot) {
    squeue_lock(&slot.queue);
    SQUEUE_PIECES pc;
    while (squeue_get(&slot.queue, &pc) == SQUEUE_OK) {
        StreamFrame* f = LoadRef(pc);
        squeue_release(&slot.queue);
        if (f) f->Unref();
    }
    squeue_unlock(&slot.queue);
    slot.used = 0;
}

void STREAM_SERVER::FreeSlot(STREAM_SLOT* slot) {
    if (!slot) return;
    {
        std::lock_guard<std::mutex> g(slot->lock);
        DrainSlot(*slot);
        if (slot->keyFrame) slot->keyFrame->Unref();
        slot->keyFrame = nullptr;
        slot->keyPending = 0;
    }
    squeue_destroy(&slot->queue);
    delete slot;
}

int STREAM_SERVER::Subscribe(STREAM_SESSION& s, const STREAM_CHLIST& list) {
    // Streams subscribed earlier stay subscribed; new ones are added behind them.
    for (int i = 0; i < list.count && list.entry; ++i) {
        const STREAM_CHLIST_ENTRY e = list.entry[i];
        if (e.kind < 0 || e.kind >= STREAM_KIND_COUNT || e.channel >= s.channels) continue;
        if (s.slots[e.kind][e.channel]) continue;
        if (s.streamCount >= kSenderTableSize) break;
        STREAM_SLOT* slot = MakeSlot(e.kind);
        if (!slot) continue;
        std::lock_guard<std::mutex> g(s.lock);
        s.slots[e.kind][e.channel] = slot;
        s.sender[s.streamCount] = slot;
        s.queues[static_cast<size_t>(s.streamCount)] = &slot->queue;
        ++s.streamCount;
    }
    AddStreaming(s);
    return s.streamCount;
}

void STREAM_SERVER::Unsubscribe(STREAM_SESSION& s) {
    RemoveStreaming(s);
    std::vector<STREAM_SLOT*> gone;
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.streamCount = 0;
        for (auto& e : s.sender) e = nullptr;
        for (auto& q : s.queues) q = nullptr;
        for (auto& table : s.slots) {
            for (auto& slot : table) {
                if (slot) gone.push_back(slot);
                slot = nullptr;
            }
        }
    }
    for (STREAM_SLOT* slot : gone) FreeSlot(slot);
}

StreamFrame* STREAM_SERVER::MakeFrame(StreamFrame*& frame, const uint8_t* h, uint32_t hl, const void* p, uint32_t pl) {
    if (!frame) frame = m_frames.Make(h, hl, p, pl);
    return frame;
}

// Puts the frame into the slot's queue when it has room and, for a chained
// video kind (1 refers to the last frame, 2 to the key frame), when the
// reference matches; -1 means no chain. Only the distributor adds to the queue
// and changes the ids, and it runs under the streaming list's lock, so the
// room and the chain it sees without the slot lock stay until it puts the
// frame (the sender can only make more room). The frame is made (the one copy
// of the payload) outside the slot lock, so that the sender is not held up.
bool STREAM_SERVER::Offer(STREAM_SLOT& slot, int videoKind, int32_t id, int32_t ref, StreamFrame*& frame,
                          const uint8_t* h, uint32_t hl, const void* p, uint32_t pl) {
    const uint64_t cost = squeue_record_size(uint64_t{hl} + pl);
    if (videoKind == 1 && ref != slot.lastFrameId) return false;
    if (videoKind == 2 && ref != slot.keyFrameId) return false;
    if (slot.used.load() + cost > slot.budget) return false;
    StreamFrame* f = MakeFrame(frame, h, hl, p, pl);
    if (!f) return false;
    std::lock_guard<std::mutex> g(slot.lock);
    f->AddRef();
    if (squeue_put(&slot.queue, &f, sizeof f) != SQUEUE_OK) {
        f->Unref();  // the distributor still holds its own reference
        return false;
    }
    slot.used.fetch_add(static_cast<uint32_t>(cost));
    if (videoKind >= 0) slot.lastFrameId = id;
    return true;
}

int STREAM_SERVER::Distribute(const uint8_t* header, int headerLength, const void* payload, int payloadLength) {
    if (!header || headerLength < 3 || payloadLength < 0 || (payloadLength > 0 && !payload)) return -1;
    if (m_channels <= 0 || header[1] >= m_channels) return -1;
    const uint64_t total = uint64_t(headerLength) + uint64_t(payloadLength);
    if (total > kMaxFrameBytes) return -1;
    const auto hl = static_cast<uint32_t>(headerLength);
    const auto pl = static_cast<uint32_t>(payloadLength);
    const int ch = header[1];
    const uint8_t videoKind = header[2];

    std::lock_guard<std::mutex> list(m_streaming.lock);
    if (!m_streaming.head) return 0;
    const int kind = KindOfType(header[0]);
    if (kind < 0) return -1;
    const bool chained = kind == STREAM_KIND_VIDEO && videoKind != 255;
    if (chained && headerLength < kVideoIdsEnd) return -1;
    const int32_t id = chained ? static_cast<int16_t>(win::LoadLE16(header + kFrameIdOffset)) : 0;
    const int32_t ref = chained ? static_cast<int16_t>(win::LoadLE16(header + kRefIdOffset)) : 0;

    StreamFrame* frame = nullptr;
    int taken = 0;
    for (STREAM_SESSION* s = m_streaming.head; s; s = s->streamNext) {
        std::lock_guard<std::mutex> g(s->lock);
        const int st = s->state.load();
        if (st != SESSION_STATE_REALTIME && st != SESSION_STATE_PLAYBACK) continue;
        STREAM_SLOT* slot = s->slots[kind][static_cast<size_t>(ch)];
        if (!slot) continue;
        bool took = false;
        if (!chained) {
            took = Offer(*slot, -1, 0, 0, frame, header, hl, payload, pl);
        } else if (videoKind == 0) {
            StreamFrame* f = MakeFrame(frame, header, hl, payload, pl);
            if (f) {
                StreamFrame* old;
                {
                    std::lock_guard<std::mutex> sg(slot->lock);
                    f->AddRef();
                    old = slot->keyFrame;
                    slot->keyFrame = f;
                    slot->keyPending = 1;
                    slot->keyLength = f->length;
                    slot->keyFrameId = slot->lastFrameId = id;
                    DrainSlot(*slot);
                }
                if (old) old->Unref();
                took = true;
            }
        } else {
            took = Offer(*slot, videoKind, id, ref, frame, header, hl, payload, pl);
        }
        if (took) {
            ++taken;
            s->wakeDue = true;
        }
    }
    // The senders are woken once every queue has the frame: a woken sender
    // that takes the distributor's processor then holds up no other session.
    for (STREAM_SESSION* s = m_streaming.head; s && taken; s = s->streamNext) {
        if (!s->wakeDue) continue;
        s->wakeDue = false;
        WakeIdleSender(*s);
    }
    if (frame) frame->Unref();
    return taken;
}

StreamFrame* STREAM_SERVER::TakeFrame(STREAM_SLOT& slot) {
    std::lock_guard<std::mutex> g(slot.lock);
    if (slot.keyPending) {
        StreamFrame* f = slot.keyFrame;
        slot.keyFrame = nullptr;
        slot.keyPending = 0;
        return f;
    }
    squeue_lock(&slot.queue);
    SQUEUE_PIECES pc;
    StreamFrame* f = nullptr;
    if (squeue_get(&slot.queue, &pc) == SQUEUE_OK) {
        f = LoadRef(pc);
        squeue_release(&slot.queue);
        if (f) {
            const auto cost = static_cast<uint32_t>(squeue_record_size(f->length));
            const uint32_t used = slot.used.load();
            slot.used.store(used > cost ? used - cost : 0);
        }
    }
    squeue_unlock(&slot.queue);
    return f;
}

bool STREAM_SERVER::HasFrame(STREAM_SLOT& slot) { return slot.keyPending.load() || slot.used.load() > 0; }

void STREAM_SERVER::WakeIdleSender(STREAM_SESSION& s) {
    if (s.senderIdle.exchange(false)) Wake(s);
}

// The sender declares itself idle before it looks at its slots a last time,
// and the distributor queues a frame before it looks at the flag (all in
// sequentially consistent order): either the look finds the frame or the
// distributor sees the flag and wakes the sender.
int STREAM_SERVER::WaitForFrames(STREAM_SESSION& s) {
    s.senderIdle.store(true);
    bool any = false;
    for (int i = 0; i < s.streamCount && !any; ++i) any = HasFrame(*s.sender[i]);
    const int r = any ? 0 : WaitSession(s, kIdleWaitMs);
    s.senderIdle.store(false);
    return r;
}

// A frame goes out in blocking sends, so that the kernel waits for room in
// the send buffer within the send (the socket's send time-out bounds each
// wait) instead of a short send, a poll and another send each time it fills.
int STREAM_SERVER::SendFrame(STREAM_SESSION& s, const StreamFrame& f) {
    const auto sendAll = s.sendWaitBounded ? os_send_all_blocking : os_send_all;
    return sendAll(s.sock, f.Block(), f.BlockLength(), kSendTimeoutMs, kFrameSendPiece);
}

int STREAM_SERVER::FrameSender(STREAM_SESSION& s) {
    int result = 0;
    while (m_running.load()) {
        if (s.state.load() != SESSION_STATE_REALTIME && s.state.load() != SESSION_STATE_PLAYBACK) break;
        bool sent = false;
        // Each slot gives at most one frame per pass, so the streams share the
        // connection in turn. Only this thread changes the sender table. The
        // connection is probed before every frame; a pass that finds nothing
        // to send waits on the connection and the wake-up together.
        for (int i = 0; i < s.streamCount && result == 0; ++i) {
            STREAM_SLOT& slot = *s.sender[i];
            if (!HasFrame(slot)) continue;
            result = os_probe_readable(s.sock, 0);
            if (result != 0) break;
            StreamFrame* f = TakeFrame(slot);
            if (!f) continue;
            const int r = SendFrame(s, *f);
            f->Unref();
            if (r < 0) return -1;
            sent = true;
        }
        if (result != 0) break;
        if (!sent) {
            result = WaitForFrames(s);
            if (result != 0) break;
        }
    }
    if (result < 0) return result;
    static const uint8_t kEnd[4] = {0, 0, 0, 0};
    if (os_send_all(s.sock, kEnd, sizeof kEnd) < 0) return -1;
    return result;
}

}  // namespace brask
