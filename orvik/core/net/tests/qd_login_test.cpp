// Logging in to QD recorders through the connection queue: accepted,
// refused with each reason, never answered, an address without recorder,
// and the worker stopped at log-out.
#include <gtest/gtest.h>

#include <future>

#include "orvik/core/net/tests/qd_test_env.h"
#include "orvik/core/view_messages.h"
#include "platform/win/clock.h"

namespace orvik {
namespace {

using qdtest::kUnboundedMs;
using qdtest::ReleaseClockAtEnd;
using qdtest::Rig;
using qdtest::RigOptions;

// A job kind of -1 means the queue has nothing left to do for the site, whether the log-in was
// accepted, refused or given up. The store and the posted messages tell which.
bool Done(Rig& r, int site) { return r.queue->GetJobKind(site) == -1; }

TEST(QdLogin, AnAcceptedLogInAsksForRgbPicturesAndKeepsTheConnection) {
    Rig r(RigOptions{.queue = true});
    r.queue->AddJob(0, JOB_MANUAL);
    ASSERT_TRUE(r.Wait([&] { return r.store->GetConnectState(0) == 3; }));
    // The connect state and the end of the job are waited for separately, so the checks below
    // don't depend on which comes first.
    ASSERT_TRUE(r.Wait([&] { return Done(r, 0); }));

    const uintptr_t handle = r.store->GetConnectHandle(0);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(r.qd->GetConnectionCount(), 1);
    EXPECT_EQ(r.sim.ArgsOf("Login"), (std::vector<std::string>{"10.20.0.1 admin 9091 180 0 0 1"}));
    EXPECT_EQ(r.sim.ArgsOf("SetImageFormat"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(r.sim.ImageFormat(), WENDLE_FORMAT_RGB24);
    const auto calls = r.sim.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "InitAudioPlay");
    // The callback has to be attached before Login, because the result of the log-in arrives as an
    // event.
    EXPECT_EQ(calls[1].name, "AttachCallback");
    EXPECT_TRUE(r.Posted(WM_LOGIN_FAILED).empty());

    // Log-out stops the worker and lets the client go.
    EXPECT_EQ(r.qd->Logout(handle), 0);
    // Logout returns 0 when it removed an entry and 1 when it found none. The second call must not
    // reach the library again, which the single entries counted below confirm.
    EXPECT_EQ(r.qd->Logout(handle), 1) << "no entry any more";
    EXPECT_EQ(r.qd->GetConnectionCount(), 0);
    EXPECT_EQ(r.workersGone.load(), 1);
    EXPECT_EQ(r.sim.ArgsOf("Logout").size(), 1u);
    EXPECT_EQ(r.sim.ArgsOf("TermAudioPlay").size(), 1u);
    EXPECT_EQ(r.sim.ArgsOf("~WendleClient").size(), 1u);
}

// The refusal reason (bits 13-20) becomes the failure code for a log-in the
// user asked for; automatic log-ins fail silently.
TEST(QdLogin, RefusalsPostTheirCodeForManualJobsOnly) {
    // The posted code is a mapping and not the reason itself: reason 3 posts 1 and reason 1 posts
    // 41. The last row repeats reason 2 with an automatic job, so only the job kind can account
    // for the missing message.
    struct Case {
        int reason;
        uint32_t kind;
        int posted;  // -1: nothing
    } cases[] = {
        {1, JOB_MANUAL, 41}, {2, JOB_MANUAL, 2}, {3, JOB_MANUAL, 1}, {4, JOB_MANUAL, 40}, {2, JOB_AUTOMATIC, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("reason " + std::to_string(c.reason) + " kind " + std::to_string(c.kind));
        // A new rig for each case keeps messages, calls and the simulated answer of one case out
        // of the next.
        Rig r(RigOptions{.queue = true});
        r.sim.SetLoginAnswer(wendle::LoginAnswer::Refuse, c.reason);
        r.queue->AddJob(0, c.kind);
        ASSERT_TRUE(r.Wait([&] { return Done(r, 0); }));
        const auto failed = r.Posted(WM_LOGIN_FAILED);
        if (c.posted < 0) {
            EXPECT_TRUE(failed.empty());
        } else {
            ASSERT_EQ(failed.size(), 1u);
            EXPECT_EQ(failed[0].wParam, win::WPARAM(c.posted));
            EXPECT_EQ(failed[0].lParam, 5);
        }
        EXPECT_EQ(r.store->GetConnectState(0), 0);
        EXPECT_EQ(r.store->GetConnectHandle(0), 0u);
        EXPECT_EQ(r.qd->GetConnectionCount(), 0);
        EXPECT_TRUE(r.sim.ArgsOf("SetImageFormat").empty());
    }
}

TEST(QdLogin, FailureCodesOfRefusedResults) {
    EXPECT_EQ(CServerControlQD::LoginFailureCode(WendleRefusalValue(1)), 41);
    EXPECT_EQ(CServerControlQD::LoginFailureCode(WendleRefusalValue(2)), 2);
    EXPECT_EQ(CServerControlQD::LoginFailureCode(WendleRefusalValue(3)), 1);
    EXPECT_EQ(CServerControlQD::LoginFailureCode(WendleRefusalValue(4)), 40);
    // The shift is logical: the sign bit never reaches the reason.
    EXPECT_EQ(CServerControlQD::LoginFailureCode(int32_t(0xFFFFFFFF)), 40);
}

// The connected event alone does not end the wait; without a result the log-in
// fails after 10 s of the clock.
TEST(QdLogin, ALogInWithoutResultFailsAfterTenSecondsOfTheClock) {
    win::CManualClock clock;
    win::CScopedClock installed(&clock);
    Rig r(RigOptions{.queue = true});
    r.sim.SetLoginAnswer(wendle::LoginAnswer::Silent);
    r.queue->AddJob(0, JOB_MANUAL);
    // The clock is stepped by 100 ms until the call is seen, since the time the queue needs before
    // it calls Login isn't fixed.
    ASSERT_TRUE(clock.AdvanceUntil([&] { return r.sim.WaitForCalls("Login", 1, 0); }, kUnboundedMs, 100));
    ASSERT_TRUE(r.sim.Flush());
    EXPECT_NE(r.store->GetConnectHandle(0), 0u) << "still waiting after the connected event";
    EXPECT_EQ(r.qd->GetConnectionCount(), 1);

    // The wait may have started one step before the call was seen.
    clock.Advance(CServerControlQD::kLoginWaitMs - 200);
    EXPECT_FALSE(Done(r, 0)) << "gave up before ten seconds";
    ASSERT_TRUE(clock.AdvanceUntil([&] { return Done(r, 0); }, kUnboundedMs, 100));
    const auto failed = r.Posted(WM_LOGIN_FAILED);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], (testutil::RecordingTarget::Message{WM_LOGIN_FAILED, 40, 5}));
    EXPECT_EQ(r.store->GetConnectHandle(0), 0u);
    EXPECT_EQ(r.qd->GetConnectionCount(), 0);
    EXPECT_EQ(r.sim.ArgsOf("~WendleClient").size(), 1u);
}

TEST(QdLogin, AnAddressWithoutSimulatedRecorderIsRefusedWithItsReason) {
    Rig r(RigOptions{.queue = true});
    testing::internal::CaptureStderr();
    r.queue->AddJob(1, JOB_MANUAL);
    // The outcome is kept and asserted only after the capture has ended, because a failing ASSERT
    // leaves the test at once and would leave stderr captured.
    const bool done = r.Wait([&] { return Done(r, 1); });
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(done);
    EXPECT_NE(err.find("no simulated QD recorder at 192.0.2.9:9091; QD recorders cannot be reached"), std::string::npos)
        << err;
    const auto failed = r.Posted(WM_LOGIN_FAILED);
    ASSERT_EQ(failed.size(), 1u) << "refused, not timed out";
    EXPECT_EQ(failed[0].wParam, 40u);
    EXPECT_EQ(r.store->GetConnectHandle(1), 0u);
    EXPECT_EQ(r.qd->GetConnectionCount(), 0);
    EXPECT_EQ(r.sim.SessionCount(), 0);
}

// Stopping a worker re-posts WM_QUIT every 3 s of the clock until it ends.
TEST(QdLogin, AWorkerThatLetsTheFirstQuitPassEndsAfterTheRepost) {
    win::CManualClock clock;
    win::CScopedClock installed(&clock);
    Rig r;
    const uintptr_t client = r.LogIn();
    ASSERT_NE(client, 0u);
    r.Worker()->m_nIgnoreQuits = 1;
    const win::DWORD start = clock.GetTickCount();
    // Logout blocks until the worker has ended, so it runs on its own thread while this one moves
    // the clock.
    auto logout = std::async(std::launch::async, [&] { return r.qd->Logout(client); });
    // Declared after the future so that it is destroyed first. The future of std::async blocks in
    // its destructor until Logout returns, which could take forever on a standing clock if an
    // assertion ended the test early.
    ReleaseClockAtEnd release{clock};
    ASSERT_TRUE(r.Worker()->WaitForCall("IgnoredQuit"));
    EXPECT_TRUE(r.Worker()->IsStillActive());
    ASSERT_TRUE(clock.AdvanceUntil([&] { return r.workersGone.load() == 1; }, kUnboundedMs, 100));
    // The start was read before Logout began, so the elapsed time can only be longer than the wait
    // for the repost, and a lower bound is what can be checked.
    EXPECT_GE(clock.GetTickCount() - start, CServerControlQD::kQuitRepostMs);
    EXPECT_EQ(logout.get(), 0);
    EXPECT_EQ(r.qd->GetConnectionCount(), 0);
}

}  // namespace
}  // namespace orvik
