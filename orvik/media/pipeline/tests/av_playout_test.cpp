// The play-out's pacing tables on the test clock: rate against the audio
// clock, speed, gaps, data requests, the live flush, the audio split, and
// the commands with their waits.
#include "orvik/media/pipeline/tests/playout_fixture.h"

#include "orvik/core/site_info.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace orvik;
using pipelinetest::ClockStamp;

namespace {

using Playout = pipelinetest::PlayoutTest;

TEST_F(Playout, DelayFollowsTheAudioClock) {
    struct Row {
        int64_t clockAhead;  // audio clock minus the second picture's stamp
        bool active;         // the output is playing (a picture ahead of it would wait)
        int delay;           // for pictures 120 ms apart
    };
    // The middle values are the 120 ms distance divided by a rate: a clock 350 ms ahead gives 120
    // / 1.2 = 100 and 150 ms ahead 120 / 1.1 = 109, while 200 and 400 ms behind give 120 / 0.9 =
    // 133 and 120 / 0.8 = 150. At 50 ms behind the distance is unchanged, and at 700 ms ahead only
    // 1 ms is left to catch up.
    const Row rows[] = {{350, true, 100}, {-50, true, 120},   {700, true, 1},
                        {150, true, 109}, {-200, false, 133}, {-400, false, 150}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.clockAhead);
        Start(PLAYOUT_RECORDER);
        PushVideo(10000);
        PushVideo(10120);
        for (int i = 0; i < 40; ++i) PushVideo(20000 + i * 33);  // keeps the request level out of the way
        Tick();                                                  // the first picture: no distance yet
        audio.SetActive(r.active);
        audio.SetClock(ClockStamp(10120 + r.clockAhead));
        PushAudio(10120 + r.clockAhead);
        EXPECT_EQ(Tick(), r.delay);
        EXPECT_EQ(audio.PlayedStamps().size(), 0u);  // playback audio is off: nothing reaches the output
        playout->Stop();
    }
    // Six rows with two ticks each paint two pictures per row; the 40 fillers are never reached.
    EXPECT_EQ(painter.PaintedCount(), 12);
    EXPECT_EQ(playout->GetRateCount(4), 0u);  // Begin cleared the counts
}

TEST_F(Playout, SpeedScalesTheDistanceAndEndsPacingOutsideOneAndTwo) {
    // Speed 2 halves the 40 ms distance to 20.
    Start(PLAYOUT_RECORDER, 2);
    PushVideo(1000);
    PushVideo(1040);
    Tick();
    EXPECT_EQ(Tick(), 20);
    playout->Stop();

    // At speed 4 the tick leaves the queue alone, so the painted total stays at the two pictures
    // of the first half.
    Start(PLAYOUT_RECORDER, 4);
    PushVideo(1000);
    playout->OnTick(PLAYOUT_RECORDER);
    EXPECT_EQ(playout->GetQueue().GetVideoCount(), 1);  // nothing taken
    EXPECT_EQ(painter.PaintedCount(), 2);
}

TEST_F(Playout, GapsAreClamped) {
    struct Row {
        int64_t gap;
        bool withAudio;
        int delay;
    };
    // A long distance is cut to 1000 ms, or to 800 when sound is queued. A gap of 60000 still gets
    // that cut, while 61000 and 90000 count as a jump and leave only 1 ms, with or without sound.
    const Row rows[] = {{5000, false, 1000}, {5000, true, 800},    {90000, false, 1},
                        {1000, false, 1000}, {60000, false, 1000}, {61000, true, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.gap << " audio " << r.withAudio);
        Start(PLAYOUT_RECORDER);
        PushVideo(100000);
        PushVideo(100000 + r.gap);
        Tick();
        if (r.withAudio) PushAudio(100000 + r.gap);
        EXPECT_EQ(Tick(), r.delay);
        playout->Stop();
    }
}

TEST_F(Playout, TheTickLatenessIsTakenFromTheNextDelay) {
    Start(PLAYOUT_RECORDER);
    PushVideo(1000);
    PushVideo(1100);
    PushVideo(1200);
    Tick();
    // The first delay is the plain distance, 1100 - 1000. The second is 1200 - 1100 less the 30 ms
    // of lateness.
    EXPECT_EQ(Tick(), 100);
    clock.Advance(30);  // the timer came 30 ms late
    EXPECT_EQ(Tick(), 70);
}

