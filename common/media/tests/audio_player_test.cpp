/*
 * Drives CAudioPlayer with a fake sound device and checks return codes, device format, bytes
 * written and the number of opens. A fixture holds the clock, the player and a raw pointer to the
 * device the player owns; sound plays out only as a test moves the clock. Input is pseudo-random
 * but repeatable, and expected samples come from calling the codec routines directly or from sizes
 * worked out by hand. Since the device clears its bytes on each successful open, byte counts also
 * depend on whether it was reopened.
 */
#include "common/media/audio_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/audio_codecs/g711.h"
#include "common/audio_codecs/g72x.h"
#include "imports/oki_adpcm/oki_adpcm.h"
#include "testing/media/test_media.h"
#include "testing/support/temp_folder.h"

using namespace media;

namespace {

// A device that keeps what it is given, counts its opens and plays on the
// test's clock.
class RecordingWaveOut final : public media::WaveOut {
public:
    explicit RecordingWaveOut(const int64_t* now) : now_(now) {}
    bool Open(const media::AudioFormat& f) override {
        // Counted before the refusal, so failed tries show up in the tests too.
        ++opens;
        if (refuse) return false;
        format = f;
        open = true;
        Reset();
        return true;
    }
    void Close() override { open = false; }
    bool IsOpen() const override { return open; }
    media::AudioFormat Format() const override { return format; }
    bool Write(const uint8_t* data, uint32_t size) override {
        // Needs whole sample frames: a write that ends inside one is refused.
        if (!open || size % format.BlockAlign()) return false;
        // When the queue has run dry, start is moved so that playing resumes now and idle time
        // does not count. With 1,600 bytes of 8 kHz 16-bit mono played and the clock at 250,000,
        // start becomes 150,000 and the position is still 1,600.
        if (Position() >= written) start = *now_ - int64_t(written / format.BlockAlign()) * 1000000 / format.sampleRate;
        bytes.insert(bytes.end(), data, data + size);
        written += size;
        return true;
    }
    void Reset() override {
        bytes.clear();
        written = 0;
        start = *now_;
    }
    void Pause() override {}
    void Restart() override {}
    uint64_t QueuedBytes() const override { return written - Position(); }
    uint64_t Position() const override {
        const int64_t frames = std::max<int64_t>(0, *now_ - start) * format.sampleRate / 1000000;
        // Capped at what was written, so QueuedBytes cannot go below zero and wrap.
        return std::min<uint64_t>(written, uint64_t(frames) * format.BlockAlign());
    }

    media::AudioFormat format;
    bool open = false;
    bool refuse = false;  // a machine without a sound device
    int opens = 0;
    std::vector<uint8_t> bytes;
    uint64_t written = 0;
    int64_t start = 0;

private:
    const int64_t* now_;
};

// now is declared before player and so outlives it and the device, which keeps its address. Moving
// a fixture would break that link.
struct Fixture {
    explicit Fixture(bool linuxDat = false, bool refuse = false) {
        auto dev = std::make_unique<RecordingWaveOut>(&now);
        device = dev.get();
        // Set before the player exists, because its constructor may already open the device.
        device->refuse = refuse;
        player = std::make_unique<CAudioPlayer>(linuxDat, std::move(dev));
    }
    int64_t now = 0;
    RecordingWaveOut* device = nullptr;
    std::unique_ptr<CAudioPlayer> player;
};

std::vector<uint8_t> Bytes(size_t n, uint32_t seed = 7) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        // Unsigned overflow wraps, so a seed gives the same bytes on every machine; bits 16 to 23
        // are used because the low bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        b = uint8_t(seed >> 16);
    }
    return v;
}

std::vector<uint8_t> ImaBlocks(int blockSize, int blocks) {
    auto v = Bytes(size_t(blockSize * blocks));
    for (int b = 0; b < blocks; ++b) {
        // Byte 2 of an IMA block header is the step index, valid from 0 to 88; byte 3 is reserved
        // and 0. The rest may be random.
        v[size_t(b * blockSize + 2)] %= 89;
        v[size_t(b * blockSize + 3)] = 0;
    }
    return v;
}

