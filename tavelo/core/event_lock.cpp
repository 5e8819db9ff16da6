#include "tavelo/core/event_lock.h"

#include "platform/win/last_error.h"

namespace tavelo {

CEventLock::CEventLock() {
    // The event lives inside the object and cannot fail to be made.
    m_dwError = 0;
    win::SetLastError(m_dwError);
}

CEventLock::~CEventLock() = default;

void CEventLock::SetEvent() {
    {
        std::lock_guard<std::mutex> guard(m_eventMutex);
        m_bSignalled = true;
    }
    m_eventCond.notify_one();
}

void CEventLock::WaitEvent() {
    std::unique_lock<std::mutex> guard(m_eventMutex);
    m_eventCond.wait(guard, [this] { return m_bSignalled; });
    m_bSignalled = false;
}

// The owner's id needs no ordering of its own: the count's read-modify-write
// orders the guarded data, and a thread that compares the id with its own
// always sees its own last store or a later one, so it never takes itself
// for the owner by mistake. Plain stores spare a lock and an unlock two
// full fences, each of which would wait for the bytes a read just copied.
void CEventLock::Lock() {
    const auto self = std::this_thread::get_id();
    if (m_lLockCount.fetch_add(1) + 1 == 1) {
        m_ownerThread.store(self, std::memory_order_relaxed);
        m_nRecursion = 1;
        return;
    }
    if (m_ownerThread.load(std::memory_order_relaxed) == self) {
        ++m_nRecursion;
        return;
    }
    WaitEvent();
    m_ownerThread.store(self, std::memory_order_relaxed);
    m_nRecursion = 1;
}

void CEventLock::Unlock() {
    // Only the owner may leave; anything else would unbalance the counter.
    if (m_ownerThread.load(std::memory_order_relaxed) != std::this_thread::get_id()) return;
    if (--m_nRecursion > 0) {
        m_lLockCount.fetch_sub(1);
        return;
    }
    m_ownerThread.store(std::thread::id{}, std::memory_order_relaxed);
    if (m_lLockCount.fetch_sub(1) - 1 >= 1) SetEvent();
}

}  // namespace tavelo
