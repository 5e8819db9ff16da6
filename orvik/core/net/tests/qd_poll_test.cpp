// The status poll of logged-in QD sites: what each part of the recorder's
// status record changes in the store and which events it posts, that live
// mode alone is polled, and the poll thread's period on the clock.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "orvik/core/net/tests/qd_test_env.h"
#include "orvik/core/view_messages.h"
#include "platform/win/clock.h"

namespace orvik {
namespace {

using qdtest::Rig;

// Every camera shows video, nothing is raised, recording is continuous.
REMOTESTATUS Quiet() {
    // The recording words stay 0, which the client stores as 2. A video word of 0 would mean video
    // loss, so those are all set.
    REMOTESTATUS s{};
    for (uint32_t& v : s.dwVideo) v = 1;
    return s;
}

struct PollRig : Rig {
    PollRig() {
        client = LogIn();
        sim.SetRemoteStatus(Quiet());
        qd->PollRemoteStatus();
        view.messages.clear();
        // Posted() pumps what is still queued into the view, so the clear after it also removes
        // the events of the first poll. Left there, they would be counted in a test's first
        // Poll().
        Posted(WM_SERVER_EVENT);
        view.messages.clear();
    }
    // Polls with the status and gives the event codes posted.
    std::set<uint32_t> Poll(const REMOTESTATUS& status) {
        sim.SetRemoteStatus(status);
        qd->PollRemoteStatus();
        // A set, so repeated codes merge and the order of posting does not matter.
        std::set<uint32_t> codes;
        for (const auto& m : Posted(WM_SERVER_EVENT)) {
            EXPECT_EQ(m.lParam, 0);
            codes.insert(uint32_t(m.wParam));
        }
        view.messages.clear();
        return codes;
    }
    SITE_INFO& Site() { return *store->GetSiteInfo(0); }
    uintptr_t client = 0;
};

TEST(QdPoll, EachPartOfTheStatusChangesItsFieldsAndPostsItsEvent) {
    // The poll thread stays idle while the clock stands.
    win::CManualClock clock;
    // Declared ahead of the rigs, so the clock is in place before a client starts its poll thread
    // and outlives that client.
    win::CScopedClock installed(&clock);
    struct Case {
        const char* name;
        std::function<void(REMOTESTATUS&)> edit;
        std::function<void(PollRig&)> check;
        // Compared as a whole: a code too many fails the case just as a missing one does.
        std::set<uint32_t> codes;
    } cases[] = {
        {"video loss",
         [](REMOTESTATUS& s) { s.dwVideo[1] = 0; },
         [](PollRig& r) { EXPECT_EQ(r.Site().Camera[1].byVideoLoss, 1); },
         {0x4000}},
        {"camera off from the low byte",
         [](REMOTESTATUS& s) { s.dwCameraState[2] = 0x301; },
         [](PollRig& r) { EXPECT_EQ(r.Site().Camera[2].byCameraOff, 1); },
         {0x40000}},
        {"recording values",
         [](REMOTESTATUS& s) {
             // 12 and 8 both become 3, 4 stays 4 and 2 becomes 1. The words are matched as whole
             // values: 7 contains the bits of 4 and 2, yet the next case expects 0 for it.
             s.dwRecording[0] = 12;
             s.dwRecording[1] = 8;
             s.dwRecording[2] = 4;
             s.dwRecording[3] = 2;
         },
         [](PollRig& r) {
             EXPECT_EQ(r.Site().byRecording[0], 3);
             EXPECT_EQ(r.Site().byRecording[1], 3);
             EXPECT_EQ(r.Site().byRecording[2], 4);
             EXPECT_EQ(r.Site().byRecording[3], 1);
         },
         {0x40000}},
        {"an unknown recording value",
         [](REMOTESTATUS& s) { s.dwRecording[0] = 7; },
         [](PollRig& r) { EXPECT_EQ(r.Site().byRecording[0], 0); },
         {0x40000}},
        {"event states",
         [](REMOTESTATUS& s) {
             // The first word alone gives state 1 and the second alone 4. Both together give 8, a
             // state of its own and not the sum 5.
             s.dwEventA[1] = 1;
             s.dwEventB[2] = 1;
             s.dwEventA[3] = s.dwEventB[3] = 1;
         },
         [](PollRig& r) {
             EXPECT_EQ(r.Site().Camera[0].byEventState, 0);
             EXPECT_EQ(r.Site().Camera[1].byEventState, 1);
             EXPECT_EQ(r.Site().Camera[2].byEventState, 4);
             EXPECT_EQ(r.Site().Camera[3].byEventState, 8);
         },
         {0x4000}},
        {"inputs on when their two words share a bit",
         [](REMOTESTATUS& s) {
             // Input 1 is on because 0x6 & 0x2 = 0x2. Input 2 has both words set but 0x1 & 0x2 =
             // 0, so it is off. Input 5 would be on by its words, but the site's input count
             // leaves it out.
             s.dwInput[1][0] = 0x6;
             s.dwInput[1][1] = 0x2;
             s.dwInput[2][0] = 0x1;
             s.dwInput[2][1] = 0x2;
             s.dwInput[5][0] = s.dwInput[5][1] = 1;  // beyond the site's four inputs
         },
         [](PollRig& r) {
             EXPECT_EQ(r.store->GetInputState(0, 1), 1);
             EXPECT_EQ(r.store->GetInputState(0, 2), 0);
             EXPECT_EQ(r.store->GetInputState(0, 5), 0);
         },
         {0x80000}},
        {"outputs",
         [](REMOTESTATUS& s) { s.dwOutput[1][0] = s.dwOutput[1][1] = 4; },
         [](PollRig& r) { EXPECT_EQ(r.store->GetOutputState(0, 1), 1); },
         {0x100000}},
        {"cameras beyond the channel count",
         [](REMOTESTATUS& s) { s.dwVideo[5] = 0; },
         [](PollRig& r) { EXPECT_EQ(r.Site().Camera[5].byVideoLoss, 0); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so every edit is compared with the quiet state and not with the
        // case before.
        PollRig r;
        ASSERT_NE(r.client, 0u);
        EXPECT_EQ(r.Site().byRecording[0], 2) << "continuous recording after the first poll";
        REMOTESTATUS status = Quiet();
        c.edit(status);
        EXPECT_EQ(r.Poll(status), c.codes);
        c.check(r);
        // Events report a change, not a state: the same status polled again must stay silent
        // although the loss or alarm still stands.
        EXPECT_TRUE(r.Poll(status).empty()) << "nothing changed the second time";
    }
}

TEST(QdPoll, AudioLinksGiveTheirCamerasAnAudioChannel) {
    win::CManualClock clock;
    win::CScopedClock installed(&clock);
    PollRig r;
    r.sim.SetAudioSupport(1);
    // Link 2 names camera 1, whose channel becomes 3, the link's number plus one. Camera 0 has no
    // link and keeps 0.
    r.sim.SetAudioLink(2, 1);
    r.sim.SetAudioLink(3, 40);  // no such camera
    EXPECT_EQ(r.Poll(Quiet()), (std::set<uint32_t>{0x40000}));
    EXPECT_EQ(r.Site().Camera[1].byAudioChannel, 3);
    EXPECT_EQ(r.Site().Camera[0].byAudioChannel, 0);
}

TEST(QdPoll, OnlyReadyLoggedInSitesInLiveModeArePolled) {
    win::CManualClock clock;
    win::CScopedClock installed(&clock);
    REMOTESTATUS lost = Quiet();
    lost.dwVideo[0] = 0;
    struct Case {
        const char* name;
        std::function<void(PollRig&)> prepare;
    } cases[] = {
        {"search mode", [](PollRig& r) { r.flags.m_nScreenMode = SCREEN_PLAYBACK; }},
        {"setup mode", [](PollRig& r) { r.flags.m_nScreenMode = SCREEN_REMOTE_SETUP; }},
        {"not ready", [](PollRig& r) { r.store->SetReadyFlag(0, 0); }},
        {"worker not ready", [](PollRig& r) { r.Worker()->m_bReady = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PollRig r;
        // Applied only after the rig is built, because its constructor makes the first quiet poll,
        // which needs live mode and a ready site.
        c.prepare(r);
        EXPECT_TRUE(r.Poll(lost).empty());
        EXPECT_EQ(r.Site().Camera[0].byVideoLoss, 0);
    }

    // A recorder that gives no status leaves everything as it was.
    PollRig r;
    r.sim.ClearRemoteStatus();
    // Called directly, because the rig's Poll() would first give the simulator a status again.
    r.qd->PollRemoteStatus();
    EXPECT_TRUE(r.Posted(WM_SERVER_EVENT).empty());
}

TEST(QdPoll, ThePollThreadPollsEverySecondOfTheClock) {
    win::CManualClock clock;
    win::CScopedClock installed(&clock);
    PollRig r;
    REMOTESTATUS lost = Quiet();
    lost.dwVideo[2] = 0;
    r.sim.SetRemoteStatus(lost);
    // Only the poll thread waits on the clock once the rig has logged in.
    ASSERT_TRUE(clock.WaitForWaiters(1, 10000));
    // Time moved before the thread waits would not count towards its period, hence the wait for it
    // above. This step stops one millisecond short of the period and the next one completes it.
    clock.Advance(CServerControlQD::kPollPeriodMs - 1);
    EXPECT_EQ(r.Site().Camera[2].byVideoLoss, 0) << "polled before a second passed";
    clock.Advance(1);
    // The poll thread changes the store and posts the event in its own time, so each is waited
    // for. Wait() also pumps the messages that bring the event to the view.
    EXPECT_TRUE(r.Wait([&] { return r.Site().Camera[2].byVideoLoss == 1; }));
    EXPECT_TRUE(r.Wait([&] { return r.view.Count(WM_SERVER_EVENT) >= 1; }));
}

}  // namespace
}  // namespace orvik