// Every codec plays into the device at its format, and the play-out clock
// takes exactly the block's duration to play it.
TEST(AudioPlayer, EachCodecPlaysForItsDuration) {
    struct Case {
        const char* name;
        int codec;
        std::vector<uint8_t> data;
        uint32_t word1, word2;
        uint32_t rate, bits, samples;
    };
    // Samples follow from the packing: an IMA block of 16 bytes holds 1 + 12 * 2 = 25, so 40
    // blocks give 1,000, and one of 204 holds 401. G.726 at 3 bits gets 800 codes from 300 bytes;
    // 8-bit PCM loses one byte per 625, leaving 1,248.
    const std::vector<Case> cases{
        {"OKI", CODEC_2, Bytes(800), 0, 0, 8000, 16, 800},
        {"IMA 16", CODEC_4, ImaBlocks(16, 40), 0, 0, 8000, 16, 1000},
        {"G.721", CODEC_5, Bytes(400), 0, 0, 8000, 16, 800},
        {"ADPCM", CODEC_ADPCM, Bytes(400), 0, 0, 8000, 16, 800},
        {"PCM 8k 16", CODEC_PCM, Bytes(1600), 16, 8000, 8000, 16, 800},
        {"PCM 16k 16", CODEC_PCM, Bytes(3200), 16, 16000, 16000, 16, 1600},
        {"PCM 16k 8", CODEC_PCM, Bytes(1250), 8, 16000, 16000, 8, 1248},
        {"G.726 32k", CODEC_G726, Bytes(400), 4, 0, 8000, 16, 800},
        {"G.726 24k", CODEC_G726, Bytes(300), 3, 0, 8000, 16, 800},
        {"mu-law", CODEC_PCMU, Bytes(800), 0, 0, 8000, 16, 800},
        {"A-law", CODEC_PCMA, Bytes(800), 0, 0, 8000, 16, 800},
        {"IMA 204", CODEC_I_ADPCM, ImaBlocks(204, 2), 16, 11025, 11025, 16, 802},
    };
    for (const auto& c : cases) {
        Fixture f;
        const tagFrameInfo info{{0, c.word1, c.word2, 0}};
        const tagFrameStamp stamp{42, 1};
        ASSERT_EQ(f.player->PlayAudio(int(c.data.size()), c.data.data(), c.codec, &stamp, &info), 1) << c.name;
        EXPECT_EQ(f.device->format.sampleRate, c.rate) << c.name;
        EXPECT_EQ(f.device->format.bitsPerSample, c.bits) << c.name;
        const uint64_t bytes = uint64_t(c.samples) * (c.bits / 8);
        EXPECT_EQ(f.device->QueuedBytes(), bytes) << c.name;
        const int64_t duration = int64_t(c.samples) * 1000000 / c.rate;
        // One sample and a microsecond short of the end, something must still be queued: for 800
        // samples at 8 kHz the clock reads 99,874, which is 798 frames.
        f.now = duration - 1000000 / c.rate - 1;
        EXPECT_GT(f.device->QueuedBytes(), 0u) << c.name;
        // duration is rounded down, so the extra microsecond is needed: 802 samples at 11,025 Hz
        // give 72,743, where only 801 have played.
        f.now = duration + 1;
        EXPECT_EQ(f.device->QueuedBytes(), 0u) << c.name;
        // The stamp passed with the block comes back even after its last sample.
        tagZephranStamp playing{};
        ASSERT_TRUE(f.player->GetInterval(&playing));
        EXPECT_EQ(playing.dwWord0, 42u);
        EXPECT_EQ(playing.dwWord1, 1u);
    }
}

