// Log-in against the simulated recorder: accepted, refused, a silent peer,
// the default port, over-long credentials and the failure box.
#include <future>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/core/view_messages.h"
#include "platform/win/clock.h"
#include "platform/win/pump_wait.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/support/recording_target.h"

using namespace orvik;

namespace {

// The expected request body: 4 leading bytes, then 32 for the user and 32 for the password, 68 in
// all, with zeros behind shorter texts. Neither text may be longer than 32 bytes, as the copies
// are not cut here.
std::vector<uint8_t> LoginBody(const std::string& user, const std::string& password) {
    std::vector<uint8_t> body(68, 0);
    body[1] = '3';
    body[2] = '0';
    body[3] = '0';
    std::copy(user.begin(), user.end(), body.begin() + 4);
    std::copy(password.begin(), password.end(), body.begin() + 36);
    return body;
}

TEST(TkLogin, AcceptedLogInIsTheEightyByteRequest) {
    nettest::Recorder rec;
    ASSERT_TRUE(rec.started);
    auto store = nettest::MakeStore({{"127.0.0.1", rec.Port()}});
    nettest::Client client(*store);
    EXPECT_EQ(client.tk.Login("admin", "", 0, 3), 1);
    EXPECT_EQ(store->GetLoginStage(0), LOGIN_DONE);
    EXPECT_NE(store->GetConnectHandle(0), 0u);
    const auto sent = rec.recorder.ReceivedWithCode("112");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].flag, 1);
    // The length word does not count itself: 80 - 4 = 76.
    EXPECT_EQ(sent[0].length, 76u);  // 8 + 72 bytes on the wire
    EXPECT_EQ(sent[0].body, LoginBody("admin", ""));
}

TEST(TkLogin, RefusedLogInEndsTheWaitAtOnce) {
    auto scenario = nettest::Scenario();
    // Gives the account a password, so that "wrong" is turned down.
    scenario.accounts.push_back({"admin", "secret", 1, 0, {}, {}});
    nettest::Recorder rec(scenario);
    ASSERT_TRUE(rec.started);
    auto store = nettest::MakeStore({{"127.0.0.1", rec.Port()}});
    nettest::Client client(*store);
    win::CManualClock clock;  // no time passes: only the answer can end the wait
    win::CScopedClock scoped(&clock);
    EXPECT_EQ(client.tk.Login("admin", "wrong", 0, 3), 0);
    EXPECT_EQ(store->GetLoginStage(0), LOGIN_FAILED);
    EXPECT_EQ(rec.recorder.ReceivedWithCode("112").at(0).body, LoginBody("admin", "wrong"));
}

TEST(TkLogin, SilentPeerFailsAfterTenSecondsOfTheClock) {
    auto scenario = nettest::Scenario();
    scenario.faults.push_back({tk_recorder::FaultKind::Silent, ""});
    nettest::Recorder rec(scenario);
    ASSERT_TRUE(rec.started);
    auto store = nettest::MakeStore({{"127.0.0.1", rec.Port()}});
    nettest::Client client(*store);
    win::CManualClock clock;
    win::CScopedClock scoped(&clock);
    // The log-in blocks until the test clock moves, so it runs on another thread while this one
    // moves the clock.
    auto result = std::async(std::launch::async, [&] { return client.tk.Login("admin", "", 0, 3); });
    ASSERT_TRUE(rec.recorder.WaitForReceived("112", 1, 10000));
    // The clock may move only once the log-in is waiting on it. Time that passed earlier would not
    // count towards its ten seconds, and the wait would not end.
    ASSERT_TRUE(clock.WaitForWaiters(1, 10000));
    // 9990 ms must not be enough, and the next 10 ms make exactly 10000, which pins the limit from
    // both sides.
    clock.Advance(9990);
    EXPECT_EQ(store->GetLoginStage(0), LOGIN_CONNECTING);
    clock.Advance(10);
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), 0);
    EXPECT_EQ(store->GetLoginStage(0), LOGIN_FAILED);
    // The connection stays open: the queue disconnects the site.
    EXPECT_EQ(client.tk.GetTamsin().IsValidConnection(static_cast<win::UINT>(store->GetConnectHandle(0))), 0);
}

TEST(TkLogin, EmptyPortIsDialledOnNineThousandOne) {
    auto scenario = nettest::Scenario();
    scenario.port = 9001;
    nettest::Recorder rec(scenario);
    // This port is fixed, unlike those of the other tests, so another program may hold it; that is
    // no failure of the log-in.
    if (!rec.started) GTEST_SKIP() << "port 9001 is taken on this machine";
    auto store = nettest::MakeStore({{"127.0.0.1", ""}});
    nettest::Client client(*store);
    EXPECT_EQ(client.tk.Login("admin", "", 0, 3), 1);
    // The accepted connection shows that the empty port text really led to port 9001.
    EXPECT_EQ(rec.recorder.AcceptedCount(), 1);
}

