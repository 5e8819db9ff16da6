#include "nssvr/stream_frame.h"

#include "platform/win/byte_order.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace brask {

void StreamFrame::Unref() {
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) pool->GiveBack(this);
}

FramePool::~FramePool() {
    while (m_free) {
        StreamFrame* f = m_free;
        m_free = f->nextFree;
        std::free(f->bytes);
        delete f;
    }
}

StreamFrame* FramePool::Make(const void* head, uint32_t headLength, const void* payload, uint32_t payloadLength) {
    const size_t need = size_t{StreamFrame::kPrefix} + headLength + payloadLength;
    StreamFrame* f = nullptr;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Prefer a free frame that is already big enough.
        StreamFrame** link = &m_free;
        for (StreamFrame** l = &m_free; *l; l = &(*l)->nextFree) {
            if ((*l)->capacity >= need) {
                link = l;
                break;
            }
        }
        if (*link) {
            f = *link;
            *link = f->nextFree;
            --m_freeCount;
        }
    }
    if (!f) {
        f = new (std::nothrow) StreamFrame;
        if (!f) return nullptr;
        f->pool = this;
    }
    if (f->capacity < need) {
        void* grown = std::realloc(f->bytes, need);
        if (!grown) {
            GiveBack(f);
            return nullptr;
        }
        f->bytes = static_cast<uint8_t*>(grown);
        f->capacity = need;
    }
    f->length = headLength + payloadLength;
    win::StoreBE32(f->bytes, f->length);
    if (headLength) std::memcpy(f->bytes + StreamFrame::kPrefix, head, headLength);
    if (payloadLength) std::memcpy(f->bytes + StreamFrame::kPrefix + headLength, payload, payloadLength);
    f->nextFree = nullptr;
    f->refs.store(1, std::memory_order_relaxed);
    return f;
}

void FramePool::GiveBack(StreamFrame* f) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_freeCount < kKeepFree) {
            f->nextFree = m_free;
            m_free = f;
            ++m_freeCount;
            return;
        }
    }
    std::free(f->bytes);
    delete f;
}

}  // namespace brask
