/*
 * Drives the stopwatch with a counter set by hand, so that the elapsed time is exact, and then
 * once with the real clock.
 */
#include "common/stopwatch/stopwatch.h"

#include <gtest/gtest.h>

#include <cstdint>

using stopwatch::CStopwatch;

namespace {
int64_t g_fakeCount = 0;
bool FakeFrequency(int64_t* f) {
    *f = 1000;
    return true;
}
bool FakeCount(int64_t* c) {
    *c = g_fakeCount;
    return true;
}
bool NoFrequency(int64_t*) { return false; }
}  // namespace

TEST(Stopwatch, CountsFromStartAtTheCounterRate) {
    CStopwatch w(FakeFrequency, FakeCount);
    g_fakeCount = 5000;
    EXPECT_EQ(w.Start(), 1);
    g_fakeCount = 7500;
    // (7500 - 5000) counts at 1000 a second are 2.5 seconds.
    EXPECT_DOUBLE_EQ(w.GetElapsedSeconds(), 2.5);

    // The refused frequency disables this stopwatch although FakeCount would still answer.
    CStopwatch none(NoFrequency, FakeCount);
    EXPECT_EQ(none.Start(), 0);
    g_fakeCount = 99999;
    EXPECT_EQ(none.GetElapsedSeconds(), 0.0);

    CStopwatch real;
    EXPECT_EQ(real.Start(), 1);
    EXPECT_GE(real.GetElapsedSeconds(), 0.0);
}