TEST_F(Playout, RequestLevelsFollowTheQueuedSpanAndThePendingCount) {
    struct Row {
        int records;  // left after the tick
        int spacing;  // ms between them
        int pending;
        const char* request;  // null: none
    };
    // The span from the first to the last record left sets the level: 19 x 20 = 380 ms asks for 4,
    // 19 x 45 = 855 for 3, 29 x 50 = 1450 for 2, 29 x 100 = 2900 for 1, and 39 x 100 = 3900 for
    // nothing. Ten pending answers bring the 380 ms case down to 1. With 61 records nothing is
    // asked although they span just 600 ms; with 60 the span decides again.
    const Row rows[] = {{20, 20, 3, "SendPlayRequest 4"},
                        {20, 20, 10, "SendPlayRequest 1"},
                        {20, 45, 3, "SendPlayRequest 3"},
                        {30, 50, 3, "SendPlayRequest 2"},
                        {30, 100, 0, "SendPlayRequest 1"},
                        {40, 100, 0, nullptr},
                        {61, 10, 0, nullptr},
                        {60, 8, 0, "SendPlayRequest 4"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.records << " x " << r.spacing << " pending " << r.pending);
        Start(PLAYOUT_RECORDER);
        // Pushes one more than the row says, since the tick takes one picture.
        for (int i = 0; i <= r.records; ++i) PushVideo(5000 + int64_t(i) * r.spacing);
        playout->SetPending(r.pending);
        // The recorded calls pile up over the rows, so each row compares only what its own tick
        // adds.
        const size_t before = requests.Calls().size();
        Tick();
        const auto calls = requests.Calls();
        if (r.request) {
            ASSERT_EQ(calls.size(), before + 1);
            EXPECT_EQ(calls.back(), r.request);
        } else {
            EXPECT_EQ(calls.size(), before);
        }
        playout->Stop();
    }
}

TEST_F(Playout, BackupPlaybackAsksTheBackupWorker) {
    flags.m_nScreenMode = SCREEN_BACKUP;
    Start(PLAYOUT_BACKUP);
    PushVideo(1000);
    PushVideo(1040);
    Tick();
    // One picture is left after the tick, which spans no time, hence the highest level; the
    // request goes to the worker instead of the recorder.
    EXPECT_EQ(requests.Calls().back(), "SendBackupPlayRequest 4");
}

// The two limits differ: 51 pictures or 31 audio blocks cause a flush, while 31 pictures alone do
// not. Whichever queue is too long, both are emptied, so sound and pictures start again together.
TEST_F(Playout, LiveBacklogIsFlushedWhole) {
    struct Row {
        int video, audio;
        bool flushed;
    };
    // Records left after the tick's picture; audio blocks are 20 ms apart.
    const Row rows[] = {{51, 0, true}, {50, 0, false}, {0, 31, true}, {31, 0, false}};
    store->GetTileMap().SetTileState(0, 3);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.video << " video, " << r.audio << " audio");
        Start(PLAYOUT_LIVE);
        for (int i = 0; i <= r.video; ++i) PushVideo(1000 + i * 33);
        // Audio far ahead of the pictures stays queued (the gate is closed).
        for (int i = 0; i < r.audio; ++i) PushAudio(9000 + i * 20);
        // Counts the resets so far; the difference across one tick shows whether that tick dropped
        // the queued sound.
        const auto resets = [&] {
            const auto calls = audio.Calls();
            return std::count(calls.begin(), calls.end(), "ResetOutput");
        };
        const auto resetsBefore = resets();
        const int delay = Tick();
        if (r.flushed) {
            EXPECT_EQ(delay, 100);
            EXPECT_EQ(playout->GetQueue().GetVideoCount(), 0);
            EXPECT_EQ(playout->GetQueue().GetAudioCount(), 0);
            EXPECT_EQ(resets(), resetsBefore + 1);
            // -1 stands for all channels. Later frames may build on the pictures just thrown away,
            // so decoding has to wait for a key frame.
            EXPECT_EQ(painter.ClearedFlags().back(), -1);
        } else {
            // 100 is the delay a flush returns, so another value shows that the tick went the
            // normal way.
            EXPECT_NE(delay, 100);
            EXPECT_EQ(playout->GetQueue().GetVideoCount(), r.video);
        }
        playout->Stop();
    }
}

