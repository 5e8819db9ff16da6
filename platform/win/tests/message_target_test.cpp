#include "platform/win/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/message_target.h"
#include "platform/win/pump_wait.h"
#include "thread_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace win;
using testsupport::FunctionTarget;
using testsupport::TargetThread;

namespace {

TEST(MessageTarget, PostedMessagesArriveInOrderOnTheOwnerThread) {
    std::mutex mutex;
    std::vector<WPARAM> got;
    std::atomic<DWORD> handlerThread{0};
    std::atomic<bool> wrongThread{false};
    TargetThread owner([&](UINT msg, WPARAM w, LPARAM) -> LRESULT {
        if (msg != WM_APP) return 0;
        const DWORD t = GetCurrentThreadId();
        DWORD expected = 0;
        if (!handlerThread.compare_exchange_strong(expected, t) && expected != t) wrongThread = true;
        std::lock_guard<std::mutex> lock(mutex);
        got.push_back(w);
        return 0;
    });
    const HWND hwnd = owner.Start();
    ASSERT_NE(hwnd, 0u);
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), owner.m_nThreadID);
    std::thread poster([&] {
        for (WPARAM i = 0; i < 1000; ++i) ASSERT_TRUE(PostMessage(hwnd, WM_APP, i, 0));
    });
    poster.join();
    ASSERT_TRUE(owner.QuitAndJoin(10000));
    ASSERT_EQ(got.size(), 1000u);
    for (WPARAM i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], i);
    EXPECT_EQ(handlerThread.load(), owner.m_nThreadID);
    EXPECT_FALSE(wrongThread.load());
}

TEST(MessageTarget, SendMessageReturnsTheHandlersResult) {
    std::atomic<DWORD> ranOn{0};
    auto handler = [&](UINT msg, WPARAM w, LPARAM l) -> LRESULT {
        ranOn = GetCurrentThreadId();
        return msg == WM_APP ? static_cast<LRESULT>(w) * 10 + l : -1;
    };
    // Same thread: called at once.
    FunctionTarget local(handler);
    ASSERT_TRUE(local.Create());
    EXPECT_EQ(SendMessage(local.GetSafeHwnd(), WM_APP, 4, 2), 42);
    EXPECT_EQ(ranOn.load(), GetCurrentThreadId());
    // Across threads: runs on the owner, the caller gets the result.
    TargetThread remote(handler);
    const HWND hwnd = remote.Start();
    EXPECT_EQ(SendMessage(hwnd, WM_APP, 7, 3), 73);
    EXPECT_EQ(ranOn.load(), remote.m_nThreadID);
    // Pointer-sized parameters travel whole.
    const WPARAM big = static_cast<WPARAM>(~uintptr_t{0} - 5);
    TargetThread echo([](UINT, WPARAM w, LPARAM) -> LRESULT { return static_cast<LRESULT>(w); });
    EXPECT_EQ(static_cast<WPARAM>(SendMessage(echo.Start(), WM_APP, big, 0)), big);
}

TEST(MessageTarget, TwoThreadsSendingToEachOtherBothComplete) {
    std::atomic<HWND> hwndA{0}, hwndB{0};
    // Each handler of WM_APP sends WM_APP + 1 to the other thread's target
    // while the other thread is itself blocked sending to it.
    auto make = [](std::atomic<HWND>& peer) {
        return [&peer](UINT msg, WPARAM w, LPARAM) -> LRESULT {
            if (msg == WM_APP + 1) return static_cast<LRESULT>(w) + 1;
            if (msg == WM_APP) return SendMessage(peer.load(), WM_APP + 1, w, 0) * 2;
            return 0;
        };
    };
    TargetThread a(make(hwndB)), b(make(hwndA));
    hwndA = a.Start();
    hwndB = b.Start();
    std::atomic<LRESULT> ra{0}, rb{0};
    // Two outside threads make A and B send to each other at the same time.
    for (int round = 0; round < 50; ++round) {
        std::thread ta([&] { ra = SendMessage(hwndA.load(), WM_APP, round, 0); });
        std::thread tb([&] { rb = SendMessage(hwndB.load(), WM_APP, round + 100, 0); });
        ta.join();
        tb.join();
        ASSERT_EQ(ra.load(), (round + 1) * 2);
        ASSERT_EQ(rb.load(), (round + 101) * 2);
    }
}