TEST(TkLogin, OverLongCredentialsAreCutAtACharacterBoundary) {
    nettest::Recorder rec;
    ASSERT_TRUE(rec.started);
    auto store = nettest::MakeStore({{"127.0.0.1", rec.Port()}});
    nettest::Client client(*store);
    // The single letter in front shifts the two-byte characters so that one of them straddles the
    // 32-byte limit.
    std::string user = "a";
    for (int i = 0; i < 20; ++i) user += "\xC3\xA4";  // 41 bytes of UTF-8
    const std::string password(40, 'p');
    EXPECT_EQ(client.tk.Login(user, password, 0, 3), 0);  // an unknown user
    const auto body = rec.recorder.ReceivedWithCode("112").at(0).body;
    // The letter and 15 characters make 1 + 15 * 2 = 31 bytes. The next character would need bytes
    // 32 and 33, so it is left out whole and a zero fills the field.
    EXPECT_EQ(std::string(body.begin() + 4, body.begin() + 36), user.substr(0, 31) + '\0');
    // One-byte characters can be cut anywhere, so the password fills all 32 bytes and no zero ends
    // it.
    EXPECT_EQ(std::string(body.begin() + 36, body.end()), password.substr(0, 32));
}

TEST(TkLogin, SitesWithoutRecordOrAddressFailWithoutConnecting) {
    auto store = nettest::MakeStore({{"127.0.0.1", "notaport"}});
    nettest::Client client(*store);
    // Site 5 has no record, -1 is no index at all, and site 0 has a port text that is not a
    // number.
    EXPECT_EQ(client.tk.Login("admin", "", 5, 3), 0);
    EXPECT_EQ(client.tk.Login("admin", "", -1, 3), 0);
    EXPECT_EQ(client.tk.Login("admin", "", 0, 3), 0);
    EXPECT_EQ(store->GetConnectHandle(0), 0u);
}

// A manual job's log-in that ends without the recorder's refusal (no
// connection, no valid answer in time) shows one box naming the site;
// automatic jobs stay silent, and a refusal is told by the view alone.
TEST(TkLogin, FailureBoxOnlyForManualJobs) {
    struct Case {
        const char* name;
        std::optional<tk_recorder::FaultKind> fault;  // none: the recorder refuses the password
        size_t manualBoxes;
    };
    const Case cases[] = {
        {"refused connection", tk_recorder::FaultKind::Refuse, 1},
        {"silent recorder", tk_recorder::FaultKind::Silent, 1},
        {"stream cut", tk_recorder::FaultKind::CloseMidMessage, 1},
        {"refused password", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scenario = nettest::Scenario();
        // With a fault the password does not matter; without one, the account's password differs
        // from the one the site sends, and the recorder answers with a refusal.
        if (c.fault) scenario.faults.push_back({*c.fault, ""});
        else scenario.accounts.push_back({"admin", "secret", 1, 0, {}, {}});
        nettest::Recorder rec(scenario);
        ASSERT_TRUE(rec.started);
        auto store = nettest::MakeStore({{"127.0.0.1", rec.Port()}});
        nettest::Client client(*store);
        clienthost::CRecordingViewHost view;
        testutil::RecordingTarget frame;
        CFrameFlags flags;
        flags.m_hMainFrame = frame.GetSafeHwnd();
        clienthost::CTkFacade facade(client.tk);
        win::CManualClock clock;  // the log-in wait ends by the clock, not by real time
        win::CScopedClock scoped(&clock);
        CConnectionQueue queue(*store, flags, facade);
        client.tk.SetConnectionQueue(&queue);
        client.tk.SetViewHost(&view);

        queue.AddJob(0, JOB_MANUAL);
        ASSERT_TRUE(win::PumpWaitFor(
            [&] {
                // Each poll moves the test clock on by 100 ms, so the ten-second wait for an
                // answer is over after about a hundred polls.
                clock.Advance(100);
                return queue.CountJobs(JOB_MANUAL) == 0;
            },
            20000));
        // The three failures without an answer give one box each; the refused password gives none
        // from here.
        ASSERT_EQ(view.Boxes().size(), c.manualBoxes);
        if (c.manualBoxes) {
            EXPECT_EQ(view.Boxes()[0].text, u"Site Name : Site A\n\nLogin failed");
            EXPECT_FALSE(view.Boxes()[0].waited);  // the worker goes on at once
        }
        EXPECT_EQ(queue.HasManualJob(), 0);
        EXPECT_EQ(store->GetConnectState(0), 0);

        // The same failure is repeated as an automatic job. It ends with the done message, and the
        // number of boxes must not have grown.
        queue.AddJob(0, JOB_AUTOMATIC);
        ASSERT_TRUE(win::PumpWaitFor(
            [&] {
                clock.Advance(100);
                return frame.Count(WM_AUTO_CONNECT_DONE) > 0;
            },
            20000));
        EXPECT_EQ(view.Boxes().size(), c.manualBoxes);
        EXPECT_EQ(store->GetConnectState(0), 0);
        // The queue is destroyed before the client, which was declared earlier, so the client must
        // let go of its pointer first.
        client.tk.SetConnectionQueue(nullptr);
    }
}

}  // namespace
