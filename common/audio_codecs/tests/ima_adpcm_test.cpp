#include "common/audio_codecs/ima_adpcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "testing/media/test_media.h"

namespace {

std::vector<uint8_t> Block(int16_t predictor, uint8_t index, std::vector<uint8_t> data) {
    std::vector<uint8_t> b(4 + data.size(), 0);
    b[0] = uint8_t(predictor & 0xFF);
    b[1] = uint8_t(uint16_t(predictor) >> 8);
    b[2] = index;
    std::copy(data.begin(), data.end(), b.begin() + 4);
    return b;
}

// The second sample of a block: the header's predictor moved by one code.
TEST(ImaAdpcm, ReferenceValues) {
    struct Case {
        int16_t predictor;
        uint8_t index;
        uint8_t code;
        int16_t sample;
    };
    for (const Case c :
         {Case{1000, 0, 7, 1013}, Case{1000, 0, 15, 987}, Case{0, 0, 0, 0}, Case{0, 10, 4, 21}, Case{0, 88, 7, 32767},
          Case{0, 88, 15, -32768}, Case{32000, 60, 7, 32767}, Case{-32768, 1, 9, -32768}, Case{0, 100, 7, 32767}}) {
        const auto block = Block(c.predictor, c.index, {c.code, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        std::vector<int16_t> out(25);
        ASSERT_EQ(ImaAdpcmDecode(out.data(), block.data(), 16, 16), 50);
        EXPECT_EQ(out[0], c.predictor);
        EXPECT_EQ(out[1], c.sample) << c.predictor << " " << int(c.index) << " " << int(c.code);
    }
}

TEST(ImaAdpcm, BlockSizesAndPartBlocks) {
    std::vector<uint8_t> in(420, 0x3B);
    for (size_t i = 0; i < in.size(); i += 204) in[i + 2] = 30;
    std::vector<int16_t> out(2000);
    struct Case {
        int length;
        int blockSize;
        int bytes;
    };
    for (const Case c : {Case{16, 16, 50}, Case{20, 16, 50}, Case{15, 16, 0}, Case{32, 16, 100}, Case{204, 204, 802},
                         Case{420, 204, 1604}, Case{203, 204, 0}, Case{10, 3, 0}, Case{0, 16, 0}, Case{-4, 16, 0}}) {
        EXPECT_EQ(ImaAdpcmDecode(out.data(), in.data(), c.length, c.blockSize), c.bytes)
            << c.length << "/" << c.blockSize;
        EXPECT_EQ(ImaAdpcmDecodedBytes(c.length, c.blockSize), c.bytes) << c.length << "/" << c.blockSize;
    }
    // A step index above 88 is taken as 88.
    auto high = Block(0, 100, std::vector<uint8_t>(12, 0x71));
    auto top = Block(0, 88, std::vector<uint8_t>(12, 0x71));
    std::vector<int16_t> a(25), b(25);
    ASSERT_EQ(ImaAdpcmDecode(a.data(), high.data(), 16, 16), 50);
    ASSERT_EQ(ImaAdpcmDecode(b.data(), top.data(), 16, 16), 50);
    EXPECT_EQ(a, b);
}

// Two channels: groups of 4 bytes alternate, samples come out interleaved.
TEST(ImaAdpcm, StereoBlockInterleaves) {
    std::vector<uint8_t> block{0x10, 0, 0, 0, 0x20, 0, 0, 0};
    for (int g = 0; g < 2; ++g) {
        for (int i = 0; i < 4; ++i) block.push_back(0x00);  // first channel: code 0 keeps rising by 0
        for (int i = 0; i < 4; ++i) block.push_back(0x11);  // second channel: code 1 each
    }
    std::vector<int16_t> out(34);
    ASSERT_EQ(ImaAdpcmDecodeBlock(out.data(), block.data(), int(block.size()), 2), 68);
    EXPECT_EQ(out[0], 0x10);
    EXPECT_EQ(out[1], 0x20);
    for (int n = 1; n < 17; ++n) {
        EXPECT_EQ(out[size_t(2 * n)], 0x10) << n;  // step 7: (1 x 7) >> 3 = 0
        EXPECT_GT(out[size_t(2 * n + 1)], out[size_t(2 * n - 1)]) << n;
    }
    EXPECT_EQ(ImaAdpcmDecodeBlock(out.data(), block.data(), 7, 2), 0);
    EXPECT_EQ(ImaAdpcmDecodeBlock(out.data(), block.data(), 16, 3), 0);
}

// libavcodec's IMA decoder adds the step fractions bit by bit
// (step/8 + step/4 + ...), where the formula here is ((2 x code + 1) x step)
// >> 3 in one go; each code may round up to 3 apart, and the difference
// adds up over a block until the next header sets the predictor again.
void ExpectWithinRounding(const std::vector<uint8_t>& data, int blockSize) {
    const auto reference = test_media::DecodeAudio("adpcm_ima_wav", data, 8000, 4, blockSize);
    std::vector<int16_t> ours(size_t(ImaAdpcmDecodedBytes(int(data.size()), blockSize)) / 2);
    ASSERT_EQ(ImaAdpcmDecode(ours.data(), data.data(), int(data.size()), blockSize), int(ours.size() * 2));
    ASSERT_EQ(ours.size(), reference.size());
    const size_t perBlock = ours.size() / (data.size() / size_t(blockSize));
    int exact = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const int k = int(i % perBlock);  // codes since the header
        ASSERT_LE(std::abs(ours[i] - reference[i]), 3 * k) << "block size " << blockSize << " sample " << i;
        exact += ours[i] == reference[i];
    }
    EXPECT_GT(exact, 0);
}

TEST(ImaAdpcm, DecodingFollowsLibavcodecWithinRounding) {
    // libavcodec's encoder (1024-byte blocks) and random codes in the
    // player's block sizes.
    const auto tone = test_media::Tone(440, 8000, 8000);
    ExpectWithinRounding(test_media::EncodeAudio("adpcm_ima_wav", tone, 8000, 0, 1024), 1024);
    for (int blockSize : {16, 204}) {
        std::vector<uint8_t> data(size_t(blockSize) * 40);
        uint32_t x = 99;
        for (size_t i = 0; i < data.size(); ++i) {
            x = x * 1103515245u + 12345u;
            data[i] = uint8_t(x >> 16);
            if (i % size_t(blockSize) == 2) data[i] %= 89;
            if (i % size_t(blockSize) == 3) data[i] = 0;
        }
        ExpectWithinRounding(data, blockSize);
    }
}

// Encoded blocks of any size decode, here and in libavcodec, to the tone
// that went in; samples short of a whole block are left out.
TEST(ImaAdpcm, EncodedBlocksDecodeToTheirInput) {
    const auto tone = test_media::Tone(440, 8000, 8000);
    for (int blockSize : {16, 204, 1024}) {
        SCOPED_TRACE(blockSize);
        const int perBlock = 1 + 2 * (blockSize - 4);
        const auto data = ImaAdpcmEncode(tone.data(), int(tone.size()), blockSize);
        ASSERT_EQ(data.size(), size_t(8000 / perBlock) * size_t(blockSize));
        std::vector<int16_t> ours(size_t(ImaAdpcmDecodedBytes(int(data.size()), blockSize)) / 2);
        ASSERT_EQ(ImaAdpcmDecode(ours.data(), data.data(), int(data.size()), blockSize), int(ours.size() * 2));
        double error2 = 0;
        for (size_t i = 0; i < ours.size(); ++i) error2 += double(ours[i] - tone[i]) * (ours[i] - tone[i]);
        EXPECT_LT(std::sqrt(error2 / double(ours.size())), 600.0);  // 5 % of the amplitude
        ExpectWithinRounding(data, blockSize);
    }
    EXPECT_TRUE(ImaAdpcmEncode(tone.data(), 8, 16).empty());  // less than one block
    EXPECT_TRUE(ImaAdpcmEncode(tone.data(), 100, 4).empty());
    EXPECT_TRUE(ImaAdpcmEncode(nullptr, 100, 16).empty());
}

}  // namespace
