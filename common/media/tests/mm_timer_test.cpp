/*
 * Starts and kills media::CMMTimer and checks the id it passes to its owner, using an owner that
 * records the calls under a lock so that the test can wait for them.
 */
#include "common/media/mm_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

struct RecordingOwner : media::IMMTimerOwner {
    void OnTimer(win::UINT id) override {
        std::lock_guard<std::mutex> guard(lock);
        ids.push_back(id);
        ready.notify_all();
    }
    // The predicate also counts calls that came before the wait began; if five seconds pass
    // without enough of them, the result is false.
    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> guard(lock);
        return ready.wait_for(guard, std::chrono::seconds(5), [&] { return ids.size() >= count; });
    }
    std::mutex lock;
    std::condition_variable ready;
    std::vector<win::UINT> ids;
};

TEST(MMTimer, OneShotCallsTheOwnerWithItsId) {
    // Declared before the timer that points to it, so the owner outlives the timer.
    RecordingOwner owner;
    media::CMMTimer timer;
    EXPECT_EQ(timer.m_uInterval, 10u);
    EXPECT_EQ(timer.m_uTimerId, 0u);
    EXPECT_TRUE(timer.m_bOneShot);
    timer.m_pOwner = &owner;
    timer.Start(1);
    const win::UINT id = timer.m_uTimerId;
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(timer.m_bRunning);
    ASSERT_TRUE(owner.WaitFor(1));
    EXPECT_EQ(owner.ids[0], id);
    // A re-arm from the owner's side gets a new id.
    timer.Start(1);
    ASSERT_TRUE(owner.WaitFor(2));
    EXPECT_EQ(owner.ids[1], timer.m_uTimerId);
}

TEST(MMTimer, KillClearsTheIdAndTheRunningMark) {
    RecordingOwner owner;
    media::CMMTimer timer;
    timer.m_pOwner = &owner;
    // The interval is so long that Kill finds the timer still pending.
    timer.Start(60000);
    ASSERT_NE(timer.m_uTimerId, 0u);
    timer.Kill();
    EXPECT_EQ(timer.m_uTimerId, 0u);
    EXPECT_FALSE(timer.m_bRunning);
    timer.Kill();  // nothing pending: nothing to do
}

}  // namespace
