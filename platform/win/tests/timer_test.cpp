#include "platform/win/clock.h"
#include "platform/win/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/mm_timer.h"
#include "platform/win/pump_wait.h"
#include "platform/win/sync.h"
#include "platform/win/window_timer.h"
#include "thread_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace win;
using testsupport::FunctionTarget;
using testsupport::TargetThread;
using Clock = std::chrono::steady_clock;

namespace {

void Drain() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
    }
}

TEST(WindowTimer, FiresOnTheOwnerThreadUntilKilled) {
    std::atomic<int> ticks{0};
    std::atomic<DWORD> ranOn{0};
    TargetThread owner([&](UINT msg, WPARAM id, LPARAM) -> LRESULT {
        if (msg == WM_TIMER && id == 3) {
            ranOn = GetCurrentThreadId();
            ++ticks;
        }
        return 0;
    });
    const HWND hwnd = owner.Start();
    ASSERT_EQ(SetTimer(hwnd, 3, 10, nullptr), 3u);  // set from another thread
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (ticks < 3 && Clock::now() < deadline) Sleep(5);
    EXPECT_GE(ticks.load(), 3);
    EXPECT_EQ(ranOn.load(), owner.m_nThreadID);
    ASSERT_TRUE(KillTimer(hwnd, 3));
    EXPECT_FALSE(KillTimer(hwnd, 3));
    Sleep(30);  // a tick already being handled may still land
    const int after = ticks;
    Sleep(60);
    EXPECT_EQ(ticks.load(), after);
}

