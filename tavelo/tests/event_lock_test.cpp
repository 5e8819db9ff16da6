#include "tavelo/core/event_lock.h"

#include "platform/win/last_error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using tavelo::CEventLock;

TEST(EventLock, StartsUsableAndSetsLastError) {
    win::SetLastError(99);
    CEventLock lock;
    EXPECT_TRUE(lock.IsOk());
    EXPECT_EQ(lock.GetError(), 0u);
    EXPECT_EQ(win::GetLastError(), 0u);
}

TEST(EventLock, RecursiveOwnerReleasesAfterLastUnlock) {
    CEventLock lock;
    std::atomic<int> stage{0};
    lock.Lock();
    lock.Lock();
    std::thread other([&] {
        stage = 1;
        lock.Lock();  // must wait for both unlocks
        stage = 2;
        lock.Unlock();
    });
    while (stage.load() != 1) std::this_thread::yield();
    lock.Unlock();
    // Still held once: the other thread may not get in. Give it a chance to
    // run; the check holds whatever the scheduling.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(stage.load(), 1);
    lock.Unlock();
    other.join();
    EXPECT_EQ(stage.load(), 2);

    // Free again: this thread takes it at once.
    lock.Lock();
    lock.Unlock();
}

TEST(EventLock, UnlockByNonOwnerChangesNothing) {
    CEventLock lock;
    lock.Lock();
    std::thread([&] { lock.Unlock(); }).join();
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        lock.Lock();
        got = true;
        lock.Unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(got.load());
    lock.Unlock();
    waiter.join();
    EXPECT_TRUE(got.load());
}

TEST(EventLock, ExcludesAcrossThreads) {
    CEventLock lock;
    int counter = 0;  // guarded by the lock only
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                lock.Lock();
                lock.Lock();  // nested on the same thread
                if (inside.fetch_add(1) != 0) overlap = true;
                ++counter;
                inside.fetch_sub(1);
                lock.Unlock();
                lock.Unlock();
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_FALSE(overlap.load());
    EXPECT_EQ(counter, 8000);
}

}  // namespace
