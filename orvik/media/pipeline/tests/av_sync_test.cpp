// The play-out with the program's audio output on the null device, all on
// one manual clock: pictures follow the sound that is actually played.
#include <algorithm>
#include <cstring>
#include <future>
#include <memory>

#include <gtest/gtest.h>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/media/audio_player.h"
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
    win::BOOL DecodeFrame(int work, const tagFrameHeader& head, const tagFrameInfo& info, const uint8_t** payload,
                          int channel, uint32_t flag) override {
        tagFrameStamp clock{};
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

TEST(AvSync, PaintedStampsFollowTheNullDevicesClock) {
    win::CManualClock clock(5000);
    win::CScopedClock installed(&clock);
    auto store = nettest::MakeStore({{"127.0.0.1", "1"}});
    store->SetUserLevel(0, 3);
    store->GetTileMap().AssignCameraToTile(0, 0, 0);
    store->SetPlaybackAudio(0, 0, 0);
    CFrameFlags flags;
    flags.m_nScreenMode = SCREEN_PLAYBACK;

    CAudioPlayer player(false, media::CreateNullWaveOut([] { return int64_t(win::ClockGetTickCount()) * 1000; }));
    CPlayoutAudioOutput output(player);
    ClockedPainter painter(output);
    clienthost::CRecordingPlayoutRequests requests(&flags);
    CAVPlayout playout(PlayoutPorts{store.get(), &flags, &output, &painter, &requests});
    playout.Begin(PLAYOUT_RECORDER, STAMP_KIND_CLOCK, FALSE, 1);

    // Three seconds of G.711 in 20 ms blocks and pictures 33 ms apart.
    static const uint8_t block[160] = {};
    const int64_t start = 100000;
    for (int i = 0; i < 150; ++i) {
        const tagFrameHeader head{1, 0, 0, CODEC_PCMU, 1, 24 + 160};
        playout.PushAudio(0, head, tagFrameInfo{}, ClockStamp(start + i * 20), sizeof block, block, TRUE);
    }
    const int pictures = 80;
    for (int i = 0; i < pictures; ++i) {
        pipelinetest::TestFrame f(ClockStamp(start + i * 33), static_cast<uint32_t>(start + i * 33));
        playout.GetQueue().PushVideo(f.frame);
    }
    playout.Play();
    EXPECT_TRUE(clock.AdvanceUntil([&] { return painter.PaintedCount() >= pictures; }, 6000, 1, 60000))
        << painter.PaintedCount();
    // Stop waits on the clock: the test moves it meanwhile.
    auto stopped = std::async(std::launch::async, [&] { playout.Stop(); });
    clock.AdvanceUntil([&] { return stopped.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60000,
                       10, 60000);
    stopped.get();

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
    EXPECT_GT(playout.GetRateCount(2), 0u);
}

}  // namespace