// The decoded sound is the codec routine's, with the OKI words turned
// round and the 8-bit chunks joined.
TEST(AudioPlayer, BlocksDecodeAsTheirCodecs) {
    Fixture f;
    const auto data = Bytes(800);
    ASSERT_EQ(f.player->PlayAudio(800, data.data(), CODEC_PCMA, nullptr, nullptr), 1);
    std::vector<int16_t> alaw(800);
    G711Decode(0, alaw.data(), data.data(), 800);
    EXPECT_EQ(f.device->bytes.size(), 1600u);
    EXPECT_EQ(std::memcmp(f.device->bytes.data(), alaw.data(), 1600), 0);

    Fixture oki;
    std::vector<uint8_t> swapped(data);
    // The player turns each 4-byte word round before decoding; the reference input is prepared the
    // same way.
    for (size_t i = 0; i + 4 <= swapped.size(); i += 4)
        std::reverse(swapped.begin() + long(i), swapped.begin() + long(i) + 4);
    std::vector<int16_t> expected(800);
    // The decoder takes no state argument, so its state carries over between calls. It is reset
    // before the reference run and again before the player's, or the two could start differently.
    OkiAdpcmDecode(kOkiCommandReset, 0, 0, nullptr, 0, nullptr);
    ASSERT_EQ(OkiAdpcmDecode(kOkiCommandDecode, kOkiMonoChannel, kOkiCodePerByte, swapped.data(), 800, expected.data()),
              800);
    OkiAdpcmDecode(kOkiCommandReset, 0, 0, nullptr, 0, nullptr);
    ASSERT_EQ(oki.player->PlayAudio(800, data.data(), CODEC_2, nullptr, nullptr), 1);
    ASSERT_EQ(oki.device->bytes.size(), 1600u);
    EXPECT_EQ(std::memcmp(oki.device->bytes.data(), expected.data(), 1600), 0);

    Fixture pcm;
    const tagFrameInfo info8{{0, 8, 16000, 0}};
    const auto pcmData = Bytes(1250);
    ASSERT_EQ(pcm.player->PlayAudio(1250, pcmData.data(), CODEC_PCM, nullptr, &info8), 1);
    // Bytes 624 and 1,249 end the two blocks and are missing from the expected sound.
    std::vector<uint8_t> joined(pcmData.begin(), pcmData.begin() + 624);
    joined.insert(joined.end(), pcmData.begin() + 625, pcmData.begin() + 1249);
    EXPECT_EQ(pcm.device->bytes, joined);
}

TEST(AudioPlayer, JoinPcmBlocksLeavesOutTheLastByteOfEveryChunk) {
    struct Case {
        std::vector<int> lengths;
        std::vector<int> results;
    };
    // In {600, 50, 1300} the second call completes a block after 25 bytes and returns 49; it
    // leaves 25 in the next, so the third completes two and returns 1,298. A call of length 0 must
    // not move the place.
    for (const Case& c : {Case{{1250}, {1248}}, Case{{625}, {624}}, Case{{624, 1, 1}, {624, 0, 1}},
                          Case{{600, 50, 1300}, {600, 49, 1298}}, Case{{0, 10}, {0, 10}}}) {
        Fixture f(true);
        std::vector<uint8_t> stream;
        std::vector<uint8_t> out;
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            const auto in = Bytes(size_t(c.lengths[i]), uint32_t(i + 1));
            stream.insert(stream.end(), in.begin(), in.end());
            std::vector<uint8_t> part(in.size() + 1);
            const int n = f.player->JoinPcmBlocks(part.data(), in.data(), int(in.size()));
            EXPECT_EQ(n, c.results[i]);
            out.insert(out.end(), part.begin(), part.begin() + std::max(n, 0));
        }
        std::vector<uint8_t> expected;
        // Built from the whole stream, so the place must carry across calls to match.
        for (size_t i = 0; i < stream.size(); ++i)
            if (i % 625 != 624) expected.push_back(stream[i]);
        EXPECT_EQ(out, expected);
    }
}

TEST(AudioPlayer, FormatChangeReopensOnce) {
    Fixture f;
    EXPECT_EQ(f.device->opens, 1);  // 8,000 Hz, 16 bits at construction
    const auto data = Bytes(3200);
    const tagFrameInfo info16k{{0, 16, 16000, 0}};
    // mu-law decodes to 8,000 Hz, 16 bits, which is what is already open.
    ASSERT_EQ(f.player->PlayAudio(800, data.data(), CODEC_PCMU, nullptr, nullptr), 1);
    EXPECT_EQ(f.device->opens, 1);
    ASSERT_EQ(f.player->PlayAudio(3200, data.data(), CODEC_PCM, nullptr, &info16k), 1);
    EXPECT_EQ(f.device->opens, 2);
    EXPECT_EQ(f.device->format.sampleRate, 16000u);
    ASSERT_EQ(f.player->PlayAudio(3200, data.data(), CODEC_PCM, nullptr, &info16k), 1);
    EXPECT_EQ(f.device->opens, 2);
    // The reopening cleared the mu-law sound, leaving 2 * 3,200 bytes.
    EXPECT_EQ(f.device->bytes.size(), 6400u);  // both 16 kHz blocks copied unchanged
}