TEST_F(Playout, AudioBlocksAreSplitIntoStampedPieces) {
    struct Row {
        uint8_t codec;
        bool pal;
        uint32_t size;
        std::vector<uint32_t> sizes;
        std::vector<uint32_t> word0;  // stamps of the pieces from word 0 = 900,000
    };
    // A full codec 5 piece of 1000 bytes adds 166,666 to word 0: 900,000 + 166,666 passes
    // 1,000,000 and leaves 66,666, and the next piece follows at 233,332. A full codec 4 piece
    // adds 6. Codec 2 gives offsets 2 and 5 with PAL, so its steps are not equal, and 3 without
    // PAL. The PCMU block stays whole even though a split is asked for.
    const Row rows[] = {
        {media::CODEC_5, false, 2500, {1000, 1000, 500}, {900000, 66666, 233332}},
        {media::CODEC_4, false, 2100, {1024, 1024, 52}, {900000, 900006, 900012}},
        {media::CODEC_4, true, 1024, {1024}, {900000}},
        {media::CODEC_2, true, 2700, {900, 900, 900}, {900000, 900002, 900005}},
        {media::CODEC_2, false, 1000, {900, 100}, {900000, 900003}},
        {media::CODEC_PCMU, false, 2500, {2500}, {900000}},
    };
    // Must hold at least the largest row's 2700 bytes, since the calls pass a size along with the
    // bare pointer.
    static const uint8_t data[3000] = {};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.codec) << " " << r.size);
        playout->Begin(PLAYOUT_RECORDER, media::STAMP_KIND_CLOCK, r.pal, 1);
        const media::tagFrameHeader head{1, 0, 0, r.codec, 1, r.size + 24};
        ASSERT_TRUE(
            playout->PushAudio(0, head, media::tagFrameInfo{}, media::tagFrameStamp{900000, 7}, r.size, data, TRUE));
        CFrameQueue& q = playout->GetQueue();
        // Asserted, because the loop below peeks at this many pieces.
        ASSERT_EQ(q.GetAudioCount(), static_cast<int>(r.sizes.size()));
        for (size_t i = 0; i < r.sizes.size(); ++i) {
            const tagAudioFrame* piece = q.PeekAudio();
            EXPECT_EQ(piece->dwPieceSize, r.sizes[i]);
            EXPECT_EQ(piece->stamp.word0, r.word0[i]);
            // The split argument is TRUE in each row, so the difference in this flag comes from
            // the codec.
            EXPECT_EQ(piece->dwFlag, r.codec == media::CODEC_2 || r.codec == media::CODEC_4 ? 0u : 1u);
            q.PopAudio();
        }
        playout->Stop();
    }
    // The G.721 pieces carry into the seconds word.
    playout->Begin(PLAYOUT_RECORDER, media::STAMP_KIND_CLOCK, FALSE, 1);
    const media::tagFrameHeader head{1, 0, 0, media::CODEC_5, 1, 2524};
    playout->PushAudio(0, head, media::tagFrameInfo{}, media::tagFrameStamp{900000, 7}, 2500, data, TRUE);
    // The first piece keeps second 7; the second piece, now in front, shows the carry, 7 + 1 = 8.
    playout->GetQueue().PopAudio();
    EXPECT_EQ(playout->GetQueue().PeekAudio()->stamp.word1, 8u);
}

TEST_F(Playout, BadAudioBlocksAreRefused) {
    playout->Begin(PLAYOUT_RECORDER, media::STAMP_KIND_CLOCK, FALSE, 1);
    static const uint8_t big[48001] = {};
    const media::tagFrameHeader head{1, 0, 0, media::CODEC_PCMU, 1, 0};
    // Refused in turn are a negative site, an empty block and a block one byte over the limit.
    EXPECT_FALSE(playout->PushAudio(-1, head, media::tagFrameInfo{}, media::tagFrameStamp{}, 100, big, FALSE));
    EXPECT_FALSE(playout->PushAudio(0, head, media::tagFrameInfo{}, media::tagFrameStamp{}, 0, big, FALSE));
    EXPECT_FALSE(playout->PushAudio(0, head, media::tagFrameInfo{}, media::tagFrameStamp{}, 48001, big, TRUE));
    // Three calls returned false but the count is one, so it does not tell how many blocks were
    // refused.
    EXPECT_EQ(playout->GetDroppedAudioBlocks(), 1u);
    // 48000 bytes is the largest block taken, and it goes in as a single record.
    EXPECT_TRUE(playout->PushAudio(0, head, media::tagFrameInfo{}, media::tagFrameStamp{}, 48000, big, FALSE));
    EXPECT_EQ(playout->GetQueue().GetAudioCount(), 1);
}

