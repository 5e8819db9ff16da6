#include "platform/win/clock.h"
#include "platform/win/message_target.h"
#include "platform/win/tick_math.h"
#include "platform/win/win_time.h"
#include "testing/support/recording_target.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace win;

namespace {

TEST(Clock, WithoutOverrideIsTheSystemTickCount) {
    const DWORD before = GetTickCount();
    const DWORD now = ClockGetTickCount();
    EXPECT_LE(TickElapsed(now, before), 1000u);
    EXPECT_TRUE(ClockPumpWaitFor([] { return true; }, 0));
}

TEST(Clock, ManualClockWaitEndsOnlyWhenItsTimeHasPassed) {
    CManualClock clock(5000);
    CScopedClock scoped(&clock);
    auto result = std::async(std::launch::async, [] { return ClockPumpWaitFor([] { return false; }, 10000); });
    ASSERT_TRUE(clock.WaitForWaiters(1, 10000));
    clock.Advance(9999);
    EXPECT_EQ(clock.GetTickCount(), 14999u);
    clock.Advance(1);
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(result.get());
    EXPECT_EQ(clock.Waiters(), 0);
}

TEST(Clock, ManualClockWaitEndsWhenDoneHoldsAndServesMessages) {
    CManualClock clock;
    CScopedClock scoped(&clock);
    std::atomic<bool> done{false};
    std::promise<HWND> target;
    auto result = std::async(std::launch::async, [&] {
        testutil::RecordingTarget here;
        target.set_value(here.GetSafeHwnd());
        const BOOL ended = ClockPumpWaitFor([&] { return here.Count(WM_APP) > 0; }, 10000);
        done = true;
        return ended;
    });
    const HWND hwnd = target.get_future().get();
    ASSERT_TRUE(clock.WaitForWaiters(1, 10000));
    ASSERT_TRUE(PostMessage(hwnd, WM_APP, 1, 2));  // delivered by the waiter's own pumping
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(result.get());
    EXPECT_EQ(clock.GetTickCount(), 1000u);  // no time passed on the clock
}

TEST(Clock, AdvanceUntilMovesTimeInStepsUntilTheConditionHolds) {
    CManualClock clock(0);
    CScopedClock scoped(&clock);
    std::atomic<int> wakeups{0};
    std::atomic<bool> stop{false};
    std::thread sleeper([&] {
        while (!stop) {
            ClockPumpWaitFor([&] { return stop.load(); }, 100);
            ++wakeups;
        }
    });
    EXPECT_TRUE(clock.AdvanceUntil([&] { return wakeups >= 3; }, 60000, 100));
    EXPECT_LT(clock.GetTickCount(), 60000u);
    stop = true;
    sleeper.join();
}

}  // namespace