TEST(AudioPlayer, LinuxDatLeavesTheOutputClosedUntilTheFirstBlock) {
    Fixture f(true);
    EXPECT_FALSE(f.player->IsOutputOpen());
    f.player->ResetOutput(8000, 16, 0);
    EXPECT_FALSE(f.player->IsOutputOpen());
    const auto data = Bytes(800);
    ASSERT_EQ(f.player->PlayAudio(800, data.data(), CODEC_PCMA, nullptr, nullptr), 1);
    EXPECT_TRUE(f.player->IsOutputOpen());
    // Still the first open: the unforced reset above did not try one.
    EXPECT_EQ(f.device->opens, 1);
    f.player->ResetOutput(8000, 16, 1);  // forced: opens even with the flag
    EXPECT_EQ(f.device->opens, 2);

    Fixture plain;
    EXPECT_TRUE(plain.player->IsOutputOpen());
    plain.player->ResetOutput(8000, 16, 0);
    // Without the flag even an unforced reset reopens.
    EXPECT_EQ(plain.device->opens, 2);
    EXPECT_EQ(plain.player->m_dwQueuedBytes, 0u);
}

// A device that cannot be opened is asked once per format and reset, not
// for every block: each try resets the output and waits.
TEST(AudioPlayer, ARefusingDeviceIsNotAskedAgainForEachBlock) {
    for (bool linuxDat : {false, true}) {
        Fixture f(linuxDat, true);
        // With linux.dat the constructor leaves the device alone; otherwise it makes the first,
        // failing try.
        const int atStart = linuxDat ? 0 : 1;
        EXPECT_EQ(f.device->opens, atStart) << linuxDat;
        const auto data = Bytes(3200);
        const tagFrameInfo info16k{{0, 16, 16000, 0}};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(f.player->PlayAudio(800, data.data(), CODEC_PCMU, nullptr, nullptr), 0);
        EXPECT_EQ(f.device->opens, 1) << linuxDat;  // the first 8 kHz block of linux.dat tries
        // Another format is tried once.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(f.player->PlayAudio(3200, data.data(), CODEC_PCM, nullptr, &info16k), 0);
        EXPECT_EQ(f.device->opens, 2) << linuxDat;
        // A reset tries again; a device that works by then plays the next block.
        f.device->refuse = false;
        f.player->ResetOutput(8000, 16, 0);
        EXPECT_EQ(f.player->PlayAudio(800, data.data(), CODEC_PCMU, nullptr, nullptr), 1) << linuxDat;
        // Without the flag the reset makes the third try, with it the block does; the total is the
        // same.
        EXPECT_EQ(f.device->opens, 3) << linuxDat;
        EXPECT_EQ(f.device->bytes.size(), 1600u) << linuxDat;
    }
}

TEST(AudioPlayer, LinuxDatMarkerIsFoundInTheFolder) {
    const testutil::TempFolder dir("linuxdat");
    EXPECT_FALSE(CAudioPlayer::HasLinuxDat(dir.path()));
    // Mixed case must match too, and the lookup is given only the folder.
    testutil::WriteBytes(dir / "Linux.DAT", "x");
    EXPECT_TRUE(CAudioPlayer::HasLinuxDat(dir.path()));
}

