// The playback engine's tables on the test clock: pacing delays, steps,
// result messages, the data check, channel changes, the request waits
// against commands, the backup path and the hand-over to the play-out.
#include "orvik/media/pipeline/play_engine.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "imports/yarrik/common_api.h"
#include "orvik/core/site_info.h"
#include "orvik/media/pipeline/tests/playout_fixture.h"
#include "testing/client_host/playback_doubles.h"

using namespace orvik;
using pipelinetest::ClockStamp;

namespace {

// 2026-03-10 10:30:00 local time, the play position of the tests.
win::SYSTEMTIME Position(int hour = 10, int minute = 30) {
    win::SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 3;
    st.wDay = 10;
    st.wHour = static_cast<win::WORD>(hour);
    st.wMinute = static_cast<win::WORD>(minute);
    return st;
}

class Engine : public pipelinetest::PlayoutTest {
protected:
    Engine() {
        store->GetTileMap().SelectTile(0);
        engine = std::make_unique<CPlayEngine>(
            PlayEnginePorts{store.get(), &flags, &transport, &host, &backup, playout.get(), &painter});
        engine->SetPlayPosition(Position(), FALSE);
        transport.SetResult("StartPlayback", 0);  // the TK family: the engine paces
        // The recorder answers each waiting request with one frame `gap` ms after the last.
        transport.SetRecorder([this](int code) { Deliver(code == 344 ? -gap : gap); });
        backup.SetWorker([this](int kind) { Deliver(kind == 2 ? -gap : gap); });
    }
    ~Engine() override { engine.reset(); }

    void Deliver(int64_t step) {
        if (silent) return;
        if (!deliver) {
            engine->OnEmptyFrameStamp(media::tagFrameStamp{}, 0, 0, 0, 1);  // the recorder's "933"
            return;
        }
        stampMs += first ? 0 : step;
        first = false;
        engine->OnFrameStamp(0, ClockStamp(stampMs), FALSE, TRUE, 6, 1);
    }
    // One tick as the pacing timer would run it (the timer itself stays out
    // of the way, or it would tick when a wait of the engine moves the clock).
    int Tick() {
        engine->KillPacingTimer();
        engine->RunTick();
        return engine->GetDelay();
    }
    // Play started, the stream opened ("331") and one frame paced.
    void PlayAndOpen(int command = PLAY_CMD_PLAY) {
        engine->DoCommand(command, 0, FALSE);
        Tick();
    }
    std::vector<std::string> Requests() {
        std::vector<std::string> out;
        for (const auto& c : transport.Calls())
            if (c.rfind("SendPlay", 0) == 0) out.push_back(c.substr(0, c.find(' ')));
        return out;
    }

