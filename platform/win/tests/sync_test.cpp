#include "platform/win/interlocked.h"
#include "platform/win/last_error.h"
#include "platform/win/sync.h"
#include "platform/win/tick_math.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace win;

namespace {

TEST(Sync, AutoResetEventReleasesOneWaiterPerSet) {
    HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(ev, nullptr);
    std::atomic<int> woke{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(ev, 10000) == WAIT_OBJECT_0) ++woke;
        });
    for (int i = 0; i < 3; ++i) {
        SetEvent(ev);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (woke < i + 1 && std::chrono::steady_clock::now() < deadline) Sleep(1);
        EXPECT_EQ(woke.load(), i + 1);
    }
    for (auto& t : waiters) t.join();
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);  // consumed
    CloseHandle(ev);
}

TEST(Sync, ManualResetEventStaysSetUntilReset) {
    HANDLE ev = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
    ResetEvent(ev);
    EXPECT_EQ(WaitForSingleObject(ev, 10), WAIT_TIMEOUT);
    CloseHandle(ev);
}

TEST(Sync, WaitAnyAndWaitAll) {
    HANDLE a = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE b = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    const HANDLE both[] = {a, b};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10), WAIT_TIMEOUT);
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);  // b was auto-reset
    SetEvent(b);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10), WAIT_TIMEOUT);  // a not set: b keeps its state
    std::thread setter([&] {
        Sleep(10);
        SetEvent(a);
    });
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10000), WAIT_OBJECT_0);
    setter.join();
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT);  // taken by the wait-all
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(Sync, BadHandlesAndArgumentsFail) {
    HANDLE ev = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    const HANDLE twice[] = {ev, ev};
    struct Case {
        DWORD count;
        const HANDLE* handles;
        DWORD error;
    };
    const HANDLE bogus[] = {reinterpret_cast<HANDLE>(0x12345)};
    const HANDLE none[] = {nullptr};
    for (const Case c : {Case{0, twice, ERROR_INVALID_PARAMETER}, Case{65, twice, ERROR_INVALID_PARAMETER},
                         Case{2, twice, ERROR_INVALID_PARAMETER}, Case{1, bogus, ERROR_INVALID_HANDLE},
                         Case{1, none, ERROR_INVALID_HANDLE}, Case{1, nullptr, ERROR_INVALID_PARAMETER}}) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(c.count, c.handles, FALSE, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(CreateEvent(nullptr, TRUE, FALSE, "named"), nullptr);
    ASSERT_TRUE(CloseHandle(ev));
    EXPECT_FALSE(CloseHandle(ev));
    EXPECT_FALSE(SetEvent(ev));
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_FAILED);
    DWORD code;
    EXPECT_FALSE(GetExitCodeThread(bogus[0], &code));
}

TEST(Sync, ClosingAnEventReleasesItsWaiters) {
    HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> result{0};
    std::thread waiter([&] { result = WaitForSingleObject(ev, 10000); });
    Sleep(20);
    CloseHandle(ev);
    waiter.join();
    EXPECT_EQ(result.load(), WAIT_FAILED);
}

TEST(Sync, CriticalSectionIsRecursiveAndExclusive) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);  // same thread again
    std::atomic<BOOL> otherGot{TRUE};
    std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
    EXPECT_FALSE(otherGot.load());
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    std::thread([&] {
        otherGot = TryEnterCriticalSection(&cs);
        if (otherGot) LeaveCriticalSection(&cs);
    }).join();
    EXPECT_TRUE(otherGot.load());
    DeleteCriticalSection(&cs);

    CCriticalSection lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                lock.Lock();
                ++counter;
                lock.Unlock();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 4000);
}

TEST(Sync, InterlockedResultsAreWin32s) {
    volatile LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 0), 12);  // no match: unchanged
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
    int x = 0, y = 0;
    void* volatile p = &x;
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &y, &x), &x);
    EXPECT_EQ(InterlockedExchangePointer(&p, nullptr), &y);

    volatile LONG shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) InterlockedIncrement(&shared);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared, 40000);
}

TEST(TickMath, ArithmeticHoldsAcrossTheWrap) {
    struct Case {
        DWORD since, now, elapsed;
    };
    for (const Case c : {Case{100, 250, 150}, Case{0xFFFFFF00u, 0x10u, 0x110u}, Case{0xFFFFFFFFu, 0, 1}}) {
        EXPECT_EQ(TickElapsed(c.now, c.since), c.elapsed);
        EXPECT_EQ(TickAdd(c.since, c.elapsed), c.now);
        EXPECT_TRUE(TickReached(c.now, c.since));
        EXPECT_FALSE(TickReached(c.since, c.now));
        EXPECT_EQ(TickDiff(c.since, c.now), static_cast<int32_t>(c.elapsed));
        EXPECT_EQ(TickDiff(c.now, c.since), -static_cast<int32_t>(c.elapsed));
    }
}

}  // namespace
