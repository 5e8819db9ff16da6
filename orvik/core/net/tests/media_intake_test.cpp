// The receive side of "201" and "202": checks, the live and recorded paths
// by screen mode and tile state, the play-out hand-off and the audio block.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/setup_entry/setup_messages.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/media_intake.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "common/media/frame_pool.h"
#include "common/media/picture_utils.h"
#include "orvik/media/pipeline/video_manager.h"
#include "common/media/audio_player.h"
#include "platform/win/byte_order.h"
#include "platform/win/clock.h"
#include "platform/win/pump_wait.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/client_host/live_audio_hook_double.h"
#include "testing/client_host/playback_port_double.h"
#include "testing/media/test_media.h"
#include "testing/pipeline/counting_painter.h"
#include "testing/support/recording_target.h"
#include "testing/support/temp_folder.h"

namespace orvik {
namespace {

constexpr win::DWORD kWaitMs = 20000;
constexpr int kCamera = 2;
// Differs from the camera number on purpose, so that a picture stored under the camera instead of
// the tile is noticed.
constexpr int kTile = 5;

const test_media::EncodedVideo& Clip() { return test_media::CachedH264Stream(704, 480); }

// One "201" or "202" body as a big-endian site sends it.
std::vector<uint8_t> Body(uint8_t codec, uint8_t kind, const std::vector<uint8_t>& payload, int width = 704,
                          int height = 480, uint8_t camera = kCamera, bool audio = false) {
    // The declared length counts the payload plus the fixed minimum, while the info block holds
    // the payload size alone. The stamp 40000, 17 is what the recorded-frame tests later expect to
    // find in the engine's calls.
    media::tagFrameHeader head{};
    head.time = 1700000000;
    head.camera = camera;
    head.codec = codec;
    head.kind = kind;
    head.length = uint32_t(payload.size()) + media::FRAME_MIN_LENGTH;
    const media::tagFrameStamp stamp{40000, 17};
    const media::tagFrameInfo info{{uint32_t(payload.size()), uint32_t(width), uint32_t(height), 0}};
    std::vector<uint8_t> body(media::FRAME_PAYLOAD_OFFSET + payload.size());
    media::StoreFramePrefix(head, stamp, info, audio, false, body.data());
    std::copy(payload.begin(), payload.end(), body.begin() + media::FRAME_PAYLOAD_OFFSET);
    return body;
}
// Kind 0 makes a live frame and kind 1 a recorded one. The payload is the clip's first unit, which
// decodes without any earlier frame.
std::vector<uint8_t> KeyBody(uint8_t kind = 0) { return Body(media::CODEC_H264, kind, Clip().units[0]); }

struct Intake : public ::testing::Test {
    // No network is started and the site's address is never contacted: Deliver hands bodies
    // straight to the intake. What a log-in would have filled in, such as the channel count, is
    // set by hand.
    Intake() {
        store = nettest::MakeStore({{"127.0.0.1", "9"}});
        SITE_INFO* site = store->GetSiteInfo(0);
        site->Device.wChannelCount = 16;
        site->nUserLevel = 1;
        store->GetTileMap().AssignCameraToTile(kTile, kCamera, 0);
        tk = std::make_unique<CServerControlTK>(*store);
        tk->SetFrameFlags(&flags);
        tk->SetViewHost(&view);
        pool.Allocate();
        VideoManagerOptions options;
        setupName = "ZRSetupMemMap-intake-" + std::to_string(getpid());
        options.setupMemoryName = setupName.c_str();
        hollinName = "HollinMemMap-intake-" + std::to_string(getpid());
        options.hollinMemoryName = hollinName.c_str();
        video = std::make_unique<CVideoManager>(pool, *store, flags, options);
        video->SetPainter(&painter);
        intake = std::make_unique<CMediaIntake>(MediaIntakeParts{video.get(), &playback, &link, nullptr, &windows});
    }
    // The manager goes while the painter it draws with still exists. The client is dropped here
    // because the view host it points to is declared after it, and would otherwise be destroyed
    // first.
    ~Intake() override {
        video.reset();
        tk.reset();
    }
    // Takes the body by value because the reply carries a writable pointer into it, valid until
    // the handler returns. The handler runs on the test's own thread, so its calls to the doubles
    // can be checked right afterwards; paints have to be waited for.
    void Deliver(std::vector<uint8_t> body, int code = TK_VIDEO_FRAME) {
        const TK_REPLY r{tk.get(), 0, 1, code, body.data(), int(body.size()), 0};
        if (code == TK_VIDEO_FRAME) intake->OnVideoFrame(r);
        else intake->OnAudioBlock(r);
    }
    // Whether the tile's channel holds a decoded picture.
    bool Stored(int ch) {
        media::CFrameHold hold(pool, ch);
        return hold.picture() != nullptr;
    }
    CAMERA_INFO& Camera() { return store->GetSiteInfo(0)->Camera[kCamera]; }