    clienthost::CRecordingPlaybackTransport transport{&flags};
    clienthost::CRecordingPlaybackHost host;
    clienthost::CRecordingBackupRequests backup;
    std::unique_ptr<CPlayEngine> engine;
    int64_t stampMs = 50000;
    int64_t gap = 40;
    bool first = true;
    bool deliver = true;
    bool silent = false;  // the recorder sends nothing at all
};

TEST(PlayTables, StateToCommand) {
    const int commands[] = {4, 3, 6, 5, 1, 2, 7, 8, 4, 4};
    for (int state = 0; state < 10; ++state) EXPECT_EQ(PlayStateToCommand(state), commands[state]) << state;
}

TEST(PlayTables, ResultCodesByContext) {
    struct Row {
        int code, context;
        const char* key;  // null: no message
        bool stops;
        int contextAfter;
    };
    const Row rows[] = {
        {8, RESULT_PLAYBACK, nullptr, false, 0},
        {8, RESULT_PROTECT, "ID_MSG_PROTECTION_FAIL", false, 7},
        {6, RESULT_EVENT_SEARCH, "ID_MSG_NOEVENT", false, 1},
        {6, RESULT_PLAYBACK, "ID_MSG_NODATA", false, 0},
        {6, RESULT_LOG_SEARCH, "ID_MSG_NODATA", false, 2},
        {6, 5, "ID_MSG_NOBOOKMARK", false, 3},
        {-4, RESULT_PLAYBACK, "ID_MSG_ENDDATA", true, 0},
        {-1, RESULT_PLAYBACK, "ID_MSG_NODATA", true, 0},
        {2, RESULT_PLAYBACK, "ID_MSG_NODATA", false, 0},
        {4, RESULT_PLAYBACK, "ID_MSG_FILEACCESS", false, 0},
        {9, RESULT_PLAYBACK, "ID_MSG_ENDDATA", false, 0},
        {10, RESULT_PLAYBACK, "ID_MSG_BEGINDATA", false, 0},
        {20, RESULT_PLAYBACK, "ID_MSG_NODATA", true, 0},
        {22, RESULT_PLAYBACK, "ID_MSG_ENDDATA", true, 0},
        {23, RESULT_PLAYBACK, "ID_MSG_FILEACCESS", true, 0},
        {41, RESULT_PLAYBACK, "ID_MSG_FILEACCESS", false, 0},
        {51, RESULT_PLAYBACK, "ID_MSG_NORESPOND", false, 0},
        {53, RESULT_PLAYBACK, nullptr, false, 0},
        {53, RESULT_PROTECT, "ID_MSG_INVALID_PROTECT", false, 7},
        {55, RESULT_PROTECT, "ID_MSG_FULL_PROTECT", false, 7},
        {0, RESULT_PLAYBACK, nullptr, false, 0},
        {-3, RESULT_PLAYBACK, nullptr, false, 0},
        {99, RESULT_PLAYBACK, nullptr, false, 0},
        {-100, RESULT_PLAYBACK, nullptr, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.code << " in " << r.context);
        const PlayResultText t = LookUpPlayResult(r.code, r.context);
        if (r.key) {
            ASSERT_NE(t.key, nullptr);
            EXPECT_STREQ(t.key, r.key);
        } else {
            EXPECT_EQ(t.key, nullptr);
        }
        EXPECT_EQ(t.stops, r.stops);
        EXPECT_EQ(t.context, r.contextAfter);
    }
    EXPECT_EQ(std::u16string(LookUpPlayResult(41, 0).defaultText), u"File access Error.");
}

TEST_F(Engine, DelaysScaleByTheSpeedAndAreClamped) {
    struct Row {
        int64_t gap;
        double speed;
        int delay;
    };
    const Row rows[] = {{40, 2.0, 20},      {40, -4.0, 160},     {40, 1.0, 40},      {1500, 1.0, 1500},
                        {2500, 1.0, 1000},  {3000, 2.0, 800},    {2500, -2.0, 1000}, {1400, -2.0, 2800},
                        {1200, -4.0, 4800}, {1250, -8.0, 10000}, {90000, 1.0, 1},    {33, 8.0, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.gap << " at " << r.speed);
        gap = r.gap;
        engine->SetSpeed(PLAY_CMD_SPEED, r.speed);
        PlayAndOpen();
        EXPECT_EQ(Tick(), r.delay);
        engine->Stop(FALSE);
    }
}

TEST_F(Engine, TheTickOpensTheStreamWith331ThenAsksOneFrameAtATime) {
    PlayAndOpen();
    EXPECT_TRUE(host.Called("SetPaneBusy 1 1"));
    EXPECT_TRUE(host.Called("SetPaneBusy 0 0"));
    Tick();
    Tick();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"SendPlay331", "SendPlay343", "SendPlay343"}));
    EXPECT_TRUE(transport.Called("StartPlayback 0"));
    EXPECT_TRUE(host.Called("EnableSearchTabs 0"));
    // Reverse changes the direction: a new stream, asked for with "344" after it opens.
    engine->DoCommand(PLAY_CMD_REVERSE, 0, FALSE);
    Tick();
    Tick();
    const auto requests = Requests();
    EXPECT_EQ(requests[3], "SendPlay331");
    EXPECT_EQ(requests[4], "SendPlay344");
    EXPECT_EQ(engine->GetDirection(), 2);
}

TEST_F(Engine, NextPausesAfterOneFrame) {
    PlayAndOpen();
    Tick();
    engine->DoCommand(PLAY_CMD_NEXT, 0, FALSE);
    EXPECT_EQ(engine->GetState(), PLAY_NEXT);
    const int64_t before = stampMs;
    Tick();
    EXPECT_EQ(engine->GetState(), PLAY_PAUSED);
    EXPECT_EQ(stampMs, before + gap);  // one more frame
    EXPECT_TRUE(transport.Called("StopPlayback"));
    // Paused: the tick does nothing.
    const size_t calls = transport.Calls().size();
    Tick();
    EXPECT_EQ(transport.Calls().size(), calls);
}

