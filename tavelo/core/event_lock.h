#pragma once
// A lock that the owning thread may take again: a counter of callers taken
// with atomic operations, and an auto-reset event that hands the lock to
// exactly one waiter when the owner leaves.
#include "platform/win/win_types.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tavelo {

class CEventLock {
public:
    CEventLock();
    virtual ~CEventLock();
    CEventLock(const CEventLock&) = delete;
    CEventLock& operator=(const CEventLock&) = delete;

    bool IsOk() const { return m_dwError == 0; }
    win::DWORD GetError() const { return m_dwError; }

    void Lock();
    void Unlock();

protected:
    win::DWORD m_dwError = 0;

private:
    // Auto-reset event: one Set releases one Wait; a Set with no waiter stays
    // pending for the next one.
    void SetEvent();
    void WaitEvent();

    std::atomic<int32_t> m_lLockCount{0};
    std::atomic<std::thread::id> m_ownerThread{};
    int32_t m_nRecursion = 0;  // touched by the owner only

    std::mutex m_eventMutex;
    std::condition_variable m_eventCond;
    bool m_bSignalled = false;
};

// Holds an event lock for the life of the guard.
class CEventLockGuard {
public:
    explicit CEventLockGuard(CEventLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CEventLockGuard() { m_lock.Unlock(); }
    CEventLockGuard(const CEventLockGuard&) = delete;
    CEventLockGuard& operator=(const CEventLockGuard&) = delete;

private:
    CEventLock& m_lock;
};

}  // namespace tavelo
