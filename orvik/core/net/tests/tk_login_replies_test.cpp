// Log-in, link and playback replies against recording hosts.
#include <gtest/gtest.h>

#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/tests/reply_test_env.h"
#include "orvik/core/view_messages.h"
#include "platform/win/clock.h"

using namespace orvik;
using replytest::Body;
using replytest::Replies;

namespace {

// One row of the level table: the level word in the reply, the user level and login stage the
// store holds before it, and both as expected after it. Word 1 becomes level 3 and word 3 becomes
// level 1, while word 5 leaves the stored 2 as it was.
struct LevelCase {
    uint32_t wire;
    int storedBefore;
    int stageBefore;
    int levelAfter;
    int stageAfter;
};

class LoginLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(LoginLevels, WireLevelMapsAndStageMovesOnlyFromConnecting) {
    const LevelCase& c = GetParam();
    Replies r;
    r.store->SetUserLevel(0, c.storedBefore);
    r.store->SetLoginStage(0, c.stageBefore);
    // Two rights are set to non-zero values beforehand, so the zeros expected further down show
    // that an accepted log-in clears old rights and does not merely find them empty.
    r.Site(0).byRights[2] = 7;
    r.Site(0).byCameraRights[5] = 1;
    ASSERT_TRUE(r.Dispatch(TK_LOGIN_ACCEPTED, 0, Body().U32(c.wire)));
    EXPECT_EQ(r.store->GetUserLevel(0), c.levelAfter);
    EXPECT_EQ(r.store->GetLoginStage(0), c.stageAfter);
    // Accepted while connecting: connected from now on.
    EXPECT_EQ(r.store->GetConnectState(0), c.stageBefore == LOGIN_CONNECTING ? 3 : 0);
    EXPECT_EQ(r.Site(0).byRights[2], 0);
    EXPECT_EQ(r.Site(0).byCameraRights[5], 0);
    EXPECT_TRUE(r.windows.Called("SetSiteItemImage 0 1"));
    // The ready flag was not set here, so exactly one request follows the reply. The next test
    // sets the flag and expects none.
    EXPECT_EQ(r.facade.SentTo(0), std::vector<int>{TK_SITE_STATUS});
}

INSTANTIATE_TEST_SUITE_P(Levels, LoginLevels,
                         testing::Values(LevelCase{1, 0, LOGIN_CONNECTING, 3, LOGIN_DONE},
                                         LevelCase{2, 2, LOGIN_CONNECTING, 2, LOGIN_DONE},
                                         LevelCase{3, 0, LOGIN_CONNECTING, 1, LOGIN_DONE},
                                         LevelCase{5, 2, LOGIN_CONNECTING, 2, LOGIN_DONE},
                                         LevelCase{1, 0, LOGIN_DONE, 3, LOGIN_DONE}));

TEST(LoginReplies, ReadySiteSendsNoChainAndTheCurrentSiteUpdatesTheStatusPage) {
    Replies r;
    // Both settings must be in place before the dispatch: the ready flag holds back the follow-up
    // request, and the current site makes the reply reach the status page.
    r.store->SetReadyFlag(0, 1);
    r.store->SetCurrentSite(0);
    r.Dispatch(TK_LOGIN_ACCEPTED, 0, Body().U32(2));
    EXPECT_TRUE(r.facade.SentTo(0).empty());
    // A fatal check, because the next line reads element 0 and would run past an empty list.
    ASSERT_EQ(r.view.StatusBlocks().size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.view.StatusBlocks()[0].data())), "admin");
    EXPECT_TRUE(r.view.Called("UpdateStatusPage 2 1"));
}