    testutil::WorkingFolder folder;
    std::unique_ptr<CSiteInfo> store;
    std::unique_ptr<CServerControlTK> tk;
    CFrameFlags flags;
    media::CFramePool pool;
    std::string setupName, hollinName;
    pipeline_doubles::CCountingPainter painter;
    std::unique_ptr<CVideoManager> video;
    clienthost::CRecordingWindows windows;
    clienthost::CRecordingViewHost view;
    clienthost::CRecordingPlaybackPort playback;
    clienthost::CScriptedLiveAudioHook link;
    std::unique_ptr<CMediaIntake> intake;
};

TEST_F(Intake, FirstLivePictureOfACameraOffTileTurnsItOn) {
    Camera().byCameraOff = 1;
    store->GetTileMap().SetTileState(kTile, TILE_STATE_CAMERA_OFF);
    Deliver(KeyBody());
    EXPECT_EQ(store->GetTileMap().GetTileState(kTile), TILE_STATE_VIDEO);
    EXPECT_EQ(Camera().byCameraOff, 0);
    // The number is the tile, 5, not the camera, 2.
    EXPECT_TRUE(windows.Called("InvalidateChannel 5"));
    ASSERT_TRUE(painter.WaitForPaints(kTile, 1, kWaitMs));
    EXPECT_EQ(painter.Record(kTile).width, 704);
}

TEST_F(Intake, LivePicturesByScreenModeAndTile) {
    struct Case {
        const char* name;
        int mode;
        bool covert;
        bool playbackTile;
        int decodedInto;  // channel, -1 none
    };
    const Case cases[] = {
        {"live", SCREEN_LIVE, false, false, kTile},
        {"playback mode", SCREEN_PLAYBACK, false, false, -1},
        {"backup mode", SCREEN_BACKUP, false, false, -1},
        {"covert tile", SCREEN_LIVE, true, false, -1},
        {"one-tile playback tile", SCREEN_LIVE, false, true, -1},
        {"remote setup: the camera number is the channel", SCREEN_REMOTE_SETUP, false, false, kCamera},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from cleared pictures and key-frame marks on both channels; otherwise a
        // picture left by the "live" row would count against the rows that expect none.
        pool.ClearAll();
        store->GetTileMap().SetKeyFrameSeen(kTile, 0);
        store->GetTileMap().SetKeyFrameSeen(kCamera, 0);
        store->GetTileMap().SetTileState(kTile, c.covert ? TILE_STATE_COVERT : TILE_STATE_VIDEO);
        // The else branch matters for the last row: without it the playback tile set by the row
        // before would still be in force.
        if (c.playbackTile) store->GetTileMap().SetPlaybackTile(kTile, 0, kCamera);
        else store->GetTileMap().ClearPlaybackTile(0);
        flags.m_nScreenMode = c.mode;
        Deliver(KeyBody());
        // Both channels are looked at for each row, so a picture in the wrong place fails as well
        // as a missing one. In the live row channel 5 must have a size and channel 2 none; in
        // remote setup it is the reverse.
        for (int ch : {kTile, kCamera}) {
            uint32_t w = 0, h = 0;  // ClearAll keeps the old buffer at 0 x 0
            const uint8_t* p = pool.Fetch(ch, &w, &h, nullptr, nullptr);
            EXPECT_EQ(w != 0, ch == c.decodedInto) << ch;
            // Given back on each pass, whether or not the channel had a picture, so that no buffer
            // stays held when the next row clears the pool.
            pool.Release(p);
        }
    }
}

TEST_F(Intake, SetupPreviewCameraIsAnnouncedOnceWhenItsPictureArrives) {
    testutil::RecordingTarget setupFrame;
    view.SetSetupFrame(setupFrame.GetSafeHwnd(), kCamera);
    flags.m_nScreenMode = SCREEN_REMOTE_SETUP;
    Camera().byCameraOff = 1;
    Deliver(KeyBody());
    // The second, identical frame is there to show that the announcement isn't repeated.
    Deliver(KeyBody());
    ASSERT_TRUE(setupFrame.WaitFor(WM_SETUP_PREVIEW_READY, 1));
    // The condition never holds, so this pumps messages for the full 50 ms and gives a wrongly
    // sent second announcement time to arrive before the count.
    win::PumpWaitFor([] { return false; }, 50);
    const auto ready = setupFrame.Of(WM_SETUP_PREVIEW_READY);
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].wParam, win::WPARAM(kCamera));
    EXPECT_EQ(ready[0].lParam, win::LPARAM(SETUP_PREVIEW_VIDEO));
    EXPECT_EQ(Camera().byCameraOff, 0);
}

