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

CExportQueue::CExportQueue(int capacity) : CQueue(capacity) {}

CExportQueue::~CExportQueue() { flush(); }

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

void CExportQueue::CreateItem(void** item) { *item = NewExportItem(); }

void CExportQueue::DeleteItem(void* item) { FreeExportItem(static_cast<tagEXPORTITEM*>(item)); }

void CExportQueue::CopyItem(const void* from, void* to) {
    const auto* src = static_cast<const tagEXPORTITEM*>(from);
    auto* dst = static_cast<tagEXPORTITEM*>(to);
    if (!src || !dst) return;
    dst->dwChannel = src->dwChannel;
    dst->dwIpCameraMask = src->dwIpCameraMask;
    dst->dwChunkType = src->dwChunkType;
    dst->dwTimeStamp = src->dwTimeStamp;
    if (src->pData && src->dwLength && t_taking) {
        // Taking: the stored item gives its payload away.
        auto* from = const_cast<tagEXPORTITEM*>(src);
        delete[] dst->pData;
        dst->pData = from->pData;
        dst->dwLength = from->dwLength;
        from->pData = nullptr;
        from->dwLength = 0;
    } else if (src->pData && src->dwLength) {
        auto* copy = new (std::nothrow) uint8_t[src->dwLength];
        if (!copy) return;
        std::memcpy(copy, src->pData, src->dwLength);
        delete[] dst->pData;
        dst->pData = copy;
        dst->dwLength = src->dwLength;
    }
}

}  // namespace carvell