// Rights words of a limited user; big-endian ones when the first non-zero
// per-camera word reads as 1 only byte-swapped.
Body LimitedRights(bool bigEndian, uint32_t firstCameraRight) {
    // The body is 28 zero bytes, 5 rights words, 12 zero bytes, 24 camera words and 96 zero bytes:
    // 28 + 20 + 12 + 96 + 96 = 252 bytes, the size the test below checks.
    Body b;
    b.Zeros(28);
    for (uint32_t right : {1u, 0u, 1u, 1u, 0u}) b.Rec32(right, !bigEndian);
    b.Zeros(12);
    // Camera 0 gets 0, so the reader has to go on to camera 1 to learn the byte order. From camera
    // 2 on, odd numbers get 1 and even ones 0.
    for (int i = 0; i < 24; ++i) b.Rec32(i == 0 ? 0 : i == 1 ? firstCameraRight : (i % 2), !bigEndian);
    b.Zeros(96);
    return b;
}

TEST(LoginReplies, LimitedUserRightsAreReadInTheOrderTheirFirstNonZeroCameraWordTells) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        Replies r;
        r.store->SetLoginStage(0, LOGIN_CONNECTING);
        const Body rights = LimitedRights(big, 1);
        ASSERT_EQ(rights.Get().size(), 252u);
        r.Dispatch(TK_LOGIN_LIMITED, 0, rights);
        EXPECT_EQ(r.store->GetUserLevel(0), 4);
        EXPECT_EQ(r.store->GetLoginStage(0), LOGIN_DONE);
        const SITE_INFO& s = r.Site(0);
        // The first five values are the rights words 1, 0, 1, 1, 0. The last three come from the
        // 12 zero bytes behind them, so a reader that is off by one word fails here.
        EXPECT_EQ(std::vector<uint8_t>(s.byRights, s.byRights + 8), (std::vector<uint8_t>{1, 0, 1, 1, 0, 0, 0, 0}));
        EXPECT_EQ(s.byCameraRights[0], 0);
        EXPECT_EQ(s.byCameraRights[1], 1);
        EXPECT_EQ(s.byCameraRights[3], 1);
        EXPECT_EQ(s.byCameraRights[4], 0);
        EXPECT_EQ(r.facade.SentTo(0), std::vector<int>{TK_SITE_STATUS});
    }
}

TEST(LoginReplies, ShortLimitedRightsLeaveTheRestZero) {
    Replies r;
    // The body ends after the first rights word, at 32 bytes. It holds no camera word to tell the
    // byte order, yet the one right must arrive and the camera rights must stay zero.
    r.Dispatch(TK_LOGIN_LIMITED, 0, Body().Zeros(28).U32(1));
    EXPECT_EQ(r.Site(0).byRights[0], 1);
    EXPECT_EQ(r.Site(0).byCameraRights[0], 0);
}

TEST(LoginReplies, RefusalTellsTheUserOnlyForAManualJobAndAlwaysEndsTheWait) {
    for (uint32_t kind : {JOB_MANUAL, JOB_RECONNECT}) {
        SCOPED_TRACE(kind);
        Replies r;
        // The queue gets a facade of its own, so whatever it does through it stays out of the
        // posts that are read from r.facade below.
        clienthost::CScriptedFacade login;
        CConnectionQueue queue(*r.store, r.frame, login);
        queue.StartWorker(0);
        queue.AddJob(0, kind);
        r.tk.SetConnectionQueue(&queue);
        r.store->SetLoginStage(0, LOGIN_CONNECTING);
        r.Dispatch(TK_LOGIN_REFUSED, 0, Body().U32(25));
        // The stage must change for both kinds of job. The kind decides only whether a message is
        // posted, with the refusal word 25 as its first parameter.
        EXPECT_EQ(r.store->GetLoginStage(0), LOGIN_FAILED);
        const auto posts = r.facade.PostsOf(WM_LOGIN_FAILED);
        if (kind == JOB_MANUAL) {
            ASSERT_EQ(posts.size(), 1u);
            EXPECT_EQ(posts[0], (clienthost::RecordedPost{WM_LOGIN_FAILED, 25, 5}));
        } else {
            EXPECT_TRUE(posts.empty());
        }
        // The queue is declared after r and is destroyed before it, so r.tk must let go of the
        // pointer while the queue still exists.
        r.tk.SetConnectionQueue(nullptr);
    }
}

