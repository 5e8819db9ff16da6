#include "tavelo/media/viewer_audio_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/audio_codecs/g711.h"
#include "common/audio_codecs/g72x.h"

namespace {

using tavelo::CodecIdFromName;
using tavelo::CViewerAudioPlayer;
using tavelo::tagViewerAudioInfo;

// The null device with a stopped clock: everything queued stays queued.
std::unique_ptr<CViewerAudioPlayer> MakePlayer() {
    return std::make_unique<CViewerAudioPlayer>(media::CreateNullWaveOut([] { return int64_t(0); }), nullptr);
}

tagViewerAudioInfo Info(uint32_t word1, uint32_t word2 = 0) { return {{0, word1, word2, 0}}; }

TEST(CodecIdFromName, NamesMatchInTheirFirstSevenCharacters) {
    struct Case {
        const char* name;
        int id;
    } cases[] = {{"H264", 6},      {"MPEG4", 7},  {"MJPEG", 8}, {"PCM", 9},  {"ADPCM", 10}, {"UNKNOWN", 11},
                 {"G726", 12},     {"PCMU", 13},  {"PCMA", 14}, {"AAC", 15}, {"MPA", 16},   {"I_ADPCM", 17},
                 {"I_ADPCMX", 17}, {"H264x", -1}, {"PCMX", -1}, {"", -1},    {"h264", -1}};
    for (const auto& c : cases) EXPECT_EQ(CodecIdFromName(c.name), c.id) << c.name;
    EXPECT_EQ(CodecIdFromName(nullptr), -1);
}

TEST(ViewerAudioPlayer, PcmBlocksLoseTheirLastByteAcrossRecords) {
    auto player = MakePlayer();
    const std::vector<uint8_t> record(1250, 0x80);
    const auto info = Info(8, 8000);
    ASSERT_NE(player->PlayExpAudio(1250, record.data(), 9, nullptr, &info, TRUE), 0);
    EXPECT_EQ(player->m_dwQueuedBytes, 1248u);
    // 10 bytes finish no block; the next 615 finish the third.
    player->PlayExpAudio(10, record.data(), 9, nullptr, &info, TRUE);
    player->PlayExpAudio(615, record.data(), 9, nullptr, &info, TRUE);
    EXPECT_EQ(player->m_dwQueuedBytes, 1248u + 10u + 614u);
}

TEST(ViewerAudioPlayer, AFormatChangeReopensTheOutputFirst) {
    auto player = MakePlayer();
    const std::vector<uint8_t> pcm(320, 0);
    const auto wide = Info(16, 16000);
    ASSERT_NE(player->PlayExpAudio(320, pcm.data(), 9, nullptr, &wide, FALSE), 0);
    EXPECT_EQ(player->GetWaveFormatInfoPtr()->nSamplesPerSec, 16000u);
    EXPECT_EQ(player->m_dwQueuedBytes, 320u);
    const std::vector<uint8_t> mulaw(100, 0xFF);
    ASSERT_NE(player->PlayExpAudio(100, mulaw.data(), 13, nullptr, nullptr, FALSE), 0);
    EXPECT_EQ(player->GetWaveFormatInfoPtr()->nSamplesPerSec, 8000u);
    EXPECT_EQ(player->m_dwQueuedBytes, 200u);  // the reopen dropped the 16 kHz block
}

TEST(ViewerAudioPlayer, AlternatingG726CodeSizesSetTheStateUpEachTime) {
    auto player = MakePlayer();
    std::vector<uint8_t> codes(100);
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = uint8_t(i * 37);
    const auto two = Info(2), four = Info(4);
    uint32_t expected = 0;
    for (int round = 0; round < 2; ++round) {
        ASSERT_NE(player->PlayExpAudio(100, codes.data(), 12, nullptr, &two, FALSE), 0);
        EXPECT_EQ(player->G726Rate(), 16000);
        expected += 100 * 4 * 2;  // four codes a byte, two bytes a sample
        ASSERT_NE(player->PlayExpAudio(100, codes.data(), 12, nullptr, &four, FALSE), 0);
        EXPECT_EQ(player->G726Rate(), 32000);
        expected += 100 * 2 * 2;
    }
    EXPECT_EQ(player->m_dwQueuedBytes, expected);
    const auto bad = Info(7);
    EXPECT_EQ(player->PlayExpAudio(100, codes.data(), 12, nullptr, &bad, FALSE), 0);
    EXPECT_EQ(player->PlayExpAudio(100, codes.data(), 9, nullptr, nullptr, FALSE), 0);  // PCM needs its format
    player->PlayExpAudio(100, codes.data(), 13, nullptr, nullptr, FALSE);
    EXPECT_EQ(player->G726Rate(), 0);
}

TEST(ViewerAudioPlayer, LargeRecordsAreDecodedInSlices) {
    auto player = MakePlayer();
    std::vector<uint8_t> alaw(40000);
    for (size_t i = 0; i < alaw.size(); ++i) alaw[i] = uint8_t(i);
    ASSERT_NE(player->PlayExpAudio(int(alaw.size()), alaw.data(), 14, nullptr, nullptr, FALSE), 0);
    EXPECT_EQ(player->m_dwQueuedBytes, 80000u);
    // IMA ADPCM in 16-byte blocks: 25 samples a block, whole blocks a slice.
    auto ima = MakePlayer();
    const std::vector<uint8_t> blocks(16 * 1000, 0);
    ASSERT_NE(ima->PlayExpAudio(int(blocks.size()), blocks.data(), 4, nullptr, nullptr, FALSE), 0);
    EXPECT_EQ(ima->m_dwQueuedBytes, 1000u * 25u * 2u);
}

TEST(ViewerAudioPlayer, TheAviPathPlaysItsCodecsOnly) {
    auto player = MakePlayer();
    const std::vector<uint8_t> data(64, 0x11);
    EXPECT_EQ(player->PlayAviAudio(64, data.data(), 13, nullptr, FALSE), 0);
    EXPECT_EQ(player->PlayAviAudio(64, data.data(), 12, nullptr, FALSE), 0);
    EXPECT_NE(player->PlayAviAudio(64, data.data(), 2, nullptr, FALSE), 0);  // OKI: a sample a code
    EXPECT_EQ(player->m_dwQueuedBytes, 128u);
    EXPECT_NE(player->PlayAviAudio(64, data.data(), 10, nullptr, FALSE), 0);
    EXPECT_EQ(player->m_dwQueuedBytes, 128u + 256u);
    EXPECT_EQ(player->PlayExpAudio(64, data.data(), 15, nullptr, nullptr, FALSE), 0);  // AAC is not played
}

TEST(ViewerAudioPlayer, StampsTellWhatIsPlaying) {
    int64_t now = 0;
    CViewerAudioPlayer player(media::CreateNullWaveOut([&now] { return now; }), nullptr);
    const std::vector<uint8_t> mulaw(800, 0xFF);  // 100 ms each
    const tagZephranStamp first{1, 0}, second{2, 0};
    player.PlayExpAudio(800, mulaw.data(), 13, &first, nullptr, FALSE);
    player.PlayExpAudio(800, mulaw.data(), 13, &second, nullptr, FALSE);
    tagZephranStamp playing{};
    ASSERT_TRUE(player.GetInterval(&playing));
    EXPECT_EQ(playing.dwWord0, 1u);
    EXPECT_EQ(player.GetQueuedBufferCount(), 2u);
    now = 150000;
    ASSERT_TRUE(player.GetInterval(&playing));
    EXPECT_EQ(playing.dwWord0, 2u);
    EXPECT_EQ(player.GetQueuedBufferCount(), 1u);
}

}  // namespace
