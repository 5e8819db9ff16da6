// The log-in's wake: a thread waiting for an answer with a look far apart
// ends its wait as soon as the answer is stored and the waker called.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "orvik/core/net/login_waker.h"
#include "platform/win/pump_wait.h"

namespace orvik {
namespace {

// Far longer than the test waits for the waiter to end: a wait that ends
// within the bound was woken, not ended by its next look. A wait that was not
// woken ends at that look, so the test fails rather than hangs.
constexpr win::DWORD kLookApartMs = 120000;
constexpr auto kEndBound = std::chrono::seconds(20);

TEST(LoginWaker, AWaitEndsWhenTheAnswerIsStoredNotAtItsNextLook) {
    CLoginWaker waker;
    std::atomic<bool> answered{false};
    std::promise<void> waiting;
    std::promise<win::BOOL> result;
    std::thread waiter([&] {
        const CLoginWaker::CWaiting scope(waker);
        waiting.set_value();
        result.set_value(win::PumpWaitFor([&] { return answered.load(); }, win::INFINITE, kLookApartMs));
    });
    waiting.get_future().wait();
    auto ended = result.get_future();
    // The waiter may be anywhere in its wait: before its first look, between
    // its pump and its sleep, or asleep.
    answered.store(true);
    waker.Wake();
    const bool endedInBound = ended.wait_for(kEndBound) == std::future_status::ready;
    EXPECT_TRUE(endedInBound);
    waiter.join();
    if (endedInBound) {
        EXPECT_EQ(ended.get(), TRUE);
    }
}

}  // namespace
}  // namespace orvik