TEST_F(Playout, AudioIsFedUpToOneSecondAheadOfTheClock) {
    Start(PLAYOUT_RECORDER);
    for (int i = 0; i < 30; ++i) PushAudio(2000 + i * 100);  // 3 s of sound
    PushVideo(2000);
    PushVideo(2033);
    // Not playing yet: one second's worth goes out, and the piece past it.
    Tick();
    // Stamps 2000 to 3000 are eleven pieces and 3100 is the one that passes the limit: 30 - 12 =
    // 18, with 3200 now in front.
    EXPECT_EQ(playout->GetQueue().GetAudioCount(), 18);
    // Playing, with the clock at 2400: the front (3200) is 800 ms ahead, so
    // only up to 200 ms past it are fed (and the piece that passes the limit).
    audio.SetActive(true);
    audio.SetClock(ClockStamp(2400));
    Tick();
    // Pieces 3200, 3300 and 3400 go out, then 3500 passes the limit: 18 - 4 = 14, with 3600 in
    // front.
    EXPECT_EQ(playout->GetQueue().GetAudioCount(), 14);
    // The clock fell behind by more than a second: nothing is fed.
    audio.SetClock(ClockStamp(2000));
    PushVideo(2066);
    Tick();
    // The front is now 1600 ms ahead of the clock, so the count stays at 14.
    EXPECT_EQ(playout->GetQueue().GetAudioCount(), 14);
}

TEST_F(Playout, PicturesWaitForTheSoundAndUnshownFramesAreDropped) {
    Start(PLAYOUT_RECORDER);
    PushVideo(5000);
    PushAudio(5000);
    audio.SetActive(true);
    audio.SetClock(ClockStamp(4800));  // the picture is 200 ms ahead of the sound
    // A held picture stays in the queue, and the 1 ms delay brings the next check soon.
    EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(playout->GetQueue().GetVideoCount(), 1);
    EXPECT_EQ(painter.PaintedCount(), 0);
    // With the output still active, the next frame would be 300 ms ahead of the clock and held
    // instead of dropped.
    audio.SetActive(false);

    // A frame of a camera without a tile is taken and dropped.
    pipelinetest::TestFrame other(ClockStamp(5100), 7, 5);
    playout->GetQueue().PopVideo();
    playout->GetQueue().PushVideo(other.frame);
    EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(playout->GetQueue().GetVideoCount(), 0);
    EXPECT_EQ(painter.PaintedCount(), 0);
    // The dropped frame still moves the last-shown stamp: 5100 ms lies in second 5, although
    // nothing was painted.
    EXPECT_EQ(playout->GetLastShownStamp().word1, 5u);
}

// The wait is no lateness of the timer: the picture after one that waited
// keeps its full distance instead of following at once, a frame early.
TEST_F(Playout, APictureThatWaitedForTheSoundKeepsTheNextOnesDistance) {
    Start(PLAYOUT_RECORDER);
    PushVideo(10000);
    PushVideo(10033);
    PushVideo(10066);
    Tick();
    audio.SetActive(true);
    audio.SetClock(ClockStamp(10033 - 150));
    // Each of these ticks finds the picture 150 ms ahead of the sound and holds it, so only the
    // first picture has been painted.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(painter.PaintedCount(), 1);
    audio.SetClock(ClockStamp(10033));
    // The delay is 10033 - 10000 with nothing taken off for the five waits. The next one is 10066
    // - 10033 less the 4 ms of real lateness, which is 29.
    EXPECT_EQ(Tick(), 33);
    EXPECT_EQ(painter.PaintedCount(), 2);
    clock.Advance(4);  // a timer late by 4 ms still counts
    EXPECT_EQ(Tick(), 29);
}