TEST_F(Intake, BadFramesAreDroppedAndRecordedOnesStillStampTheEngine) {
    // Overwrites just the declared length, stored little-endian at byte 8, and leaves the data as
    // it is. The cut helper below does the opposite: the data shrinks while the declared length
    // stays.
    auto withLength = [](std::vector<uint8_t> body, uint32_t length) {
        win::StoreLE32(body.data() + 8, length);
        return body;
    };
    auto cut = [](std::vector<uint8_t> body, size_t size) {
        body.resize(size);
        return body;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
        bool stampsEngine;
    };
    // Each row spoils a frame in one way. The two cut recorded frames differ in what survives: 12
    // bytes are too few for the engine to be told anything, whereas 100 bytes still earn an empty
    // stamp.
    const Case cases[] = {
        {"head only", cut(KeyBody(1), 12), false},
        {"length 0", withLength(KeyBody(), 0), false},
        {"length above 2 MB", withLength(KeyBody(), media::FRAME_MAX_LENGTH + 1), false},
        {"truncated", cut(KeyBody(), 100), false},
        {"truncated recorded", cut(KeyBody(1), 100), true},
        {"unknown live codec", Body(3, 0, Clip().units[0]), false},
        {"unshowable size", Body(media::CODEC_H264, 0, Clip().units[0], 4096, 2160), false},
        {"camera in no tile", Body(media::CODEC_H264, 0, Clip().units[0], 704, 480, 200), false},
        {"stamp only", cut(KeyBody(), 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = playback.Calls().size();
        Deliver(c.body);
        const auto calls = playback.Calls();
        // The call list grows across rows, so its last entry counts only if this delivery added
        // something; otherwise an earlier row's stamp would be mistaken for a new one.
        const bool stamped = calls.size() > before && calls.back() == "OnEmptyFrameStamp 0 0 0 0 0 1";
        EXPECT_EQ(stamped, c.stampsEngine);
    }
    // Checked once after the loop, as nothing in it clears the pool: a picture let through by any
    // row would still be here.
    EXPECT_FALSE(Stored(kTile));
    EXPECT_EQ(painter.TotalPaints(), 0);
}

TEST_F(Intake, RecordedFramesTellTheEngineAndClearThePlaybackWait) {
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
        int tile;
        std::string engineCall;
        bool decoded;
    };
    // Asked of the tile map instead of written as a fixed number, since it ends the expected call
    // for the frame that reaches its tile.
    const std::string active = std::to_string(store->GetTileMap().IsTileActive(kTile, 0, 0));
    const Case cases[] = {
        {"codec 9", Body(media::CODEC_PCM, 1, {1, 2, 3, 4}), kTile, "OnEmptyFrameStamp 0 0 0 0 0 1", false},
        {"unshowable size", Body(media::CODEC_H264, 1, Clip().units[0], 4096, 2160), kTile,
         "OnFrameStamp 2 0 0 0 0 1 1", false},
        {"no tile", KeyBody(1), -1, "OnFrameStamp 2 40000 17 0 1 1 0", false},
        {"into its tile", KeyBody(1), kTile, "OnFrameStamp 2 40000 17 0 1 1 " + active, true},
    };
    flags.m_nScreenMode = SCREEN_PLAYBACK;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For recorded frames the tile comes from the playback port, not from the camera's place
        // in the tile map; -1 stands for no tile, and the engine still gets the stamp.
        playback.SetTile(c.tile);
        const size_t before = playback.Calls().size();
        Deliver(c.body);
        const auto calls = playback.Calls();
        // Makes sure this delivery caused a call, so that the last entry read below isn't the
        // previous row's.
        ASSERT_GT(calls.size(), before);
        EXPECT_EQ(calls.back(), c.engineCall);
        EXPECT_FALSE(tk->IsPlaybackWaiting());
    }
    ASSERT_TRUE(painter.WaitForPaints(kTile, 1, kWaitMs));
    EXPECT_EQ(painter.Record(kTile).recorded, 1);
}