TEST_F(Engine, AChannelChangeRestartsTheStreamWith331) {
    PlayAndOpen();
    Tick();
    engine->SelectChannel(2);
    Tick();
    const auto calls = transport.Calls();
    EXPECT_EQ(Requests().back(), "SendPlay331");
    bool found = false;
    for (const auto& c : calls) found |= c.find("SendPlay331") == 0 && c.find(" 4 0") != std::string::npos;
    EXPECT_TRUE(found);
    EXPECT_FALSE(engine->IsAllChannels());
    EXPECT_EQ(engine->GetChannelMask(), 4u);
    engine->SelectChannel(24);  // no such channel: nothing changes
    EXPECT_EQ(engine->GetChannelMask(), 4u);
}

TEST_F(Engine, TheEndOfTheDataStopsPlaybackAndNoAnswerAsksAgain) {
    PlayAndOpen();
    deliver = false;  // the recorder answers with the end of its data
    Tick();
    EXPECT_EQ(engine->GetState(), PLAY_STOPPED);
    EXPECT_TRUE(host.Called("SetPlaybackActive 0"));
    EXPECT_TRUE(host.Called("EnableSearchTabs 1"));
    EXPECT_TRUE(host.Called("SetCloseItemEnabled 1"));

    // No answer within the wait: the start is asked again, and plays once answered.
    deliver = true;
    silent = true;
    transport.SetResult("SendPlay331", 0);
    engine->DoCommand(PLAY_CMD_PLAY, 0, FALSE);
    Tick();
    EXPECT_EQ(engine->GetState(), PLAY_PLAYING);
    EXPECT_FALSE(engine->HasStream());
    EXPECT_FALSE(host.Called("ShowMessage"));
    silent = false;
    transport.SetResult("SendPlay331", 1);
    Tick();
    const auto requests = Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2], "SendPlay331");
    EXPECT_EQ(requests.back(), "SendPlay331");
    EXPECT_EQ(engine->GetState(), PLAY_PLAYING);
    EXPECT_TRUE(engine->HasStream());
}

TEST_F(Engine, APositionAnsweredBeforeTheFrameWaitsForTheFrame) {
    // The recorder ends the wait with its position; its frame follows while
    // the engine waits (a clock that moves only when told, so the engine's
    // wait lasts until the frame is there).
    win::CManualClock still;
    win::SetClock(&still);
    std::thread late;
    transport.SetRecorder([&](int) {
        late = std::thread([&] {
            if (still.WaitForWaiters(1, 10000)) Deliver(gap);
        });
    });
    engine->DoCommand(PLAY_CMD_PLAY, 0, FALSE);
    Tick();
    late.join();
    win::SetClock(&clock);
    EXPECT_EQ(engine->GetState(), PLAY_PLAYING);
    EXPECT_TRUE(engine->HasStream());
}

