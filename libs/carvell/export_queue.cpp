#include "libs/carvell/export_queue.h"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace carvell {

tagEXPORTITEM* NewExportItem() {
    auto* item = new (std::nothrow) tagEXPORTITEM;
    if (item) std::memset(item, 0, sizeof *item);
    return item;
}

void FreeExportItem(tagEXPORTITEM* item) {
    if (!item) return;
    delete[] item->pData;
    item->pData = nullptr;
    item->dwLength = 0;
    item->dwTimeStamp = 0;
    delete item;
}

// A stored item, and how many bytes its payload buffer holds (the buffer
// can be larger than the payload it carries now).
struct CExportQueue::StoredItem : tagEXPORTITEM {
    uint32_t capacity;
};

CExportQueue::CExportQueue(int capacity)
    : CQueue(capacity),
      m_spareLimit(size_t(capacity > 0 ? capacity : 0) + 2),
      m_spare(new std::atomic<StoredItem*>[m_spareLimit]) {
    for (size_t i = 0; i < m_spareLimit; ++i) m_spare[i].store(nullptr, std::memory_order_relaxed);
}

CExportQueue::~CExportQueue() {
    flush();
    for (size_t i = 0; i < m_spareLimit; ++i) {
        StoredItem* stored = m_spare[i].load(std::memory_order_acquire);
        if (!stored) continue;
        delete[] stored->pData;
        delete stored;
    }
}

int CExportQueue::AddItem(const void* item) {
    const int r = CQueue::AddItem(item);
    if (r == 0) Signal();
    return r;
}

namespace {
thread_local bool t_taking = false;
}  // namespace

int CExportQueue::GetItem(void* item) {
    t_taking = true;
    const int r = CQueue::GetItem(item);
    t_taking = false;
    return r;
}

void CExportQueue::SetStatusQueueAdd(EXPQUSTATE state) {
    m_addState.store(state);
    Signal();
}

void CExportQueue::SetStatusQueueGet(EXPQUSTATE state) {
    m_getState.store(state);
    Signal();
}

void CExportQueue::Signal() {
    // Without a waiter there is no one to wake (a waiter counts itself in
    // under the lock before it looks at the queue).
    if (m_waiters.load() == 0) return;
    {
        std::lock_guard<std::mutex> g(m_waitLock);
        ++m_signals;
    }
    m_wake.notify_all();
}

bool CExportQueue::WaitForItem(unsigned milliseconds) {
    std::unique_lock<std::mutex> g(m_waitLock);
    ++m_waiters;
    const unsigned seen = m_signals.load();
    if (milliseconds > 0 && isEmpty()) {
        // A stream's items come a few microseconds apart, less than it takes
        // to put a thread to sleep and wake it: the first moments are waited
        // by giving the processor up, so that a consumer that keeps up with
        // its producer is not put to sleep and woken for every item.
        g.unlock();
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while (isEmpty() && m_signals.load() == seen && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        g.lock();
        if (isEmpty())
            m_wake.wait_for(g, std::chrono::milliseconds(milliseconds), [&] { return m_signals.load() != seen; });
    }
    --m_waiters;
    g.unlock();
    return !isEmpty();
}

void CExportQueue::CreateItem(void** item) {
    for (size_t i = 0; i < m_spareLimit; ++i) {
        if (!m_spare[i].load(std::memory_order_relaxed)) continue;
        if (StoredItem* kept = m_spare[i].exchange(nullptr, std::memory_order_acquire)) {
            *item = kept;
            return;
        }
    }
    auto* stored = new (std::nothrow) StoredItem;
    if (stored) std::memset(stored, 0, sizeof *stored);
    *item = stored;
}

void CExportQueue::DeleteItem(void* item) {
    auto* stored = static_cast<StoredItem*>(item);
    if (!stored) return;
    for (size_t i = 0; i < m_spareLimit; ++i) {
        StoredItem* empty = nullptr;
        if (!m_spare[i].load(std::memory_order_relaxed) &&
            m_spare[i].compare_exchange_strong(empty, stored, std::memory_order_release, std::memory_order_relaxed))
            return;
    }
    delete[] stored->pData;
    delete stored;
}

void CExportQueue::CopyItem(const void* from, void* to) {
    const auto* src = static_cast<const tagEXPORTITEM*>(from);
    auto* dst = static_cast<tagEXPORTITEM*>(to);
    if (!src || !dst) return;
    dst->dwChannel = src->dwChannel;
    dst->dwIpCameraMask = src->dwIpCameraMask;
    dst->dwChunkType = src->dwChunkType;
    dst->dwTimeStamp = src->dwTimeStamp;
    if (t_taking) {
        // Taking: the stored payload goes to the taker, and the taker's
        // earlier buffer stays with the stored item for a later payload.
        // An item without a payload leaves the taker's buffer with it, as
        // an empty payload.
        auto* stored = static_cast<StoredItem*>(const_cast<tagEXPORTITEM*>(src));
        if (!stored->pData || !stored->dwLength) {
            dst->dwLength = 0;
            return;
        }
        uint8_t* earlier = dst->pData;
        const uint32_t earlierLength = earlier ? dst->dwLength : 0;
        dst->pData = stored->pData;
        dst->dwLength = stored->dwLength;
        stored->pData = earlier;
        stored->capacity = earlierLength;
        stored->dwLength = 0;
        return;
    }
    // Storing: the payload is copied into the stored item's buffer, made
    // larger first when it does not fit.
    auto* stored = static_cast<StoredItem*>(dst);
    stored->dwLength = 0;
    if (!src->pData || !src->dwLength) return;
    if (!stored->pData || stored->capacity < src->dwLength) {
        delete[] stored->pData;
        stored->pData = new (std::nothrow) uint8_t[src->dwLength];
        stored->capacity = stored->pData ? src->dwLength : 0;
        if (!stored->pData) return;
    }
    std::memcpy(stored->pData, src->pData, src->dwLength);
    stored->dwLength = src->dwLength;
}

}  // namespace carvell
