#include "platform/win/adaptive_mutex.h"
#include "platform/win/single_waiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace win;
using Clock = std::chrono::steady_clock;

namespace {

TEST(FutexMutex, KeepsOutEveryOtherThreadWhileHeld) {
    // Enough threads and rounds that they meet on the lock, so that some
    // spin and some sleep on it and are woken when it is given back.
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    CFutexMutex mutex;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    long counter = 0;  // guarded by `mutex` only
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard<CFutexMutex> lock(mutex);
                if (inside.fetch_add(1) != 0) overlaps.fetch_add(1);
                ++counter;
                if (i % 64 == 0) std::this_thread::yield();  // holds it across a reschedule now and then
                inside.fetch_sub(1);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, long(kThreads) * kRounds);
}

TEST(FutexMutex, TryLockFailsOnlyWhileAnotherHoldsIt) {
    CFutexMutex mutex;
    ASSERT_TRUE(mutex.try_lock());
    bool otherGotIt = true;
    std::thread([&] { otherGotIt = mutex.try_lock(); }).join();
    EXPECT_FALSE(otherGotIt);
    mutex.unlock();
    std::thread([&] {
        otherGotIt = mutex.try_lock();
        if (otherGotIt) mutex.unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
}

TEST(SingleWaiter, NobodyToWakeUnlessAThreadWaits) {
    CSingleWaiter waiter;
    EXPECT_FALSE(waiter.TakeWaiter());
}

TEST(SingleWaiter, WakesMadeAtAnyPointOfTheWaitAreNeverLost) {
    // Two threads hand a turn back and forth, each waiting for its own turn
    // with its own waiter. A wake that fell between a waiter's look under
    // the lock and its sleep, and were lost, leaves it asleep until the
    // (far) deadline: the hand-over then stops, which the count shows.
    constexpr int kHandOvers = 20000;
    CFutexMutex mutex;
    CSingleWaiter waiters[2];
    int turn = 0;  // guarded by `mutex`
    std::atomic<int> missed{0};
    const auto play = [&](int me) {
        for (int i = 0; i < kHandOvers; ++i) {
            std::unique_lock<CFutexMutex> lock(mutex);
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (turn != me) {
                if (Clock::now() >= deadline) {
                    missed.fetch_add(1);
                    return;
                }
                waiters[me].Wait(lock, deadline);
            }
            turn = 1 - me;
            const bool wake = waiters[1 - me].TakeWaiter();
            lock.unlock();
            if (wake) waiters[1 - me].Wake();
        }
    };
    std::thread other(play, 1);
    play(0);
    other.join();
    EXPECT_EQ(missed.load(), 0);
    EXPECT_EQ(turn, 0);
}

TEST(SingleWaiter, AWaitThatReachedItsDeadlineNoLongerCountsAsWaiting) {
    CFutexMutex mutex;
    CSingleWaiter waiter;
    std::unique_lock<CFutexMutex> lock(mutex);
    const auto deadline = Clock::now() + std::chrono::milliseconds(20);
    while (Clock::now() < deadline) waiter.Wait(lock, deadline);
    // A waker now finds nobody to wake, so makes no wake at all.
    EXPECT_FALSE(waiter.TakeWaiter());
}

TEST(SingleWaiter, AWakeReleasesAWaitWithoutDeadline) {
    CFutexMutex mutex;
    CSingleWaiter waiter;
    bool ready = false;  // guarded by `mutex`
    std::thread waker([&] {
        // Waits until the other thread sleeps (or is about to), then wakes it.
        for (;;) {
            std::unique_lock<CFutexMutex> lock(mutex);
            if (waiter.TakeWaiter()) {
                ready = true;
                lock.unlock();
                waiter.Wake();
                return;
            }
            lock.unlock();
            std::this_thread::yield();
        }
    });
    {
        std::unique_lock<CFutexMutex> lock(mutex);
        while (!ready) waiter.Wait(lock, Clock::time_point::max());
    }
    waker.join();
    EXPECT_TRUE(ready);
}

}  // namespace
