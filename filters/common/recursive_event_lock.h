#pragma once
// A recursive lock on an interlocked waiter count and an auto-reset event:
// the owner may lock again; other threads wait for the event.
#include <atomic>
#include <thread>

#include "filters/common/wrapper_lock.h"

namespace zr_filters {

class CRecursiveEventLock final : public IWrapperLock {
public:
    CRecursiveEventLock();
    ~CRecursiveEventLock() override;
    CRecursiveEventLock(const CRecursiveEventLock&) = delete;
    CRecursiveEventLock& operator=(const CRecursiveEventLock&) = delete;

    void Lock() override;
    void Unlock() override;
    win::DWORD ConstructionError() const override { return m_error; }

private:
    win::DWORD m_error = 0;
    volatile win::LONG m_waiters = 0;
    std::atomic<std::thread::id> m_owner{};
    int m_recursion = 0;
    win::HANDLE m_event = nullptr;
};

}  // namespace zr_filters