TEST_F(Engine, StopEndsAWaitingRequestAtOnce) {
    PlayAndOpen();
    transport.HoldNextRequest();
    std::thread tick([this] { engine->RunTick(); });
    for (int i = 0; i < 5000 && !transport.IsPlaybackWaiting(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(transport.IsPlaybackWaiting());
    // The command does not wait for the tick: the engine's lock is free.
    engine->DoCommand(PLAY_CMD_STOP, 0, FALSE);
    tick.join();
    EXPECT_TRUE(transport.Called("ClearPlaybackWait"));
    EXPECT_EQ(engine->GetState(), PLAY_STOPPED);
    EXPECT_FALSE(engine->HasStream());
}

TEST_F(Engine, ACommandGivenDuringTheWaitIsCarriedOutAfterIt) {
    PlayAndOpen();
    transport.HoldNextRequest();
    std::thread tick([this] { engine->RunTick(); });
    for (int i = 0; i < 5000 && !transport.IsPlaybackWaiting(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    engine->DoCommand(PLAY_CMD_REVERSE, 0, FALSE);
    transport.Release();
    tick.join();
    EXPECT_EQ(engine->GetState(), PLAY_REVERSE);
    EXPECT_EQ(engine->GetDirection(), 2);
    EXPECT_FALSE(engine->HasStream());  // the next tick opens a backward stream
}

TEST_F(Engine, ThePositionIsCheckedForData) {
    // No data at 10:30: a message, the pane's buttons reset, nothing started.
    engine->DoCommand(PLAY_CMD_PLAY, 0, TRUE);
    EXPECT_EQ(host.Messages(), (std::vector<std::string>{"ID_MSG_NODATA"}));
    EXPECT_TRUE(host.Called("PostPaneResetPlayState"));
    EXPECT_EQ(engine->GetState(), PLAY_STOPPED);
    EXPECT_FALSE(transport.Called("StartPlayback"));

    // Data in the selected tile: playback starts.
    host.SetMinutes(0, 10 * 60, 11 * 60);
    engine->SelectChannel(0);
    engine->DoCommand(PLAY_CMD_PLAY, 0, TRUE);
    EXPECT_EQ(engine->GetState(), PLAY_PLAYING);
    engine->Stop(FALSE);

    // A period recorded twice: the user picks one of the recordings.
    host.SetMinutes(0, 10 * 60 + 30, 10 * 60 + 30, 1 | PLAY_MINUTE_DUPLICATE);
    transport.SetResult("GetDuplicateCount", 3);
    host.SetResult("RunDataSelectDialog", 2);
    EXPECT_EQ(engine->CheckDataAtPosition(), 2);
    engine->DoCommand(PLAY_CMD_PLAY, 0, TRUE);
    EXPECT_TRUE(transport.Called("GetDuplicateCount 0 10 30"));
    EXPECT_TRUE(transport.Called("SelectDuplicate 0 2"));
}

TEST_F(Engine, TheRepeatedSummerTimeHourAsksWhichHour) {
    host.SetMinutes(0, 2 * 60, 3 * 60);
    engine->SelectChannel(0);
    host.SetRepeatedHour(true);
    const uint32_t before = engine->SetPlayPosition(Position(2, 30), FALSE);
    host.SetResult("RunDstDialog", 2);
    EXPECT_EQ(engine->CheckDataAtPosition(), 1);
    EXPECT_EQ(engine->GetCurrentTime(), before - 3600);
    host.SetResult("RunDstDialog", 1);
    engine->SetPlayPosition(Position(2, 30), FALSE);
    EXPECT_EQ(engine->CheckDataAtPosition(), 1);
    EXPECT_EQ(engine->GetCurrentTime(), before);
    EXPECT_TRUE(host.Called("NoteDstChoice 1"));
}

TEST_F(Engine, ResultMessagesStopPlaybackOnlyInPlaybackAndNeverStack) {
    PlayAndOpen();
    engine->ShowResultMessage(-4, RESULT_EVENT_SEARCH);
    EXPECT_EQ(engine->GetState(), PLAY_PLAYING);
    EXPECT_TRUE(host.Called("MarkSearchEnded 1"));
    engine->ShowResultMessage(8, RESULT_PLAYBACK);
    engine->ShowResultMessage(-4, RESULT_PLAYBACK);
    EXPECT_EQ(engine->GetState(), PLAY_STOPPED);
    EXPECT_EQ(host.Messages(), (std::vector<std::string>{"ID_MSG_ENDDATA", "ID_MSG_ENDDATA"}));

    // A result that comes while a box is open shows nothing more.
    struct NestingHost : clienthost::CRecordingPlaybackHost {
        CPlayEngine* engine = nullptr;
        void ShowMessage(const char* key, const char16_t* text) override {
            CRecordingPlaybackHost::ShowMessage(key, text);
            engine->ShowResultMessage(9, RESULT_PLAYBACK);
        }
    } nesting;
    CPlayEngine other(PlayEnginePorts{store.get(), &flags, &transport, &nesting, &backup, nullptr, nullptr});
    nesting.engine = &other;
    other.ShowResultMessage(10, RESULT_PLAYBACK);
    EXPECT_EQ(nesting.Messages(), (std::vector<std::string>{"ID_MSG_BEGINDATA"}));
}

TEST_F(Engine, BackupPlaybackWaitsForTheWorkerAndReportsNoAnswer) {
    flags.m_nScreenMode = SCREEN_BACKUP;
    PlayAndOpen();
    Tick();
    auto calls = backup.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("SendRequestAndWait 0 ", 0), 0u);
    EXPECT_EQ(calls[1].rfind("SendRequestAndWait 1 ", 0), 0u);
    backup.SetResult("SendRequestAndWait", 0);
    Tick();
    EXPECT_EQ(engine->GetState(), PLAY_STOPPED);
    EXPECT_TRUE(host.Called("PostViewResult 51 0"));
}

TEST_F(Engine, RequestModes) {
    struct Row {
        int level;
        double speed;
        int direction;  // 1 play, 2 reverse
        bool all;
        int screen;
        int split;
        int mode;
    };
    const Row rows[] = {
        {2, 1.0, 2, false, SCREEN_PLAYBACK, 16, 1}, {2, 2.0, 1, true, SCREEN_PLAYBACK, 16, 1},
        {2, 2.0, 1, false, SCREEN_PLAYBACK, 16, 0}, {2, 4.0, 1, false, SCREEN_PLAYBACK, 16, 2},
        {3, 1.0, 1, true, SCREEN_PLAYBACK, 16, 0},  {4, 1.0, 1, true, SCREEN_BACKUP, 16, 1},
        {4, 1.0, 1, true, SCREEN_BACKUP, 1, 0},     {4, 1.0, 1, true, SCREEN_PLAYBACK, 16, 0},
        {2, 1.0, 1, true, SCREEN_PLAYBACK, 16, 1},  {2, -2.0, 1, true, SCREEN_PLAYBACK, 16, 1},
    };
    deliver = false;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "level " << r.level << " speed " << r.speed << " dir " << r.direction);
        store->SetUserLevel(0, r.level);
        store->SetSplit(r.split);
        flags.m_nScreenMode = r.screen;
        engine->SelectChannel(r.all ? -1 : 0);
        engine->SetSpeed(PLAY_CMD_SPEED, r.speed);
        engine->DoCommand(r.direction == 1 ? PLAY_CMD_PLAY : PLAY_CMD_REVERSE, 0, FALSE);
        EXPECT_EQ(engine->GetRequestMode(), r.mode);
        engine->Stop(TRUE);
    }
}

TEST_F(Engine, TheShownTimeMovesWithThePlayDirection) {
    const uint32_t t0 = static_cast<uint32_t>(CCommonAPI::GetTime(Position(), 0));
    engine->DoCommand(PLAY_CMD_PLAY, 0, FALSE);
    struct Row {
        int64_t offset;  // from t0
        bool shown;
    };
    // Forward; a step back of up to 3 s is taken for a late frame.
    const Row rows[] = {{1, true}, {3, true}, {1, false}, {2, false}, {-2, true}, {10, true}, {9, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.offset);
        const uint32_t t = static_cast<uint32_t>(t0 + r.offset);
        engine->UpdateTimeDisplay(t);
        EXPECT_EQ(engine->GetShownTime() == t, r.shown);
    }
    const auto times = host.FrameTimes();
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.back().wMinute, 30);
    EXPECT_EQ(times.back().wSecond, 10);
    EXPECT_FALSE(host.Called("SetSearchDate"));  // the same day
    engine->UpdateTimeDisplay(t0 + 86400);
    EXPECT_TRUE(host.Called("SetSearchDate 2026 3 11"));
}