TEST_F(Intake, RecordedFramesGoToThePlayoutUnderAudioSync) {
    flags.m_nScreenMode = SCREEN_PLAYBACK;
    playback.SetTile(kTile);
    playback.SetAudioSyncState(1);
    playback.SetPendingRequests(2);
    Deliver(KeyBody(1));
    // Stopped play-out, not yet backlogged: the engine asks for more.
    EXPECT_EQ(playback.Calls(), (std::vector<std::string>{"PushVideo 0 6 1 704 480 1 0", "SendPlayRequest 1",
                                                          "DecreasePendingRequests"}));
    playback.SetBacklogged(1);
    Deliver(KeyBody(1));
    EXPECT_TRUE(playback.Called("StartPlayout"));
    playback.SetPlayoutState(4);
    Deliver(KeyBody(1));
    EXPECT_EQ(playback.Calls().back(), "DecreasePendingRequests");
    // Each frame so far has taken one request off: 2, then 1, 0 and -1. Going below zero is what
    // makes the next frame skip the play-out.
    EXPECT_EQ(playback.GetPendingRequests(), -1);
    // A negative pending count decodes at once.
    Deliver(KeyBody(1));
    EXPECT_EQ(playback.Calls().back(),
              "OnFrameStamp 2 40000 17 0 1 1 " + std::to_string(store->GetTileMap().IsTileActive(kTile, 0, 0)));
    // Nothing looked at the pool before the last delivery, so together with the stamp above this
    // shows that the frame was decoded directly.
    EXPECT_TRUE(Stored(kTile));
}

TEST_F(Intake, LiveH264GoesToThePlayoutWhileTheAudioLinkListensInSync) {
    link.listening = true;
    Deliver(KeyBody());
    // The tile's picture is not decoded on arrival here: the frame is queued, with 0 as its third
    // number because it is live.
    EXPECT_TRUE(playback.Called("PushVideo 0 6 0 704 480 1 0"));
    EXPECT_FALSE(Stored(kTile)) << "the play-out decodes it when due";
    link.backlogged = true;
    Deliver(KeyBody());
    EXPECT_TRUE(playback.Called("StartPlayout"));
    EXPECT_FALSE(playback.Called("DecreasePendingRequests")) << "live frames answer no request";

    // Codec 4 is decoded as usual.
    std::vector<uint8_t> wrapped(8 + Clip().units[0].size());
    // The size, including the 8 wrapper bytes, sits above two low bits left at zero. A 1000-byte
    // unit gives 1008, stored as 4032. Bytes 4 to 7 stay zero and the unit starts at byte 8.
    const uint32_t word = uint32_t(wrapped.size()) << 2;  // a key frame's wrapper
    win::StoreLE32(wrapped.data(), word);
    std::copy(Clip().units[0].begin(), Clip().units[0].end(), wrapped.begin() + 8);
    const size_t queued = playback.Calls().size();
    Deliver(Body(media::CODEC_4, 0, wrapped));
    EXPECT_EQ(playback.Calls().size(), queued);
    // The H.264 frames before were only queued, so this paint comes from the codec 4 frame.
    ASSERT_TRUE(painter.WaitForPaints(kTile, 1, kWaitMs));
}