TEST(MessageTarget, DestroyedHandlesFailCleanly) {
    FunctionTarget target([](UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
    ASSERT_TRUE(target.Create());
    const HWND hwnd = target.GetSafeHwnd();
    ASSERT_TRUE(PostMessage(hwnd, WM_APP, 0, 0));
    ASSERT_TRUE(target.Destroy());
    EXPECT_FALSE(IsWindow(hwnd));
    for (HWND bad : {hwnd, HWND{0}, HWND{0xFFFFFFF0u}}) {
        SetLastError(0);
        EXPECT_FALSE(PostMessage(bad, WM_APP, 0, 0));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        SetLastError(0);
        EXPECT_EQ(SendMessage(bad, WM_APP, 0, 0), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    }
    // The message posted before the end is dropped at dispatch.
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(DispatchMessage(&msg), 0);
    EXPECT_FALSE(UnregisterMessageTarget(hwnd));
    EXPECT_EQ(RegisterMessageTarget(nullptr), 0u);
}

TEST(MessageTarget, TargetsEndWithTheirThreadAndForeignThreadsCannotDestroyThem) {
    HWND hwnd;
    {
        TargetThread owner([](UINT, WPARAM, LPARAM) -> LRESULT { return 5; });
        hwnd = owner.Start();
        SetLastError(0);
        EXPECT_FALSE(UnregisterMessageTarget(hwnd));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        EXPECT_EQ(SendMessage(hwnd, WM_APP, 0, 0), 5);
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessage(hwnd, WM_APP, 0, 0));
}

TEST(MessageTarget, SameNumberOnTwoReceiversDoesNotClash) {
    constexpr UINT kPrivate = WM_USER + 100;
    std::atomic<int> first{0}, second{0};
    TargetThread a([&](UINT m, WPARAM w, LPARAM) -> LRESULT { return m == kPrivate ? (first += int(w), 1) : 0; });
    TargetThread b([&](UINT m, WPARAM w, LPARAM) -> LRESULT { return m == kPrivate ? (second += int(w), 2) : 0; });
    const HWND ha = a.Start(), hb = b.Start();
    EXPECT_EQ(SendMessage(ha, kPrivate, 1, 0), 1);
    EXPECT_EQ(SendMessage(hb, kPrivate, 10, 0), 2);
    EXPECT_EQ(first.load(), 1);
    EXPECT_EQ(second.load(), 10);
}

TEST(MessageTarget, SendingToAThreadThatEndsReleasesTheSender) {
    struct Blocker : CWorkerThread {
        HANDLE started = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        FunctionTarget target{[](UINT, WPARAM, LPARAM) -> LRESULT { return 9; }};
        std::atomic<HWND> hwnd{0};
        int Run() override {
            target.Create();
            hwnd = target.GetSafeHwnd();
            SetEvent(started);
            // Busy elsewhere, never pumping; then ends.
            WaitForSingleObject(release, INFINITE);
            return 0;
        }
        ~Blocker() override {
            CloseHandle(started);
            CloseHandle(release);
        }
    } blocker;
    ASSERT_TRUE(blocker.CreateThread());
    ASSERT_EQ(WaitForSingleObject(blocker.started, 10000), WAIT_OBJECT_0);
    std::atomic<bool> returned{false};
    std::thread sender([&] {
        SendMessage(blocker.hwnd.load(), WM_APP, 0, 0);
        returned = true;
    });
    Sleep(20);
    SetEvent(blocker.release);
    ASSERT_TRUE(blocker.Join(10000));
    sender.join();
    EXPECT_TRUE(returned.load());
}

}  // namespace
