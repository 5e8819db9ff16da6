#include "imports/zephran/zephran.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Player {
    int64_t now = 0;
    CZephran z{media::CreateNullWaveOut([this] { return now; })};
};

TEST(Zephran, IntervalFollowsTheBufferPlayingNow) {
    Player p;
    ASSERT_EQ(p.z.WaveOutOpen(8000, 16), 1);
    std::vector<char> block(1600);  // 100 ms each
    tagZephranStamp s{};
    EXPECT_FALSE(p.z.GetInterval(&s));
    for (uint32_t i = 0; i < 3; ++i) {
        win::WAVEHDR h{block.data(), uint32_t(block.size()), 0, 0, 0, 0};
        ASSERT_EQ(p.z.WaveOutWrite(&h, tagZephranStamp{1000 + i, i}), 1);
        EXPECT_TRUE(h.dwFlags & win::WHDR_DONE);
    }
    EXPECT_EQ(p.z.m_dwQueuedBytes, 4800u);
    struct Step {
        int64_t at;
        uint32_t stamp;
        uint32_t queued;
    };
    for (const Step st : {Step{0, 1000, 4800}, Step{99999, 1000, 3202}, Step{100000, 1001, 3200},
                          Step{250000, 1002, 800}, Step{900000, 1002, 0}}) {
        p.now = st.at;
        ASSERT_TRUE(p.z.GetInterval(&s));
        EXPECT_EQ(s.dwWord0, st.stamp) << st.at;
        EXPECT_EQ(p.z.m_dwQueuedBytes, st.queued) << st.at;
    }
}

TEST(Zephran, PauseHoldsTheClockAndResetForgetsStamps) {
    Player p;
    ASSERT_EQ(p.z.WaveOutOpen(8000, 16), 1);
    std::vector<char> block(1600);
    win::WAVEHDR h{block.data(), 1600, 0, 0, 0, 0};
    p.z.WaveOutWrite(&h, tagZephranStamp{1, 0});
    p.z.WaveOutWrite(&h, tagZephranStamp{2, 0});
    p.now = 50000;
    p.z.waveOutPause();
    p.now = 500000;
    tagZephranStamp s{};
    ASSERT_TRUE(p.z.GetInterval(&s));
    EXPECT_EQ(s.dwWord0, 1u);
    p.z.waveOutRestart();
    p.now = 560000;
    ASSERT_TRUE(p.z.GetInterval(&s));
    EXPECT_EQ(s.dwWord0, 2u);

    p.z.waveOutReset();
    EXPECT_FALSE(p.z.GetInterval(&s));
    EXPECT_EQ(p.z.m_dwQueuedBytes, 0u);
    // Unstamped buffers play but give no interval.
    EXPECT_EQ(p.z.WaveOutWrite(&h), 1);
    EXPECT_FALSE(p.z.GetInterval(&s));
}

TEST(Zephran, FormatFollowsTheLastOpenAndBadCallsAreRefused) {
    Player p;
    EXPECT_EQ(p.z.GetWaveFormatInfoPtr()->nSamplesPerSec, 8000u);
    std::vector<char> block(3);
    win::WAVEHDR h{block.data(), 3, 0, 0, 0, 0};
    EXPECT_EQ(p.z.WaveOutWrite(&h), 0);  // not open
    ASSERT_EQ(p.z.WaveOutOpen(16000, 16), 1);
    EXPECT_EQ(p.z.GetWaveFormatInfoPtr()->nSamplesPerSec, 16000u);
    EXPECT_EQ(p.z.GetWaveFormatInfoPtr()->wBitsPerSample, 16);
    EXPECT_EQ(p.z.GetWaveFormatInfoPtr()->nBlockAlign, 2);
    EXPECT_EQ(p.z.WaveOutWrite(&h), 1);  // the odd byte is left out
    EXPECT_EQ(p.z.m_dwQueuedBytes, 2u);
    EXPECT_EQ(p.z.WaveOutWrite(nullptr), 0);
    win::WAVEHDR bad{nullptr, 10, 0, 0, 0, 0};
    EXPECT_EQ(p.z.WaveOutWrite(&bad), 0);
    EXPECT_EQ(p.z.WaveOutOpen(0, 16), 0);
    EXPECT_EQ(p.z.WaveOutOpen(8000, 12), 0);
    p.z.WaveOutStop();
    EXPECT_FALSE(p.z.IsOutputOpen());
    // The default device comes from the setting.
    ::setenv("ZR_AUDIO_DEVICE", "null", 1);
    CZephran fromSetting;
    EXPECT_EQ(fromSetting.WaveOutOpen(8000, 8), 1);
}

}  // namespace