// Paused, the answers still under way show nothing: their frames go to no
// tile but one on the screen that has no recorded picture yet. Play and a
// step take them again.
TEST_F(Engine, PauseHoldsThePicturesAgainstAnswersUnderWay) {
    media::tagFrameHeader head{1, 0, 0, media::CODEC_H264, 1, 24};
    CTileMap& tiles = store->GetTileMap();
    tiles.UpdateVisibleTiles();
    ASSERT_TRUE(tiles.IsTileVisible(0));
    PlayAndOpen();
    host.SetPicturedTiles(1);  // tile 0 shows a recorded picture
    EXPECT_EQ(engine->TileForSiteFrame(head, 0), 0);

    engine->DoCommand(PLAY_CMD_PAUSE, 0, FALSE);
    ASSERT_EQ(engine->GetState(), PLAY_PAUSED);
    EXPECT_EQ(engine->TileForSiteFrame(head, 0), -1);
    // A tile on the screen still without a picture takes one to hold.
    host.SetPicturedTiles(0);
    EXPECT_EQ(engine->TileForSiteFrame(head, 0), 0);
    // One off the screen takes none: no picture would ever mark it.
    tiles.NormalizeSplit(1);
    tiles.SetPage(2);
    ASSERT_FALSE(tiles.IsTileVisible(0));
    EXPECT_EQ(engine->TileForSiteFrame(head, 0), -1);
    tiles.SetPage(1);
    host.SetPicturedTiles(1);

    engine->DoCommand(PLAY_CMD_NEXT, 0, FALSE);
    EXPECT_EQ(engine->TileForSiteFrame(head, 0), 0);
    engine->DoCommand(PLAY_CMD_PAUSE, 0, FALSE);
    engine->DoCommand(PLAY_CMD_PLAY, 0, FALSE);
    EXPECT_EQ(engine->TileForSiteFrame(head, 0), 0);
}

