// The play-out with the program's audio output on the null device, all on
// one manual clock: pictures follow the sound that is actually played.
#include <algorithm>
#include <cstring>
#include <future>
#include <memory>

#include <gtest/gtest.h>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "common/media/audio_player.h"
#include "orvik/media/pipeline/av_playout.h"
#include "orvik/media/pipeline/playout_audio_output.h"
#include "orvik/media/pipeline/tests/playout_fixture.h"
#include "platform/media/wave_device.h"
#include "platform/win/clock.h"
#include "testing/client_host/playout_doubles.h"

using namespace orvik;
using pipelinetest::ClockStamp;

namespace {

// Notes the audio clock at each painted picture.
class ClockedPainter : public clienthost::CRecordingPlayoutVideo {
public:
    explicit ClockedPainter(IPlayoutAudio& audio) : m_audio(audio) {}
    win::BOOL DecodeFrame(int work, const media::tagFrameHeader& head, const media::tagFrameInfo& info,
                          const uint8_t** payload, int channel, uint32_t flag) override {
        media::tagFrameStamp clock{};
        const bool running = m_audio.GetAudioClock(&clock);
        {
            std::lock_guard<std::mutex> g(m_mutex);
            m_clocks.push_back(running ? int64_t(clock.word1) * 1000 + clock.word0 / 1000 : -1);
        }
        return CRecordingPlayoutVideo::DecodeFrame(work, head, info, payload, channel, flag);
    }
    std::vector<int64_t> Clocks() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_clocks;
    }

private:
    IPlayoutAudio& m_audio;
    std::mutex m_mutex;
    std::vector<int64_t> m_clocks;
};

// One site whose camera 0 is in tile 0, with playback audio on, played
// through the program's audio output into the null device.
class AvSync : public testing::Test {
protected:
    static constexpr int64_t kStart = 100000;

    AvSync() : store(nettest::MakeStore({{"127.0.0.1", "1"}})) {
        store->SetUserLevel(0, 3);
        store->GetTileMap().AssignCameraToTile(0, 0, 0);
        store->SetPlaybackAudio(0, 0, 0);
        flags.m_nScreenMode = SCREEN_PLAYBACK;
        playout.Begin(PLAYOUT_RECORDER, media::STAMP_KIND_CLOCK, FALSE, 1);
    }

    // `count` G.711 blocks of 20 ms from kStart.
    void PushSound(int count) {
        static const uint8_t block[160] = {};
        for (int i = 0; i < count; ++i) {
            const media::tagFrameHeader head{1, 0, 0, media::CODEC_PCMU, 1, 24 + 160};
            playout.PushAudio(0, head, media::tagFrameInfo{}, ClockStamp(kStart + i * 20), sizeof block, block, TRUE);
        }
    }
    // `count` pictures 33 ms apart from kStart.
    void PushPictures(int count) {
        for (int i = 0; i < count; ++i) {
            pipelinetest::TestFrame f(ClockStamp(kStart + i * 33), static_cast<uint32_t>(kStart + i * 33));
            playout.GetQueue().PushVideo(f.frame);
        }
    }
    bool PlayUntilPainted(int pictures, win::DWORD clockMs) {
        return clock.AdvanceUntil([&] { return painter.PaintedCount() >= pictures; }, clockMs, 1, 60000);
    }
    // Runs a command that waits on the clock, moving the clock meanwhile.
    void RunOnClock(void (CAVPlayout::*command)()) {
        auto done = std::async(std::launch::async, [&] { (playout.*command)(); });
        clock.AdvanceUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000,
                           10, 60000);
        done.get();
    }

    win::CManualClock clock{5000};
    win::CScopedClock installed{&clock};
    std::unique_ptr<CSiteInfo> store;
    CFrameFlags flags;
    CAudioPlayer player{false, media::CreateNullWaveOut([] { return int64_t(win::ClockGetTickCount()) * 1000; })};
    CPlayoutAudioOutput output{player};
    ClockedPainter painter{output};
    clienthost::CRecordingPlayoutRequests requests{&flags};
    CAVPlayout playout{PlayoutPorts{store.get(), &flags, &output, &painter, &requests}};
};

TEST_F(AvSync, PaintedStampsFollowTheNullDevicesClock) {
    // Three seconds of sound and pictures.
    PushSound(150);
    const int pictures = 80;
    PushPictures(pictures);
    playout.Play();
    EXPECT_TRUE(PlayUntilPainted(pictures, 6000)) << painter.PaintedCount();
    // Read before the stop: once both queues run dry a tick clears the counts.
    const uint32_t followingTicks = playout.GetRateCount(2);
    RunOnClock(&CAVPlayout::Stop);

    const auto painted = painter.Painted();
    const auto clocks = painter.Clocks();
    ASSERT_EQ(painted.size(), static_cast<size_t>(pictures));
    for (size_t i = 1; i < painted.size(); ++i) EXPECT_LT(painted[i - 1].tag, painted[i].tag);
    // Once the sound plays, no picture is shown more than 100 ms before its
    // sound, nor falls more than 100 ms behind it.
    int followed = 0;
    for (size_t i = 0; i < painted.size(); ++i) {
        if (clocks[i] < 0) continue;
        const int64_t lead = int64_t(painted[i].tag) - clocks[i];
        EXPECT_LE(lead, 100) << i;
        EXPECT_GE(lead, -100) << i;
        ++followed;
    }
    EXPECT_GT(followed, pictures / 2);
    EXPECT_GT(followingTicks, 0u);
}

// All the sound was handed to the output before the pause, so no audio is
// queued when play resumes: the resume itself must restart the output, or
// the pictures wait for a clock that no longer moves.
TEST_F(AvSync, ResumeRestartsTheOutputWhenNoSoundIsQueued) {
    PushSound(50);  // one second, all fed by the first tick
    PushPictures(60);
    playout.Play();
    ASSERT_TRUE(PlayUntilPainted(10, 2000));
    ASSERT_EQ(playout.GetQueue().GetAudioCount(), 0);
    RunOnClock(&CAVPlayout::Pause);
    ASSERT_TRUE(output.IsOutputActive());  // paused with sound still to play

    playout.Play();
    EXPECT_TRUE(PlayUntilPainted(40, 4000)) << painter.PaintedCount();
    RunOnClock(&CAVPlayout::Stop);
}

}  // namespace
