#include "testing/media/test_media.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using test_media::VideoCodec;

bool HasStartCode(const std::vector<uint8_t>& d, uint8_t mask, uint8_t value) {
    for (size_t i = 0; i + 3 < d.size(); ++i)
        if (d[i] == 0 && d[i + 1] == 0 && d[i + 2] == 1 && (d[i + 3] & mask) == value) return true;
    return false;
}

TEST(TestMediaVideo, EveryCodecDecodesToItsSizeWithKeyFramesOnTheGop) {
    for (VideoCodec codec : {VideoCodec::H264, VideoCodec::Mpeg4, VideoCodec::Mpeg4NoVol, VideoCodec::Mjpeg}) {
        SCOPED_TRACE(int(codec));
        const auto video = test_media::EncodeVideo(codec, 352, 240, 8, 4);
        ASSERT_EQ(video.units.size(), 8u);
        for (size_t i = 0; i < video.units.size(); ++i)
            EXPECT_EQ(video.key[i], codec == VideoCodec::Mjpeg || i % 4 == 0) << i;
        const auto pictures = test_media::ReferenceDecode(codec, video);
        ASSERT_EQ(pictures.size(), 8u);
        EXPECT_EQ(pictures[0].width, 352);
        EXPECT_EQ(pictures[0].height, 240);
    }
}

TEST(TestMediaVideo, VolHeadersOnlyWhereAsked) {
    const auto withVol = test_media::EncodeVideo(VideoCodec::Mpeg4, 352, 240, 3, 2);
    const auto noVol = test_media::EncodeVideo(VideoCodec::Mpeg4NoVol, 352, 240, 3, 2);
    EXPECT_TRUE(HasStartCode(withVol.units[0], 0xF0, 0x20));
    EXPECT_FALSE(HasStartCode(withVol.units[1], 0xF0, 0x20));
    for (const auto& unit : noVol.units) EXPECT_FALSE(HasStartCode(unit, 0xF0, 0x20));
    EXPECT_TRUE(HasStartCode(noVol.extradata, 0xF0, 0x20));
}

TEST(TestMediaVideo, CachedStreamIsEncodedOncePerSize) {
    const auto& first = test_media::CachedH264Stream(352, 240);
    EXPECT_EQ(&test_media::CachedH264Stream(352, 240), &first);
    ASSERT_EQ(first.units.size(), 48u);
    for (size_t i = 0; i < first.units.size(); ++i) EXPECT_EQ(first.key[i], i % 12 == 0) << i;
    // Same width, other height: a stream of its own.
    const auto& taller = test_media::CachedH264Stream(352, 288);
    EXPECT_NE(&taller, &first);
    EXPECT_EQ(taller.height, 288);
    EXPECT_EQ(first.height, 240);
}

TEST(TestMediaVideo, H264CarriesParameterSetsBeforeEveryIdr) {
    const auto video = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 6, 3);
    for (size_t i = 0; i < video.units.size(); ++i) {
        EXPECT_EQ(HasStartCode(video.units[i], 0x1F, 7), i % 3 == 0) << i;
        EXPECT_EQ(HasStartCode(video.units[i], 0x1F, 5), i % 3 == 0) << i;
    }
}

TEST(TestMediaAudio, EncodingsRoundTripThroughTheirDecoders) {
    const auto tone = test_media::Tone(440, 8000, 4096);
    struct Case {
        const char* encoder;
        const char* decoder;
        int bitRate;
        int bits;
        int blockAlign;
        size_t bytes;  // expected coded size
        int tolerance;
    };
    const Case cases[] = {
        {"pcm_mulaw", "pcm_mulaw", 0, 0, 0, 4096, 400},
        {"pcm_alaw", "pcm_alaw", 0, 0, 0, 4096, 400},
        {"g726", "g726", 32000, 4, 0, 2048, 2500},
        {"g726", "g726", 16000, 2, 0, 1024, 6000},
        {"adpcm_ima_wav", "adpcm_ima_wav", 0, 4, 1024, 3 * 1024, 2500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.encoder) + " " + std::to_string(c.bitRate));
        const auto coded = test_media::EncodeAudio(c.encoder, tone, 8000, c.bitRate, c.blockAlign);
        EXPECT_EQ(coded.size(), c.bytes);
        const auto back = test_media::DecodeAudio(c.decoder, coded, 8000, c.bits, c.blockAlign);
        ASSERT_GE(back.size(), 2000u);
        // Codecs with a start-up delay are compared after they settle.
        int worst = 0;
        for (size_t i = 1000; i < 2000; ++i) worst = std::max(worst, std::abs(back[i] - tone[i]));
        EXPECT_LE(worst, c.tolerance);
    }
}

}  // namespace
