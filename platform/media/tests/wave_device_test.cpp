#include "platform/media/wave_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

struct ManualClock {
    int64_t now = 1000000;
    media::MicrosClock fn() {
        return [this] { return now; };
    }
};

TEST(NullWaveOut, ClockAdvancesOverQueuedSamplesOnly) {
    ManualClock clock;
    auto out = media::CreateNullWaveOut(clock.fn());
    ASSERT_TRUE(out->Open({8000, 16, 1}));
    const std::vector<uint8_t> block(1600);  // 100 ms
    ASSERT_TRUE(out->Write(block.data(), uint32_t(block.size())));
    ASSERT_TRUE(out->Write(block.data(), uint32_t(block.size())));
    EXPECT_EQ(out->Position(), 0u);
    EXPECT_EQ(out->QueuedBytes(), 3200u);

    struct Step {
        int64_t advanceUs;
        uint64_t position;
    };
    // 50 ms, 150 ms, then past the end: the clock stops at what was queued.
    for (const Step s : {Step{50000, 800}, Step{100000, 2400}, Step{500000, 3200}}) {
        clock.now += s.advanceUs;
        EXPECT_EQ(out->Position(), s.position);
        EXPECT_EQ(out->QueuedBytes(), 3200u - s.position);
    }
    // Samples queued after running dry start playing when they arrive.
    ASSERT_TRUE(out->Write(block.data(), uint32_t(block.size())));
    EXPECT_EQ(out->Position(), 3200u);
    clock.now += 25000;
    EXPECT_EQ(out->Position(), 3600u);

    out->Pause();
    clock.now += 50000;
    EXPECT_EQ(out->Position(), 3600u);
    out->Restart();
    clock.now += 25000;
    EXPECT_EQ(out->Position(), 4000u);

    out->Reset();
    EXPECT_EQ(out->Position(), 0u);
    EXPECT_EQ(out->QueuedBytes(), 0u);
    EXPECT_EQ(out->Format().sampleRate, 8000u);
}

TEST(NullWaveOut, BadFormatsAndWritesAreRefused) {
    auto out = media::CreateNullWaveOut();
    const uint8_t bytes[4] = {};
    EXPECT_FALSE(out->Write(bytes, 4));  // not open
    for (media::AudioFormat f : {media::AudioFormat{0, 16, 1}, media::AudioFormat{8000, 12, 1},
                                 media::AudioFormat{8000, 16, 0}, media::AudioFormat{500000, 16, 1}})
        EXPECT_FALSE(out->Open(f));
    ASSERT_TRUE(out->Open({16000, 16, 1}));
    EXPECT_FALSE(out->Write(bytes, 3));  // half a sample
    EXPECT_FALSE(out->Write(nullptr, 2));
    EXPECT_TRUE(out->Write(bytes, 4));
    EXPECT_EQ(out->Format().sampleRate, 16000u);
}

TEST(WaveDevices, NullSettingGivesNullDevicesAndCaptureDeliversBuffers) {
    ::setenv("ZR_AUDIO_DEVICE", "null", 1);
    auto out = media::CreateWaveOut();
    ASSERT_TRUE(out->Open({8000, 8, 1}));
    EXPECT_TRUE(out->IsOpen());

    auto in = media::CreateWaveIn();
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::vector<uint8_t>> got;
    ASSERT_TRUE(in->Open({8000, 8, 1}, 160, [&](const uint8_t* d, uint32_t n) {
        std::lock_guard lock(m);
        got.emplace_back(d, d + n);
        cv.notify_all();
    }));
    ASSERT_TRUE(in->Start());
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return got.size() >= 3; }));
    }
    in->Stop();
    EXPECT_FALSE(in->IsRecording());
    std::lock_guard lock(m);
    for (const auto& b : got) EXPECT_EQ(b, std::vector<uint8_t>(160, 0x80));
    EXPECT_FALSE(in->Open({8000, 16, 1}, 161, [](const uint8_t*, uint32_t) {}));
}

}  // namespace