TEST_F(Playout, TileLookUpsByMode) {
    SITE_INFO* info = store->GetSiteInfo(0);
    media::tagFrameHeader head{1, 0, 0, media::CODEC_H264, 1, 24};
    EXPECT_EQ(playout->TileForSiteFrame(head, 0), 0);
    info->Camera[0].byCovert = 1;
    EXPECT_EQ(playout->TileForSiteFrame(head, 0), 0);  // level 3 sees covert cameras
    // The level stays at 2 for the rest of the test; at this level a covert camera gets no tile.
    store->SetUserLevel(0, 2);
    EXPECT_EQ(playout->TileForSiteFrame(head, 0), -1);
    // Cleared before the loss flag is set, so that the next -1 can come only from the video loss.
    info->Camera[0].byCovert = 0;
    info->Camera[0].byVideoLoss = 1;
    EXPECT_EQ(playout->TileForSiteFrame(head, 0), -1);
    EXPECT_EQ(playout->TileForSiteCamera(0, 0), -1);
    info->Camera[0].byVideoLoss = 0;
    EXPECT_EQ(playout->TileForSiteCamera(0, 0), 0);
    // Camera numbers run from 0 to 23, so 24 is the first one out of range.
    EXPECT_EQ(playout->TileForSiteCamera(0, 24), -1);

    // Live mode: the one-tile playback tile, whatever the camera.
    flags.m_nScreenMode = SCREEN_LIVE;
    EXPECT_EQ(playout->TileForSiteFrame(head, 0), -1);
    // The header still names camera 0, which has tile 0 in playback mode; in live mode only the
    // tile set here counts.
    store->GetTileMap().SetPlaybackTile(5, 0, 3);
    EXPECT_EQ(playout->TileForSiteFrame(head, 0), 5);

    // Without a site: the camera's first tile, or the camera itself while a search page is open.
    head.camera = 9;
    EXPECT_EQ(playout->TileForFrame(head), -1);
    // With a search page open, camera 9 maps to its own number for want of a tile. Camera 0 keeps
    // its real tile, and camera 30 is refused even now.
    flags.m_nSearchKind = 1;
    EXPECT_EQ(playout->TileForFrame(head), 9);
    head.camera = 0;
    EXPECT_EQ(playout->TileForFrame(head), 0);
    head.camera = 30;
    EXPECT_EQ(playout->TileForFrame(head), -1);
}

TEST_F(Playout, CommandsAndStates) {
    struct Row {
        int code;
        int stateBefore;
        win::BOOL result;
        int stateAfter;
    };
    // Codes 2, 4 and 8 return FALSE and leave the play-out stopped. Code 5 turns playing into
    // paused. Code 1 returns TRUE on a stopped play-out without starting it, so the result alone
    // does not tell that it runs.
    const Row rows[] = {{1, PLAYOUT_PAUSED, TRUE, PLAYOUT_PLAYING},   {3, PLAYOUT_PLAYING, TRUE, PLAYOUT_PAUSED},
                        {5, PLAYOUT_PLAYING, TRUE, PLAYOUT_PAUSED},   {5, PLAYOUT_PAUSED, TRUE, PLAYOUT_PAUSED},
                        {2, PLAYOUT_PLAYING, FALSE, PLAYOUT_STOPPED}, {4, PLAYOUT_PAUSED, FALSE, PLAYOUT_STOPPED},
                        {8, PLAYOUT_PLAYING, FALSE, PLAYOUT_STOPPED}, {9, PLAYOUT_PLAYING, TRUE, PLAYOUT_PLAYING},
                        {0, PLAYOUT_PAUSED, TRUE, PLAYOUT_PAUSED},    {1, PLAYOUT_STOPPED, TRUE, PLAYOUT_STOPPED}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "code " << r.code << " from " << r.stateBefore);
        // Begin alone leaves the state at stopped, which the last row relies on; the other rows
        // move on from there to their own starting state.
        playout->Begin(PLAYOUT_RECORDER, media::STAMP_KIND_CLOCK, FALSE, 1);
        if (r.stateBefore == PLAYOUT_PAUSED) playout->Pause();
        if (r.stateBefore == PLAYOUT_PLAYING) playout->Play();
        EXPECT_EQ(playout->OnPlayCommand(r.code), r.result);
        EXPECT_EQ(playout->GetState(), r.stateAfter);
        playout->Stop();
    }
}

