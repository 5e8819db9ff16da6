#include "common/audio_codecs/g711.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "testing/media/test_media.h"

namespace {

int16_t Decode1(int muLaw, uint8_t code) {
    int16_t s = 0;
    EXPECT_EQ(G711Decode(muLaw, &s, &code, 1), 2);
    return s;
}

// Step number of a code within its sign: 0 (smallest) .. 127.
int Step(int muLaw, uint8_t code) { return (code ^ (muLaw ? 0xFF : 0x55)) & 0x7F; }

uint8_t Encode1(int muLaw, int16_t sample) {
    uint8_t c = 0;
    EXPECT_EQ(G711Encode(muLaw, &c, &sample, 2), 1);
    return c;
}

TEST(G711, ReferenceValues) {
    struct Case {
        int muLaw;
        uint8_t code;
        int16_t sample;
    };
    // Expansions of the recommendation's codes: smallest and largest
    // magnitudes of both signs, and a code inside a middle segment.
    for (const Case c : {Case{0, 0xD5, 8}, Case{0, 0x55, -8}, Case{0, 0xAA, 32256}, Case{0, 0x2A, -32256},
                         Case{0, 0xC5, 264}, Case{0, 0x85, 4224}, Case{1, 0xFF, 0}, Case{1, 0x7F, 0},
                         Case{1, 0x80, 32124}, Case{1, 0x00, -32124}, Case{1, 0xEF, 132}, Case{1, 0xFE, 8}}) {
        EXPECT_EQ(Decode1(c.muLaw, c.code), c.sample) << c.muLaw << " " << int(c.code);
    }
    struct EncodeCase {
        int muLaw;
        int16_t sample;
        uint8_t code;
    };
    for (const EncodeCase c :
         {EncodeCase{0, 0, 0xD5}, EncodeCase{0, -1, 0x55}, EncodeCase{0, 32767, 0xAA}, EncodeCase{0, -32768, 0x2A},
          EncodeCase{0, 511, 0xCA}, EncodeCase{0, 512, 0xF5}, EncodeCase{1, 0, 0xFF}, EncodeCase{1, 3, 0xFF},
          EncodeCase{1, 32767, 0x80}, EncodeCase{1, -32768, 0x00}, EncodeCase{1, 8, 0xFE}}) {
        EXPECT_EQ(Encode1(c.muLaw, c.sample), c.code) << c.muLaw << " " << c.sample;
    }
}

TEST(G711, BadArgumentsGiveNothing) {
    int16_t s[2] = {};
    uint8_t c[2] = {};
    EXPECT_EQ(G711Decode(0, s, c, 0), 0);
    EXPECT_EQ(G711Decode(0, s, c, -5), 0);
    EXPECT_EQ(G711Decode(1, nullptr, c, 2), 0);
    EXPECT_EQ(G711Encode(0, c, s, 1), 0);
    EXPECT_EQ(G711Encode(1, c, nullptr, 4), 0);
    EXPECT_EQ(G711Encode(1, c, s, 5), 2);  // a trailing odd byte is not a sample
}

// Every code expands to what libavcodec's decoder gives.
TEST(G711, DecodingMatchesLibavcodec) {
    std::vector<uint8_t> codes(256);
    for (int i = 0; i < 256; ++i) codes[size_t(i)] = uint8_t(i);
    for (int muLaw : {0, 1}) {
        const auto reference = test_media::DecodeAudio(muLaw ? "pcm_mulaw" : "pcm_alaw", codes, 8000);
        std::vector<int16_t> ours(256);
        ASSERT_EQ(G711Decode(muLaw, ours.data(), codes.data(), 256), 512);
        EXPECT_EQ(ours, reference) << muLaw;
        // Runs that do not start or end on a multiple of eight codes.
        for (const int start : {1, 3, 7}) {
            for (const int count : {1, 9, 249}) {
                std::vector<int16_t> part(static_cast<size_t>(count));
                ASSERT_EQ(G711Decode(muLaw, part.data(), codes.data() + start, count), 2 * count);
                EXPECT_TRUE(std::equal(part.begin(), part.end(), reference.begin() + start))
                    << muLaw << " " << start << " " << count;
            }
        }
    }
}

// Every 16-bit sample compresses to the code libavcodec's encoder picks,
// except just below a segment end: there our decision point lies on the
// segment's end where libavcodec's lies halfway to the next segment's first
// step. Both codes are then neighbours and the sample lies between their
// expansions.
TEST(G711, EncodingMatchesLibavcodecUpToTheSegmentEnds) {
    std::vector<int16_t> all(65536);
    for (int i = 0; i < 65536; ++i) all[size_t(i)] = int16_t(i - 32768);
    for (int muLaw : {0, 1}) {
        const auto reference = test_media::EncodeAudio(muLaw ? "pcm_mulaw" : "pcm_alaw", all, 8000);
        ASSERT_EQ(reference.size(), all.size());
        std::vector<uint8_t> ours(all.size());
        ASSERT_EQ(G711Encode(muLaw, ours.data(), all.data(), int(all.size() * 2)), int(all.size()));
        int differing = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            if (ours[i] == reference[i]) continue;
            ++differing;
            const int a = Decode1(muLaw, ours[i]), b = Decode1(muLaw, reference[i]);
            const int s = all[i];
            ASSERT_TRUE((a <= s + 3 && s <= b + 3) || (b <= s + 3 && s <= a + 3))
                << muLaw << " sample " << s << " ours " << a << " libavcodec " << b;
            ASSERT_EQ(std::abs(Step(muLaw, ours[i]) - Step(muLaw, reference[i])), 1) << s;
        }
        EXPECT_LT(differing, 65536 / 20) << muLaw;
    }
}

}  // namespace