TEST_F(Engine, FindChannelWithDataLooksAtTheSelectedChannels) {
    host.SetMinutes(3, 10 * 60 + 30, 10 * 60 + 30);
    int channel = -1;
    EXPECT_TRUE(engine->FindChannelWithData(&channel));
    EXPECT_EQ(channel, 3);
    engine->SelectChannel(5);  // only the selected tile (0) counts now
    EXPECT_FALSE(engine->FindChannelWithData(&channel));
    host.SetMinutes(0, 10 * 60 + 30, 10 * 60 + 30);
    EXPECT_TRUE(engine->FindChannelWithData(&channel));
    EXPECT_EQ(channel, 0);
}

TEST_F(Engine, OneCameraForwardHandsPacingToThePlayout) {
    store->SetSplit(1);
    PlayAndOpen();
    EXPECT_TRUE(engine->IsAudioSync());
    EXPECT_TRUE(transport.Called("SetAudioListen 0"));
    EXPECT_TRUE(transport.Called("SendPlay343NoWait 0"));
    EXPECT_EQ(engine->GetPendingRequests(), 1);
    EXPECT_EQ(playout->GetMode(), PLAYOUT_RECORDER);
    EXPECT_EQ(painter.ClearedFlags().back(), 0);

    // Frames queued in the play-out: backlogged once 2 s lie between them.
    PushVideo(100000);
    PushVideo(100500);
    EXPECT_FALSE(engine->IsPlayoutBacklogged(ClockStamp(101000)));
    EXPECT_TRUE(engine->IsPlayoutBacklogged(ClockStamp(102001)));
    // An answer without a frame counts down the pending requests.
    engine->OnFrameStamp(0, media::tagFrameStamp{}, FALSE, FALSE, 6, 0);
    EXPECT_EQ(engine->GetPendingRequests(), 0);

    // A speed the play-out cannot follow ends the hand-over.
    engine->SetSpeed(PLAY_CMD_SPEED, 4.0);
    EXPECT_FALSE(engine->IsAudioSync());
    EXPECT_EQ(playout->GetState(), PLAYOUT_STOPPED);
}

}  // namespace

namespace {

TEST_F(Engine, UnknownCommandsAndEmptyStampsChangeNothing) {
    engine->DoCommand(42, 0, FALSE);
    engine->DoCommand(-1, 0, FALSE);
    EXPECT_EQ(engine->GetState(), PLAY_STOPPED);
    EXPECT_FALSE(transport.Called("StartPlayback"));
    engine->SetSpeed(PLAY_CMD_SPEED, 0.0);
    EXPECT_EQ(engine->GetSpeed(), 1.0);

    // A zero stamp only marks a frame as received: no stream, no history.
    PlayAndOpen();
    const media::tagFrameStamp before = engine->GetCurrentStamp();
    engine->OnFrameStamp(0, media::tagFrameStamp{}, FALSE, TRUE, 6, 1);
    EXPECT_EQ(engine->GetCurrentStamp().word1, before.word1);
    engine->OnFrameStamp(30, ClockStamp(90000), FALSE, TRUE, 6, 1);  // no such channel
    EXPECT_EQ(engine->GetCurrentStamp().word1, before.word1);
    // The port's pending count never goes below what the play-out holds.
    engine->ClearPendingRequests();
    EXPECT_EQ(engine->GetPendingRequests(), 0);
}

TEST_F(Engine, ThePalFlagIsThatOfTheLastStampedFrame) {
    EXPECT_EQ(engine->GetPalFlag(), 0);
    engine->OnFrameStamp(0, ClockStamp(100000), TRUE, TRUE, 6, 1);
    EXPECT_EQ(engine->GetPalFlag(), 1);
    engine->OnFrameStamp(0, media::tagFrameStamp{}, FALSE, TRUE, 6, 1);  // a zero stamp records nothing
    EXPECT_EQ(engine->GetPalFlag(), 1);
    engine->OnFrameStamp(0, ClockStamp(100040), FALSE, TRUE, 6, 1);
    EXPECT_EQ(engine->GetPalFlag(), 0);
}

}  // namespace