TEST(LinkReplies, KeepAliveQueryLiveAcknowledgementPortAndSetupUser) {
    win::CManualClock clock(123456);
    win::CScopedClock installed(&clock);
    Replies r;
    r.Dispatch(TK_RECORDER_KEEP_ALIVE, 0, Body());
    EXPECT_EQ(r.Site(0).dwLastSeen, 123456u);
    clock.Set(200000);
    r.Dispatch(TK_RECORDER_KEEP_ALIVE_QUIET, 0, Body());
    EXPECT_EQ(r.Site(0).dwLastSeen, 200000u);
    r.Dispatch(TK_RECORDER_QUERY, 0, Body());
    // Three messages came in but two went out, so one of them is taken without an answer. The list
    // also fixes the order of the two.
    EXPECT_EQ(r.facade.SentTo(0), (std::vector<int>{TK_KEEP_ALIVE, TK_KEEP_ALIVE_ANSWER}));

    // The word is a mask, but the store keeps a plain flag: mask 5 reads back as 1, and mask 0
    // clears it again.
    r.Dispatch(TK_LIVE_ACK, 0, Body().U32(0x5));
    EXPECT_EQ(r.store->IsLiveRequested(0), 1);
    r.Dispatch(TK_LIVE_ACK, 0, Body().U32(0));
    EXPECT_EQ(r.store->IsLiveRequested(0), 0);
    r.Dispatch(TK_AUDIO_PORT_REPLY, 0, Body().U32(9010));
    EXPECT_EQ(r.Site(0).nAudioPort, 9010);

    // The structure is filled with 0x55 first, because otherwise a field the reply leaves alone
    // could not be told from one it sets to zero. The body carries 32 bytes, the name field alone.
    std::memset(&r.Site(0).SetupUser, 0x55, sizeof r.Site(0).SetupUser);
    r.Dispatch(TK_SETUP_USER_REPLY, 0, Body().Text("operator", 32));
    EXPECT_STREQ(r.Site(0).SetupUser.szUser, "operator");
    EXPECT_EQ(r.Site(0).SetupUser.szDdnsHost[0], 0);  // what the body does not reach is zero
}

TEST(PlaybackReplies, PlaybackTimeResetsTheEngineAndTellsTheView) {
    Replies r;
    r.playback.SetAudioSyncState(1);
    r.playback.SetPendingRequests(2);
    // 2024-03-10 12:00:05 UTC
    r.Dispatch(TK_PLAY_FIRST_FRAME, 0, Body().U16(2024).U16(3).U16(0).U16(10).U16(12).U16(0).U16(5).U16(0));
    // The time in the body is eight 16-bit words in the order year, month, weekday, day, hour,
    // minute, second, millisecond. One first frame settles one pending request, so 2 becomes 1.
    EXPECT_EQ(r.playback.Calls(), (std::vector<std::string>{"ResetTiming 1", "DecreasePendingRequests"}));
    EXPECT_EQ(r.playback.GetPendingRequests(), 1);
    EXPECT_EQ(r.facade.PostsOf(WM_PLAYBACK_TIME),
              (std::vector<clienthost::RecordedPost>{{WM_PLAYBACK_TIME, 1710072005u, 0}}));
    // A position that is no calendar time only resets.
    r.Dispatch(TK_PLAY_FIRST_FRAME, 0, Body().U16(2024));
    EXPECT_EQ(r.facade.PostsOf(WM_PLAYBACK_TIME).size(), 1u);
}