TEST_F(Intake, HiddenVideoIsOnlyCountedAndTheRateShowsOnceASecond) {
    win::CManualClock clock;
    win::CScopedClock scoped(&clock);
    flags.m_bHideVideo = 1;
    // The manual clock stands still, so these five frames fall in the same instant and no rate is
    // due yet.
    for (int i = 0; i < 5; ++i) Deliver(KeyBody());
    EXPECT_FALSE(Stored(kTile));
    EXPECT_FALSE(view.Called("DrawFrameText"));
    clock.Advance(1000);
    Deliver(KeyBody());
    // The sixth frame brings the text out but isn't part of it: the 5 is the number that came
    // before the second was up.
    EXPECT_TRUE(view.Called("DrawFrameText 110 500 received:   5 fps"));
}

TEST_F(Intake, StopAllLiveDropsEveryFrame) {
    flags.m_bStopAllLive = 1;
    Deliver(KeyBody());
    // Despite the flag's name a recorded frame is dropped as well, and the engine isn't even given
    // a stamp for it.
    Deliver(KeyBody(1));
    EXPECT_FALSE(Stored(kTile));
    EXPECT_TRUE(playback.Calls().empty());
}

TEST_F(Intake, AudioBlocksWithoutStampTakeTheEnginesOrTheQueuesStamp) {
    CAudioPlayer player;
    // The fixture's intake has no audio player, so this test replaces it with one that does.
    intake = std::make_unique<CMediaIntake>(MediaIntakeParts{video.get(), &playback, &link, &player, &windows});
    // In mu-law the byte 0xFF is silence. The 800 bytes reappear as the size in the expected
    // PushAudio call.
    const std::vector<uint8_t> pcmu(800, 0xFF);
    auto zeroStamp = [&] {
        std::vector<uint8_t> body = Body(media::CODEC_PCMU, 0, pcmu, 8, 8000, kCamera, true);
        // Body always writes a stamp, so it is blanked afterwards, just behind the head, to make
        // the intake look for one elsewhere.
        std::memset(body.data() + media::FRAME_HEAD_SIZE, 0, media::FRAME_STAMP_SIZE);
        return body;
    };
    // Two sources with different values, so the stamp that comes out tells which was used: 11, 22
    // when the block is played at once, 33, 44 when it is queued behind video.
    playback.SetCurrentStamp({11, 22});
    playback.SetVideoBackStamp({33, 44});
    Deliver(zeroStamp(), TK_AUDIO_BLOCK);
    EXPECT_FALSE(playback.Called("PushAudio")) << "played at once";
    tagZephranStamp playing{};
    ASSERT_TRUE(player.GetInterval(&playing));
    EXPECT_EQ(playing.dwWord0, 11u);
    EXPECT_EQ(playing.dwWord1, 22u);

    playback.SetAudioSyncState(1);
    Deliver(zeroStamp(), TK_AUDIO_BLOCK);
    EXPECT_TRUE(playback.Called("PushAudio 0 13 800 1"));
    EXPECT_EQ(playback.LastAudioStamp().word0, 33u);
    EXPECT_EQ(playback.LastAudioStamp().word1, 44u);

    // Audio sync is still on from the step before, so a block that got through would add a
    // PushAudio call; the unchanged count shows that it went nowhere.
    flags.m_bSoundOutput = 0;
    const size_t before = playback.Calls().size();
    Deliver(zeroStamp(), TK_AUDIO_BLOCK);
    EXPECT_EQ(playback.Calls().size(), before) << "dropped";
}

}  // namespace
}  // namespace orvik
