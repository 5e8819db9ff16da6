#pragma once
// Locks that, when another thread holds them, spin for a short while before
// they sleep in the kernel. For locks held for a few instructions at a time
// by threads handing work to each other: a thread that finds one taken
// usually gets it while spinning, so neither side makes a system call to
// sleep or to wake the other.
#include "platform/win/zr_export.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <pthread.h>

namespace win {

// The C library's adaptive kind: a std::mutex, so that std::unique_lock and
// std::condition_variable work with it as with std::mutex.
class CAdaptiveMutex : public std::mutex {
public:
    CAdaptiveMutex() {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(native_handle(), &attr);
        pthread_mutexattr_destroy(&attr);
    }
};

// The same behaviour in a few inline instructions: taking the lock when it
// is free and giving it back when nobody sleeps on it are one atomic
// instruction each, where the C library's lock makes two calls of some
// thirty instructions. Not a std::mutex: for locks whose waits go through
// CSingleWaiter, not std::condition_variable. Not recursive.
class ZR_EXPORT CFutexMutex {
public:
    CFutexMutex() = default;
    CFutexMutex(const CFutexMutex&) = delete;
    CFutexMutex& operator=(const CFutexMutex&) = delete;

    void lock() {
        uint32_t expected = kFree;
        if (!m_state.compare_exchange_strong(expected, kTaken, std::memory_order_acquire, std::memory_order_relaxed))
            LockSlow();
    }
    bool try_lock() {
        uint32_t expected = kFree;
        return m_state.compare_exchange_strong(expected, kTaken, std::memory_order_acquire, std::memory_order_relaxed);
    }
    void unlock() {
        if (m_state.exchange(kFree, std::memory_order_release) == kSleepers) WakeOne();
    }

private:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kTaken = 1;     // taken, nobody sleeps on it
    static constexpr uint32_t kSleepers = 2;  // taken, and a thread may sleep on it
    void LockSlow();
    void WakeOne();
    std::atomic<uint32_t> m_state{kFree};
};

}  // namespace win
