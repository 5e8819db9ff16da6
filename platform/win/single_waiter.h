#pragma once
// The sleep of the one thread that waits on some state guarded by a lock,
// woken by the threads that change the state (a message queue's owner,
// woken by posters). Does what a condition variable with one waiter does,
// with less work on both sides: a wake is one system call when the waiter
// sleeps and none when it does not, and the waiter takes the lock back as an
// ordinary lock. A condition variable takes it back marked as contended,
// whether it is or not, so that its next unlock makes a system call that
// wakes nobody: one more call on every wait.
#include "platform/win/zr_export.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace win {

class ZR_EXPORT CSingleWaiter {
public:
    using Clock = std::chrono::steady_clock;

    // With `lock` held, by one thread at a time: lets the lock go, sleeps
    // until woken or `deadline` (time_point::max() for none), takes the lock
    // back. It may also return for no reason: callers look at their state
    // again.
    template <class Mutex>
    void Wait(std::unique_lock<Mutex>& lock, Clock::time_point deadline) {
        const uint32_t seen = m_word.load(std::memory_order_relaxed) | kWaiting;
        m_word.store(seen, std::memory_order_relaxed);
        lock.unlock();
        SleepUnlessChanged(seen, deadline);
        lock.lock();
        // Not woken (the deadline came, or no reason): no longer waiting.
        m_word.store(m_word.load(std::memory_order_relaxed) & ~kWaiting, std::memory_order_relaxed);
    }

    // With the lock held: true when a thread sleeps in Wait and nobody woke
    // it yet. It counts as woken from here on; the caller then calls Wake,
    // with the lock held or after letting it go.
    bool TakeWaiter() {
        const uint32_t word = m_word.load(std::memory_order_relaxed);
        if (!(word & kWaiting)) return false;
        // Clears the flag and changes the count: a waiter that has not gone
        // to sleep yet sees the change and does not.
        m_word.store(word + 1, std::memory_order_release);
        return true;
    }
    void Wake();

private:
    static constexpr uint32_t kWaiting = 1;
    // Sleeps while m_word holds `seen`, until woken or the deadline.
    void SleepUnlessChanged(uint32_t seen, Clock::time_point deadline);

    // Written under the caller's lock only; read by the kernel too. The low
    // bit says that a thread waits and is not woken yet, the rest counts the
    // wakes, so that the waiter sleeps only while nothing changed since its
    // look under the lock and a wake cannot be missed. Four bytes, to sit on
    // a cache line with what the wakers write anyway.
    std::atomic<uint32_t> m_word{0};
};

}  // namespace win
