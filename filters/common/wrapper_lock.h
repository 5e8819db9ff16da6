#pragma once
// The lock a decoder wrapper holds around each of its operations: a
// critical section, or the recursive event lock one of the older-stream
// filters uses.
#include "platform/win/sync.h"

namespace zr_filters {

class IWrapperLock {
public:
    virtual ~IWrapperLock() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // 0, or the error of creating the lock.
    virtual win::DWORD ConstructionError() const { return 0; }
};

class CCriticalSectionLock final : public IWrapperLock {
public:
    void Lock() override { win::EnterCriticalSection(&m_cs); }
    void Unlock() override { win::LeaveCriticalSection(&m_cs); }

private:
    win::CRITICAL_SECTION m_cs;
};

class CWrapperLockHold {
public:
    explicit CWrapperLockHold(IWrapperLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CWrapperLockHold() { m_lock.Unlock(); }
    CWrapperLockHold(const CWrapperLockHold&) = delete;
    CWrapperLockHold& operator=(const CWrapperLockHold&) = delete;

private:
    IWrapperLock& m_lock;
};

}  // namespace zr_filters