TEST_F(Playout, NextWhilePausedShowsOnePicture) {
    Start(PLAYOUT_RECORDER);
    PushVideo(1000);
    PushVideo(1040);
    // Next paints at once, without waiting for a tick, and the state stays paused, so each call
    // moves on by exactly one picture.
    playout->Next();
    EXPECT_EQ(painter.PaintedCount(), 1);
    EXPECT_EQ(playout->GetState(), PLAYOUT_PAUSED);
    playout->Next();
    EXPECT_EQ(painter.PaintedCount(), 2);
}

TEST_F(Playout, PauseAndRestartTheAudioOutput) {
    playout->Begin(PLAYOUT_RECORDER, media::STAMP_KIND_CLOCK, FALSE, 1);
    playout->Play();
    playout->Pause();
    EXPECT_TRUE(audio.Called("PauseOutput"));
    // Play is not called again after Pause: the output restarts once there is sound for the tick
    // to work on.
    PushAudio(1000);
    playout->OnTick(PLAYOUT_RECORDER);
    EXPECT_TRUE(audio.Called("RestartOutput"));
}

TEST_F(Playout, StopAwaitsPendingAnswersOnlyWhileTheConnectionIsUp) {
    struct Row {
        int mode;
        bool valid;
        win::DWORD waitedAtLeast, waitedBelow;
    };
    // No answer ever arrives in this test, so a wait runs to its limit of 3000 ms. A recorder
    // whose connection is down is not waited for. Backup mode ignores that connection, since its
    // answers come from the worker, and live mode does not wait at all.
    const Row rows[] = {{PLAYOUT_RECORDER, false, 0, 3000},
                        {PLAYOUT_RECORDER, true, 3000, 3200},
                        {PLAYOUT_BACKUP, false, 3000, 3200},
                        {PLAYOUT_LIVE, true, 0, 3000}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.mode << " valid " << r.valid);
        playout->Begin(r.mode, media::STAMP_KIND_CLOCK, FALSE, 1);
        playout->Play();
        requests.SetConnectionValid(r.valid);
        playout->SetPending(3);
        const win::DWORD start = clock.GetTickCount();
        playout->Stop();
        const win::DWORD waited = clock.GetTickCount() - start;
        EXPECT_GE(waited, r.waitedAtLeast);
        EXPECT_LT(waited, r.waitedBelow);
        // The count is cleared even where the wait was skipped for a lost connection; live mode
        // alone leaves it at 3.
        EXPECT_EQ(playout->GetPending(), r.mode == PLAYOUT_LIVE ? 3 : 0);
        EXPECT_EQ(playout->GetState(), PLAYOUT_STOPPED);
        EXPECT_TRUE(playout->GetQueue().IsClosed());
    }
    EXPECT_TRUE(audio.Called("ResetOutput"));
}

TEST_F(Playout, AStoppedPlayoutTakesNoRecordsUntilTheNextBegin) {
    // Records pushed after Stop are lost, not kept for the next run. Begin opens the queue again,
    // and it takes records even before Play.
    playout->Stop();
    PushVideo(1000);
    PushAudio(1000);
    EXPECT_EQ(playout->GetQueue().GetVideoCount(), 0);
    EXPECT_EQ(playout->GetQueue().GetAudioCount(), 0);
    playout->Begin(PLAYOUT_RECORDER, media::STAMP_KIND_CLOCK, FALSE, 1);
    PushVideo(1000);
    EXPECT_EQ(playout->GetQueue().GetVideoCount(), 1);
    // Stopped: a queued frame is not decoded.
    EXPECT_FALSE(playout->DecodeQueuedFrame(playout->GetQueue().PeekVideo()));
}

TEST_F(Playout, TheTimerTicksWhilePlaying) {
    Start(PLAYOUT_RECORDER);
    for (int i = 0; i < 5; ++i) PushVideo(1000 + i * 40);
    playout->Play();
    // The timer thread ticks as the clock moves.
    for (int i = 0; i < 5000 && painter.PaintedCount() < 5; ++i) {
        // Steps of 10 ms are finer than the 40 ms between pictures, and the real sleep gives the
        // timer thread time to run. The limit of 5000 turns makes a missing picture fail the test
        // instead of hanging it.
        clock.Advance(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(painter.PaintedCount(), 5);
    const auto painted = painter.Painted();
    // Strictly rising tags mean that no picture was painted twice or out of order.
    for (size_t i = 1; i < painted.size(); ++i) EXPECT_LT(painted[i - 1].tag, painted[i].tag);
}

}  // namespace