TEST(WindowTimer, ALateTimerYieldsOneMessage) {
    Drain();
    FunctionTarget target([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    ASSERT_TRUE(target.Create());
    ASSERT_NE(SetTimer(target.GetSafeHwnd(), 1, 10, nullptr), 0u);
    Sleep(80);  // many periods pass unserved
    MSG msg;
    int timers = 0;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) timers += msg.message == WM_TIMER;
    EXPECT_EQ(timers, 1);
    EXPECT_GT(GetQueueTimerDelay(), 0u);
    // A range that excludes WM_TIMER leaves it alone.
    Sleep(20);
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_TRUE(PeekMessage(&msg, target.GetSafeHwnd(), WM_TIMER, WM_TIMER, PM_NOREMOVE));
    // The target's timers go with it.
    ASSERT_TRUE(target.Destroy());
    EXPECT_EQ(GetQueueTimerDelay(), INFINITE);
}

TEST(WindowTimer, ThreadTimerCallsItsProcedureThroughDispatch) {
    Drain();
    static std::atomic<int> calls{0};
    const UINT_PTR id = SetTimer(0, 0, 10, [](HWND, UINT msg, UINT_PTR, DWORD) {
        if (msg == WM_TIMER) ++calls;
    });
    ASSERT_NE(id, 0u);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (calls < 2 && Clock::now() < deadline) PumpSleep(10);
    EXPECT_GE(calls.load(), 2);
    ASSERT_TRUE(KillTimer(0, id));
    // A forged WM_TIMER naming a procedure is not called.
    calls = 0;
    MSG forged{0, WM_TIMER, id, reinterpret_cast<LPARAM>(+[](HWND, UINT, UINT_PTR, DWORD) { calls = 100; }), 0, {}};
    DispatchMessage(&forged);
    EXPECT_EQ(calls.load(), 0);
}

TEST(WindowTimer, TimersOfBadTargetsAreRefused) {
    SetLastError(0);
    EXPECT_EQ(SetTimer(0xFFFFFF01u, 1, 10, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(KillTimer(0xFFFFFF01u, 1));
}

struct Counter {
    std::atomic<int> calls{0};
    std::mutex mutex;
    std::vector<Clock::time_point> at;
};

void CALLBACK_Count(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* c = reinterpret_cast<Counter*>(user);
    std::lock_guard<std::mutex> lock(c->mutex);
    c->at.push_back(Clock::now());
    ++c->calls;
}

TEST(MultimediaTimer, OneShotFiresOnce) {
    Counter c;
    const MMRESULT id = timeSetEvent(5, 1, CALLBACK_Count, reinterpret_cast<DWORD_PTR>(&c), TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (c.calls == 0 && Clock::now() < deadline) Sleep(1);
    Sleep(50);
    EXPECT_EQ(c.calls.load(), 1);
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);  // spent
}

TEST(MultimediaTimer, DelaysFollowAnInstalledTestClock) {
    CManualClock clock;
    CScopedClock installed(&clock);
    Counter c;
    const MMRESULT id = timeSetEvent(500, 1, CALLBACK_Count, reinterpret_cast<DWORD_PTR>(&c), TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    clock.Advance(499);
    Sleep(20);
    EXPECT_EQ(c.calls.load(), 0);
    clock.Advance(1);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (c.calls == 0 && Clock::now() < deadline) Sleep(1);
    EXPECT_EQ(c.calls.load(), 1);
    // A killed timer stays silent however far the clock moves.
    const MMRESULT other = timeSetEvent(10, 1, CALLBACK_Count, reinterpret_cast<DWORD_PTR>(&c), TIME_ONESHOT);
    ASSERT_EQ(timeKillEvent(other), TIMERR_NOERROR);
    clock.Advance(1000);
    Sleep(20);
    EXPECT_EQ(c.calls.load(), 1);
}

TEST(MultimediaTimer, PeriodicKeepsItsPeriodLooselyAndStopsWhenKilled) {
    Counter c;
    const MMRESULT id = timeSetEvent(10, 1, CALLBACK_Count, reinterpret_cast<DWORD_PTR>(&c), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (c.calls < 20 && Clock::now() < deadline) Sleep(5);
    ASSERT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    Sleep(30);
    std::lock_guard<std::mutex> lock(c.mutex);
    ASSERT_GE(c.at.size(), 20u);
    // The mean spacing stays near the period even on a loaded machine.
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(c.at[19] - c.at[0]).count();
    EXPECT_GE(span, 19 * 10 / 2);  // no burst
    EXPECT_LT(span, 19 * 10 * 5);
    const int stopped = c.calls;
    Sleep(40);
    EXPECT_EQ(c.calls.load(), stopped);
}

TEST(MultimediaTimer, ABlockingCallbackDoesNotStallOtherTimers) {
    static HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(release);
    const MMRESULT blocker = timeSetEvent(
        1, 1, [](UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) { WaitForSingleObject(release, 10000); }, 0,
        TIME_ONESHOT);
    ASSERT_NE(blocker, 0u);
    Sleep(10);
    Counter c;
    const MMRESULT id = timeSetEvent(5, 1, CALLBACK_Count, reinterpret_cast<DWORD_PTR>(&c), TIME_PERIODIC);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (c.calls < 3 && Clock::now() < deadline) Sleep(2);
    EXPECT_GE(c.calls.load(), 3);
    timeKillEvent(id);
    SetEvent(release);
}

TEST(MultimediaTimer, KillFromItsOwnCallbackReturns) {
    struct Self {
        std::atomic<UINT> id{0};
        std::atomic<int> calls{0};
        std::atomic<MMRESULT> killResult{99};
        HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    } self;
    const auto proc = [](UINT timer, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
        auto* s = reinterpret_cast<Self*>(user);
        if (++s->calls == 2) {
            s->killResult = timeKillEvent(timer);
            SetEvent(s->done);
        }
    };
    self.id = timeSetEvent(2, 1, proc, reinterpret_cast<DWORD_PTR>(&self), TIME_PERIODIC);
    ASSERT_NE(self.id.load(), 0u);
    ASSERT_EQ(WaitForSingleObject(self.done, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(self.killResult.load(), TIMERR_NOERROR);
    Sleep(30);
    EXPECT_EQ(self.calls.load(), 2);
    CloseHandle(self.done);
}

// A pacer re-arms its one-shot timer from the callback. The chain stays on
// one thread; the running id is spent once the new one is set; a re-armed
// timer killed before the callback returns stays silent.
struct ReArmChain {
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    int length = 8;
    MMRESULT killSpent = 99, killRearmed = 99;
    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
};

void CALLBACK_ReArm(UINT timer, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* c = reinterpret_cast<ReArmChain*>(user);
    std::lock_guard<std::mutex> lock(c->mutex);
    c->threads.push_back(std::this_thread::get_id());
    const UINT next = timeSetEvent(1, 1, CALLBACK_ReArm, user, TIME_ONESHOT);
    if (int(c->threads.size()) < c->length) return;
    c->killSpent = timeKillEvent(timer);
    c->killRearmed = timeKillEvent(next);
    SetEvent(c->done);
}

TEST(MultimediaTimer, AOneShotReArmedFromItsCallbackKeepsItsThread) {
    ReArmChain chain;
    ASSERT_NE(timeSetEvent(1, 1, CALLBACK_ReArm, reinterpret_cast<DWORD_PTR>(&chain), TIME_ONESHOT), 0u);
    ASSERT_EQ(WaitForSingleObject(chain.done, 10000), WAIT_OBJECT_0);
    Sleep(30);
    std::lock_guard<std::mutex> lock(chain.mutex);
    ASSERT_EQ(chain.threads.size(), size_t(chain.length));
    for (const auto& thread : chain.threads) EXPECT_EQ(thread, chain.threads.front());
    EXPECT_EQ(chain.killSpent, MMSYSERR_INVALPARAM);
    EXPECT_EQ(chain.killRearmed, TIMERR_NOERROR);
    CloseHandle(chain.done);
}

TEST(MultimediaTimer, BadArgumentsAreRefused) {
    struct Case {
        UINT delay;
        LPTIMECALLBACK cb;
        UINT flags;
    };
    for (const Case c : {Case{0, CALLBACK_Count, TIME_ONESHOT}, Case{10, nullptr, TIME_ONESHOT},
                         Case{2000000, CALLBACK_Count, TIME_PERIODIC}, Case{10, CALLBACK_Count, 0x10}}) {
        EXPECT_EQ(timeSetEvent(c.delay, 1, c.cb, 0, c.flags), 0u) << c.delay << " " << c.flags;
    }
    EXPECT_EQ(timeKillEvent(0), MMSYSERR_INVALPARAM);
    TIMECAPS caps{};
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_GE(caps.wPeriodMax, 1000u);
    EXPECT_EQ(timeGetDevCaps(nullptr, sizeof caps), MMSYSERR_INVALPARAM);
    EXPECT_EQ(timeGetDevCaps(&caps, 1), MMSYSERR_INVALPARAM);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
}

}  // namespace