TEST(PlaybackReplies, PlaybackEndUnderSynchronisationStopsAndShowsTheResult) {
    Replies r;
    r.facade.SetSmartSearchKind(0, 2);
    r.playback.SetAudioSyncState(1);
    r.playback.SetPendingRequests(3);
    r.Dispatch(TK_PLAY_NO_DATA, 0, Body().U32(21));
    EXPECT_TRUE(r.tabs.Called("OnSearchFinished"));
    // The list fixes the order as well: waiting requests are dropped and synchronisation is
    // switched off before the empty frame stamp and the stop.
    EXPECT_EQ(r.playback.Calls(), (std::vector<std::string>{"ClearPendingRequests", "SetAudioSync 0",
                                                            "OnEmptyFrameStamp 0 0 0 0 0 1", "Stop 0"}));
    EXPECT_EQ(r.playback.GetPendingRequests(), 0);
    EXPECT_EQ(r.facade.PostsOf(WM_SHOW_RESULT), (std::vector<clienthost::RecordedPost>{{WM_SHOW_RESULT, 21, 0}}));
}

// A new rig has neither synchronisation nor pending requests, so the same message as in the test
// above must leave tabs, engine and posts untouched.
TEST(PlaybackReplies, PlaybackEndWithoutSynchronisationOrWaitDoesNothing) {
    Replies r;
    r.Dispatch(TK_PLAY_NO_DATA, 0, Body().U32(21));
    EXPECT_FALSE(r.tabs.Called("OnSearchFinished"));
    EXPECT_TRUE(r.playback.Calls().empty());
    EXPECT_TRUE(r.facade.Posts().empty());
}

// One notice with the state it depends on: the code dispatched, the search kind in the frame, the
// log tab's end-without-results flag, and the complete lists of posts and tab calls expected.
struct NoticeCase {
    int code;
    int searchKind;
    int logEndEmpty;
    std::vector<clienthost::RecordedPost> posts;
    std::vector<std::string> tabCalls;
};

TEST(PlaybackReplies, ResultNoticesPostTheirCodeAndKind) {
    const std::vector<NoticeCase> cases = {
        {950, 0, 0, {{WM_SHOW_RESULT, 0, 4}}, {}},
        {951, 0, 0, {{WM_SHOW_RESULT, 1, 4}}, {}},
        {972, 0, 0, {{WM_SHOW_RESULT, 9, 1}}, {"ShowFirstPage event"}},
        {975, 1, 0, {{WM_SHOW_RESULT, 9, 1}}, {"ShowFirstPage event"}},
        {975, 2, 1, {{WM_SHOW_RESULT, 9, 2}}, {}},
        {975, 2, 0, {}, {}},
        {977, 0, 0, {{WM_SHOW_RESULT, 9, 3}}, {}},
        {978, 0, 0, {{WM_SHOW_RESULT, 9, 1}}, {"ShowFirstPage atmpos"}},
        {980, 0, 0, {{WM_SHOW_RESULT, 9, 7}}, {}},
    };
    // The body holds 9 every time, so a 9 in a post is the value passed through, while 950 and 951
    // post 0 and 1 instead. Code 975 depends on the search kind: kind 1 acts like 972, and kind 2
    // posts only when the log flag is set.
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.code);
        Replies r;
        r.frame.m_nSearchKind.store(c.searchKind);
        r.tabs.SetEndWithoutResults(SearchTab::Log, c.logEndEmpty);
        r.Dispatch(c.code, 0, Body().U32(9));
        EXPECT_EQ(r.facade.Posts(), c.posts);
        EXPECT_EQ(r.tabs.Calls(), c.tabCalls);
    }
}

// The status is byte 0 and the pad state is byte 4. 0xFE must arrive as -2 and not as 254, so the
// byte has to be read as signed.
TEST(PlaybackReplies, PtzNoticeOnlyWithStatusZeroAndSignExtendedPadState) {
    Replies r;
    r.Dispatch(TK_PTZ_NOTICE, 0, Body().U8(1).Zeros(3).U8(5));
    EXPECT_TRUE(r.facade.Posts().empty());
    r.Dispatch(TK_PTZ_NOTICE, 0, Body().U8(0).Zeros(3).U8(0xFE));
    EXPECT_EQ(r.facade.Posts(), (std::vector<clienthost::RecordedPost>{{WM_PTZ_NOTICE, 0, -2}}));
}

}  // namespace
