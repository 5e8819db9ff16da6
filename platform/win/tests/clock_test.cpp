#include "platform/win/clock.h"

#include "testing/support/manual_clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, ATestClockReplacesTheSystemOneForItsLifetime) {
    const win::DWORD before = win::ClockTickCount();
    {
        testutil::ManualClock clock(5000);
        EXPECT_EQ(win::ClockTickCount(), 5000u);
        clock.Advance(20);
        win::ClockSleep(500);  // no real waiting
        EXPECT_EQ(win::ClockTickCount(), 5520u);
        EXPECT_EQ(clock.Slept(), 500u);
        {
            testutil::ManualClock inner(1);
            EXPECT_EQ(win::ClockTickCount(), 1u);
        }
        EXPECT_EQ(win::ClockTickCount(), 5520u) << "the outer clock is back";
    }
    EXPECT_LT(win::ClockTickCount() - before, 60000u) << "the system clock is back";
    EXPECT_EQ(win::SetClock(nullptr), nullptr);
}

}  // namespace