TEST(AudioPlayer, G726StateFollowsTheBitRate) {
    Fixture f;
    const auto block = Bytes(100);
    const tagFrameInfo at32k{{0, 4, 0, 0}}, at16k{{0, 2, 0, 0}}, at64k{{0, 8, 0, 0}};
    ASSERT_EQ(f.player->PlayAudio(100, block.data(), CODEC_G726, nullptr, &at32k), 1);
    ASSERT_EQ(f.player->PlayAudio(100, block.data(), CODEC_G726, nullptr, &at32k), 1);
    EXPECT_EQ(f.player->G726Rate(), 32000);
    // The second block went on from the first one's state.
    G72X_STATE s{};
    G726Init(&s, 32000);
    std::vector<int16_t> first(200), second(200);
    G726Decode(&s, first.data(), block.data(), 100);
    G726Decode(&s, second.data(), block.data(), 100);
    ASSERT_EQ(f.device->bytes.size(), 800u);
    // 100 bytes hold 200 codes of 4 bits, so each block is 400 bytes of sound and the second
    // starts at 400. It is compared with a decode that carries the state over from the first.
    EXPECT_EQ(std::memcmp(f.device->bytes.data() + 400, second.data(), 400), 0);

    ASSERT_EQ(f.player->PlayAudio(100, block.data(), CODEC_G726, nullptr, &at16k), 1);
    EXPECT_EQ(f.player->G726Rate(), 16000);
    EXPECT_EQ(f.device->bytes.size(), 800u + 800u);  // 4 codes a byte
    // 64 kbit/s is refused by the set-up: decoded with the 16 kbit/s state.
    ASSERT_EQ(f.player->PlayAudio(100, block.data(), CODEC_G726, nullptr, &at64k), 1);
    EXPECT_EQ(f.device->bytes.size(), 1600u + 800u);
    // Any other codec forgets the rate.
    ASSERT_EQ(f.player->PlayAudio(100, block.data(), CODEC_PCMU, nullptr, nullptr), 1);
    EXPECT_EQ(f.player->G726Rate(), 0);
    // Without a state set up the block is dropped.
    Fixture fresh;
    EXPECT_EQ(fresh.player->PlayAudio(100, block.data(), CODEC_G726, nullptr, &at64k), 0);
}

TEST(AudioPlayer, BadBlocksAreRefusedOrCut) {
    Fixture f;
    const auto big = Bytes(60000);
    const tagFrameInfo pcm16{{0, 16, 8000, 0}}, pcm24{{0, 24, 8000, 0}}, fast{{0, 16, 1u << 31, 0}};
    const tagFrameInfo ima8{{0, 8, 8000, 0}}, g726Huge{{0, 0xFFFFFFFFu, 0, 0}};
    struct Case {
        const char* name;
        int length;
        int codec;
        const tagFrameInfo* info;
        int result;
        size_t bytes;  // that reach the device
    };
    // The cut is at 48,000 bytes of sound, or 24,000 16-bit samples, in each long case: for IMA 16
    // that is exactly 960 blocks of 25. An odd PCM length loses its last byte; 10 bytes of IMA
    // hold no whole block and give 0.
    for (const Case c :
         {Case{"unknown 11", 800, 11, nullptr, 0, 0}, Case{"AAC", 800, 15, nullptr, 0, 0},
          Case{"codec 99", 800, 99, nullptr, 0, 0}, Case{"negative codec", 800, -1, nullptr, 0, 0},
          Case{"empty", 0, CODEC_PCMA, nullptr, 0, 0}, Case{"negative", -5, CODEC_PCMA, nullptr, 0, 0},
          Case{"PCM without info", 800, CODEC_PCM, nullptr, 0, 0}, Case{"PCM 24 bits", 800, CODEC_PCM, &pcm24, 0, 0},
          Case{"PCM bad rate", 800, CODEC_PCM, &fast, 0, 0}, Case{"IMA 204 as 8 bits", 408, CODEC_I_ADPCM, &ima8, 0, 0},
          Case{"IMA part block", 10, CODEC_4, nullptr, 0, 0}, Case{"G.726 huge rate", 800, CODEC_G726, &g726Huge, 0, 0},
          Case{"odd PCM", 1251, CODEC_PCM, &pcm16, 1, 1250}, Case{"long A-law", 60000, CODEC_PCMA, nullptr, 1, 48000},
          Case{"long PCM", 60000, CODEC_PCM, &pcm16, 1, 48000}, Case{"long G.721", 60000, CODEC_5, nullptr, 1, 48000},
          Case{"long OKI", 60000, CODEC_2, nullptr, 1, 48000},
          Case{"long IMA 16", 60000, CODEC_4, nullptr, 1, 48000}}) {
        // The accepted cases all play at 8,000 Hz, 16 bits, so the device is not reopened and
        // bytes only grows; a clearing in between would spoil the difference.
        const size_t before = f.device->bytes.size();
        EXPECT_EQ(f.player->PlayAudio(c.length, big.data(), c.codec, nullptr, c.info), c.result) << c.name;
        EXPECT_EQ(f.device->bytes.size() - before, c.bytes) << c.name;
    }
    EXPECT_EQ(f.player->PlayAudio(800, nullptr, CODEC_PCMA, nullptr, nullptr), 0);
}

}  // namespace
