// The connection job queue on the test clock, with a scripted facade.
#include <cstring>

#include <gtest/gtest.h>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/core/view_messages.h"
#include "platform/win/clock.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/support/recording_target.h"

using namespace orvik;

namespace {

// Three sites, of which 1 and 2 share a recorder and differ in the user. The queue is the last
// member, so the test clock is in place before its worker can start, and the worker is gone before
// the facade, flags and store it uses.
class ConnectionQueue : public testing::Test {
protected:
    ConnectionQueue()
        : store(nettest::MakeStore(
              {{"10.9.8.1", "9001", "u0", "p0"}, {"10.9.8.2", "9001", "u1", "p1"}, {"10.9.8.2", "9001", "u2", "p2"}})) {
        flags.m_hMainFrame = frame.GetSafeHwnd();
    }

    // Lets the worker run until the facade has seen `count` log-ins.
    bool RunUntilLogins(size_t count, win::DWORD clockMs = 5000) {
        // Moves the test clock in steps of 100 ms up to clockMs, so a minute of waiting costs
        // little real time.
        return clock.AdvanceUntil([&] { return facade.Logins().size() >= count; }, clockMs, 100);
    }
    // The worker starts no job on this screen, so a test can queue several and have them compete
    // once Resume() is called.
    void Pause() { flags.m_nScreenMode = SCREEN_REMOTE_SETUP; }
    void Resume() { flags.m_nScreenMode = SCREEN_LIVE; }

