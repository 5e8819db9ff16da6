// The waits of the playback requests: the receive side's answer ends them,
// a dropped connection ends them at once, "821" extends them, and without
// an answer they give up after 60 s of the clock.
#include <future>

#include <gtest/gtest.h>

#include "orvik/core/net/tests/net_test_env.h"
#include "platform/win/clock.h"
#include "platform/win/pump_wait.h"

using namespace orvik;

namespace {

constexpr uint32_t kTime = 1700000000;

// A recorder that leaves the playback requests unanswered: the tests send its answers.
tk_recorder::TkScenario Unanswering() {
    tk_recorder::TkScenario s = nettest::Scenario();
    s.ignore = {"331", "343", "344"};
    return s;
}

class PlaybackWait : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rec.started);
        store = nettest::MakeStore({{"127.0.0.1", rec.Port()}});
        client = std::make_unique<nettest::Client>(*store);
        ASSERT_EQ(client->tk.Login("admin", "", 0, 3), 1);
        connection = static_cast<win::UINT>(store->GetConnectHandle(0));
        win::SetClock(&clock);
    }
    void TearDown() override { win::SetClock(nullptr); }

    // Starts "331" on a thread of its own and returns once the recorder has it.
    std::future<int> StartPlay() {
        auto result =
            std::async(std::launch::async, [this] { return client->tk.SendPlay331(connection, kTime, 1, 0); });
        EXPECT_TRUE(rec.recorder.WaitForReceived("331", 1, 10000));
        EXPECT_TRUE(clock.WaitForWaiters(1, 10000));
        return result;
    }
    static bool Ready(std::future<int>& f) { return f.wait_for(std::chrono::seconds(10)) == std::future_status::ready; }

    // Waits until the receive double has handled a reply of this code.
    bool Handled(const std::string& code) {
        return win::PumpWaitFor(
            [&] {
                for (auto* r : client->receivers)
                    for (const auto& c : r->Codes())
                        if (c == code) return true;
                return false;
            },
            10000);
    }

    nettest::Recorder rec{Unanswering()};
    std::unique_ptr<CSiteInfo> store;
    std::unique_ptr<nettest::Client> client;
    win::UINT connection = 0;
    win::CManualClock clock;
};

TEST_F(PlaybackWait, FirstAnswerEndsTheWaitWithOne) {
    auto result = StartPlay();
    EXPECT_TRUE(client->tk.IsPlaybackWaiting());
    rec.recorder.SendNotice("340", {});
    ASSERT_TRUE(Ready(result));
    EXPECT_EQ(result.get(), 1);
}

TEST_F(PlaybackWait, DroppedConnectionEndsTheWaitWithOneAtOnce) {
    auto result = StartPlay();
    client->tk.CloseConnection(connection);
    ASSERT_TRUE(Ready(result));
    EXPECT_EQ(result.get(), 1);
}

TEST_F(PlaybackWait, NoAnswerGivesUpAfterSixtySecondsOfTheClock) {
    auto result = StartPlay();
    clock.Advance(60000);
    ASSERT_TRUE(Ready(result));
    EXPECT_EQ(result.get(), 0);
    EXPECT_FALSE(client->tk.IsPlaybackWaiting());
}

TEST_F(PlaybackWait, StillSeekingAnswerExtendsTheWaitByFiveSeconds) {
    auto result = StartPlay();
    clock.Advance(50000);
    rec.recorder.SendNotice("821", {});
    ASSERT_TRUE(Handled("821"));
    clock.Advance(14000);  // 64 s since the request, 59 s since the moved start
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_TRUE(client->tk.IsPlaybackWaiting());
    clock.Advance(1000);
    ASSERT_TRUE(Ready(result));
    EXPECT_EQ(result.get(), 0);
}

TEST_F(PlaybackWait, FailedSendReturnsMinusOne) {
    client->tk.CloseConnection(connection);
    EXPECT_EQ(client->tk.SendPlay344(connection, kTime, 1, 0), -1);
    EXPECT_EQ(client->tk.SendPlay343(connection, kTime, 1, 0, 0), -1);
    EXPECT_FALSE(client->tk.IsPlaybackWaiting());
}

}  // namespace