    std::unique_ptr<CSiteInfo> store;
    testutil::RecordingTarget frame;
    CFrameFlags flags;
    clienthost::CScriptedFacade facade;
    win::CManualClock clock{1000};
    win::CScopedClock scoped{&clock};
    CConnectionQueue queue{*store, flags, facade};
};

TEST_F(ConnectionQueue, JobsRunManualFirstThenAutomaticWithTheirTimeOuts) {
    Pause();
    // The automatic job is queued first on purpose: the order seen below must come from the kind,
    // not from the time of queuing.
    queue.AddJob(1, JOB_AUTOMATIC);
    queue.AddJob(0, JOB_MANUAL);
    EXPECT_EQ(queue.HasManualJob(), 1);
    facade.SetDefaultLoginResult(1);
    Resume();
    ASSERT_TRUE(RunUntilLogins(2));
    const auto logins = facade.Logins();
    EXPECT_EQ(logins[0].site, 0);
    EXPECT_EQ(logins[0].user, "u0");
    EXPECT_EQ(logins[0].password, "p0");
    // A manual job gets 10 as its connect time-out and an automatic one gets 3.
    EXPECT_EQ(logins[0].connectTimeout, 10);
    EXPECT_EQ(logins[1].site, 1);
    EXPECT_EQ(logins[1].connectTimeout, 3);
    EXPECT_EQ(store->GetConnectState(0), 3);
    EXPECT_EQ(store->GetConnectState(1), 3);
    EXPECT_EQ(store->GetLoginStage(0), 0);
    EXPECT_EQ(queue.HasManualJob(), 0);
    EXPECT_TRUE(facade.Disconnects().empty());
}

TEST_F(ConnectionQueue, ALowerKindReplacesTheQueuedJobAndAnyOtherIsDropped) {
    Pause();
    struct Case {
        uint32_t first, second, kept;
    };
    // From first to last the kinds rank manual, automatic, reconnect. An automatic job thus
    // replaces a reconnect, but not a manual job.
    for (const Case& c : {Case{JOB_AUTOMATIC, JOB_MANUAL, JOB_MANUAL}, Case{JOB_MANUAL, JOB_AUTOMATIC, JOB_MANUAL},
                          Case{JOB_RECONNECT, JOB_AUTOMATIC, JOB_AUTOMATIC}, Case{JOB_MANUAL, JOB_MANUAL, JOB_MANUAL},
                          Case{JOB_MANUAL, JOB_RECONNECT, JOB_MANUAL}}) {
        // Clears what the previous case left, so each pair starts from an empty slot.
        queue.RemoveJob(0);
        queue.AddJob(0, c.first);
        queue.AddJob(0, c.second);
        EXPECT_EQ(queue.GetJobKind(0), static_cast<int>(c.kept)) << c.first << " then " << c.second;
        EXPECT_EQ(queue.CountJobs(c.kept), 1);
    }
    CONNECT_JOB next;
    // Site 0 still holds the manual job of the last case, so it is handed out before these two.
    queue.AddJob(2, JOB_RECONNECT);
    queue.AddJob(1, JOB_AUTOMATIC);
    ASSERT_EQ(queue.PeekNextJob(&next), 1);
    EXPECT_EQ(next.nSite, 0);
    queue.RemoveJob(0);
    // Peeking leaves the job queued, so site 0 had to be removed by hand. Site 1 now comes before
    // site 2, although the reconnect was queued earlier.
    ASSERT_EQ(queue.PeekNextJob(&next), 1);
    EXPECT_EQ(next.nSite, 1);
    EXPECT_EQ(next.dwProtocol, 0u);
    EXPECT_STREQ(next.szAddress, "10.9.8.2");
    EXPECT_EQ(queue.GetJobKind(2), static_cast<int>(JOB_RECONNECT));
}

TEST_F(ConnectionQueue, SitesOutsideTheTableOrWithoutRecordGetNoJob) {
    Pause();
    // The store has records for sites 0 to 2, so 3 is the first index without one.
    for (int site : {-1, 3, 299, 300, 1000}) queue.AddJob(site, JOB_MANUAL);
    // Site 0 is valid here, so it is the kind 7 that must be turned away.
    queue.AddJob(0, 7);
    // PeekNextJob() takes a null target when only the question whether a job waits matters.
    EXPECT_EQ(queue.PeekNextJob(nullptr), 0);
    EXPECT_EQ(queue.HasManualJob(), 0);
    EXPECT_EQ(queue.GetJobKind(3), -1);
    EXPECT_EQ(queue.MatchSiteAddress("10.9.8.1", "9001", 0), 1);
    EXPECT_EQ(queue.MatchSiteAddress("10.9.8.1", "9002", 0), 0);
    EXPECT_EQ(queue.MatchSiteAddress("10.9.8.1", "9001", 300), 0);
}

TEST_F(ConnectionQueue, TwoSitesOnOneRecorderBothConnect) {
    facade.SetDefaultLoginResult(1);
    // Both sites have the same address and port, so a queue that told its jobs apart by address
    // would lose one of them.
    queue.AddJob(1, JOB_MANUAL);
    queue.AddJob(2, JOB_MANUAL);
    ASSERT_TRUE(RunUntilLogins(2));
    EXPECT_EQ(facade.Logins()[0].site, 1);
    EXPECT_EQ(facade.Logins()[1].site, 2);
    EXPECT_EQ(facade.Logins()[1].user, "u2");
    EXPECT_EQ(store->GetConnectState(2), 3);
}

TEST_F(ConnectionQueue, FailedLogInDisconnectsWithoutReconnection) {
    // No result is scripted, and the facade then fails the log-in.
    queue.AddJob(0, JOB_MANUAL);
    ASSERT_TRUE(RunUntilLogins(1));
    // The disconnect follows the log-in on the worker, so it needs a wait of its own.
    ASSERT_TRUE(clock.AdvanceUntil([&] { return !facade.Disconnects().empty(); }, 5000, 100));
    EXPECT_EQ(facade.Disconnects()[0].site, 0);
    EXPECT_EQ(facade.Disconnects()[0].reason, 0);
    EXPECT_EQ(queue.GetJobKind(0), -1);
}

TEST_F(ConnectionQueue, ReconnectIsTriedAMinuteAfterQueuingAndEveryMinuteAfter) {
    const win::DWORD queued = clock.GetTickCount();
    queue.AddJob(0, JOB_RECONNECT);
    // The limit of 70 seconds leaves room for one attempt a minute away, but not for two.
    ASSERT_TRUE(RunUntilLogins(1, 70000));
    ASSERT_TRUE(RunUntilLogins(2, 70000));
    const auto logins = facade.Logins();
    EXPECT_GE(logins[0].tick - queued, 60000u);
    EXPECT_LE(logins[0].tick - queued, 66000u);
    // A minute from attempt to attempt; the facade notes each log-in when the
    // worker reaches it, which a loaded machine may delay by a few clock steps.
    EXPECT_GE(logins[1].tick - logins[0].tick, 59000u);
    EXPECT_LE(logins[1].tick - logins[0].tick, 66000u);
    EXPECT_EQ(logins[0].connectTimeout, 3);
    // Unlike a failed manual job, a failed reconnect stays queued for the next minute.
    EXPECT_EQ(queue.GetJobKind(0), static_cast<int>(JOB_RECONNECT));
    EXPECT_EQ(store->GetConnectState(0), 0);

    facade.SetDefaultLoginResult(1);
    ASSERT_TRUE(RunUntilLogins(3, 70000));
    ASSERT_TRUE(clock.AdvanceUntil([&] { return queue.GetJobKind(0) == -1; }, 5000, 100));
    EXPECT_EQ(store->GetConnectState(0), 3);
    // One disconnect for each of the two failed attempts; the third succeeded and added none.
    EXPECT_EQ(facade.Disconnects().size(), 2u);
}

TEST_F(ConnectionQueue, LastAutomaticJobPostsDoneEvenWhenItFailed) {
    Pause();
    queue.AddJob(0, JOB_AUTOMATIC);
    queue.AddJob(1, JOB_AUTOMATIC);
    // The results are used up in order: site 0 connects and site 1, the last job, fails.
    facade.QueueLoginResult(1);
    facade.QueueLoginResult(0);
    Resume();
    ASSERT_TRUE(RunUntilLogins(2));
    ASSERT_TRUE(frame.WaitFor(WM_AUTO_CONNECT_DONE, 1, 10000));
    const auto messages = frame.messages;
    // Two automatic jobs end in a single message, posted for the last of them.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].wParam, 0u);
    EXPECT_EQ(messages[0].lParam, 0);
    ASSERT_EQ(facade.Disconnects().size(), 1u);
    EXPECT_EQ(facade.Disconnects()[0].site, 1);
}

// The automatic connection also ends when its last job goes without a
// log-in: its site's address changed, or the user connected the site by hand.
TEST_F(ConnectionQueue, AnAutomaticJobDroppedOrReplacedStillEndsTheAutomaticConnection) {
    Pause();
    queue.AddJob(0, JOB_AUTOMATIC);
    queue.AddJob(0, JOB_MANUAL);
    // The queue is still paused, so the message cannot depend on a log-in being run.
    EXPECT_TRUE(frame.WaitFor(WM_AUTO_CONNECT_DONE, 1, 1000)) << "replaced by a manual job";
    queue.RemoveJob(0);
    // Without this the message of the first half would satisfy the wait of the second.
    frame.messages.clear();
    queue.AddJob(1, JOB_AUTOMATIC);
    {
        // The worker reads the same record, so the address is changed under the table lock.
        std::lock_guard<std::recursive_mutex> g(store->GetTableLock());
        std::strcpy(store->GetSiteInfo(1)->szAddress, "10.9.8.7");
    }
    Resume();
    ASSERT_TRUE(clock.AdvanceUntil([&] { return queue.GetJobKind(1) == -1; }, 5000, 100));
    EXPECT_TRUE(frame.WaitFor(WM_AUTO_CONNECT_DONE, 1, 1000)) << "dropped for its address";
    EXPECT_TRUE(facade.Logins().empty());
}

TEST_F(ConnectionQueue, NothingRunsInRemoteSetupOrBackupOrWithADialogOpen) {
    facade.SetDefaultLoginResult(1);
    std::atomic<int>* flagsToTry[] = {&flags.m_nScreenMode, &flags.m_nScreenMode, &flags.m_bSiteListDlgOpen,
                                      &flags.m_bRemoteLoginDlgOpen};
    const int values[] = {SCREEN_REMOTE_SETUP, SCREEN_BACKUP, 1, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        *flagsToTry[i] = values[i];
        // The log-ins add up over the rounds: in round i there are i so far, and the job must not
        // become number i + 1 until the flag is back at 0.
        queue.AddJob(i % 3, JOB_MANUAL);
        EXPECT_FALSE(RunUntilLogins(static_cast<size_t>(i) + 1, 3000));
        *flagsToTry[i] = 0;
        EXPECT_TRUE(RunUntilLogins(static_cast<size_t>(i) + 1, 3000));
    }
    // Playback does not hold the queue, so the fifth log-in goes through.
    flags.m_nScreenMode = SCREEN_PLAYBACK;
    queue.AddJob(0, JOB_MANUAL);
    EXPECT_TRUE(RunUntilLogins(5, 3000));
}

TEST_F(ConnectionQueue, AnAddressChangeDropsTheJob) {
    Pause();
    // The job remembers the address it was queued for; once the site's record says otherwise, the
    // worker discards the job without a log-in.
    queue.AddJob(0, JOB_MANUAL);
    {
        std::lock_guard<std::recursive_mutex> g(store->GetTableLock());
        std::strcpy(store->GetSiteInfo(0)->szAddress, "10.9.8.7");
    }
    Resume();
    ASSERT_TRUE(clock.AdvanceUntil([&] { return queue.GetJobKind(0) == -1; }, 5000, 100));
    EXPECT_TRUE(facade.Logins().empty());
}

TEST_F(ConnectionQueue, StoppedWorkerRunsNothingAndStartsAgain) {
    queue.StartWorker(0);
    EXPECT_FALSE(queue.IsWorkerRunning());
    facade.SetDefaultLoginResult(1);
    queue.AddJob(0, JOB_MANUAL);
    // The job is not lost while the worker is stopped: it waits in the queue and runs after the
    // restart below.
    EXPECT_FALSE(RunUntilLogins(1, 2000));
    queue.StartWorker(1);
    EXPECT_TRUE(queue.IsWorkerRunning());
    EXPECT_TRUE(RunUntilLogins(1));
}

}  // namespace
