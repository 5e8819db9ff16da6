#include "common/audio_codecs/g72x.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "testing/media/test_media.h"
#include "testing/support/temp_folder.h"

namespace {

constexpr int kRates[] = {16000, 24000, 32000, 40000};

std::vector<int16_t> DecodeAll(int rate, const std::vector<uint8_t>& data, size_t piece) {
    G72X_STATE s{};
    EXPECT_EQ(G726Init(&s, rate), 0);
    std::vector<int16_t> out;
    for (size_t pos = 0; pos < data.size(); pos += piece) {
        const int n = int(std::min(piece, data.size() - pos));
        std::vector<int16_t> part(size_t(G726DecodedSamples(&s, n)));
        const int bytes = G726Decode(&s, part.data(), &data[pos], n);
        EXPECT_EQ(bytes, int(part.size() * 2));
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

double SignalToNoiseDb(const std::vector<int16_t>& ref, const std::vector<int16_t>& got, size_t skip) {
    double sig = 0, noise = 0;
    for (size_t i = skip; i < std::min(ref.size(), got.size()); ++i) {
        sig += double(ref[i]) * ref[i];
        noise += double(ref[i] - got[i]) * (ref[i] - got[i]);
    }
    return 10 * std::log10(sig / std::max(noise, 1.0));
}

TEST(G72x, InitialStateAndRates) {
    G72X_STATE s;
    G721InitState(&s);
    EXPECT_EQ(s.yl, 34816);
    EXPECT_EQ(s.yu, 544);
    EXPECT_EQ(s.ap, 0);
    for (int v : s.dq) EXPECT_EQ(v, 32);
    for (int v : s.sr) EXPECT_EQ(v, 32);
    EXPECT_EQ(s.codeBits, 4);
    EXPECT_EQ(s.leftoverBits, 0);

    struct Case {
        int rate;
        int result;
        int codeBits;
    };
    for (const Case c : {Case{16000, 0, 2}, Case{24000, 0, 3}, Case{32000, 0, 4}, Case{40000, 0, 5}, Case{64000, -1, 4},
                         Case{8000, -1, 4}, Case{0, -1, 4}, Case{-32000, -1, 4}}) {
        G721InitState(&s);
        s.yl = 1234;  // marks an untouched state
        EXPECT_EQ(G726Init(&s, c.rate), c.result) << c.rate;
        EXPECT_EQ(s.codeBits, c.codeBits) << c.rate;
        EXPECT_EQ(s.yl, c.result == 0 ? 34816 : 1234) << c.rate;
    }
}

// The first sample after set-up for the largest positive and negative code
// of each size: the inverse quantizer at the initial scale, times 4.
TEST(G72x, FirstSampleOfEachCodeSize) {
    struct Case {
        int rate;
        uint8_t codes;  // the first code, most significant bits first
        int16_t sample;
    };
    for (const Case c : {Case{16000, 0x40, 60}, Case{16000, 0x80, -60}, Case{24000, 0x60, 60}, Case{24000, 0x80, -60},
                         Case{32000, 0x70, 88}, Case{32000, 0x80, -88}, Case{40000, 0x78, 188}, Case{40000, 0x80, -188},
                         Case{32000, 0x00, 0}}) {
        G72X_STATE s{};
        ASSERT_EQ(G726Init(&s, c.rate), 0);
        int16_t out[4] = {};
        ASSERT_GT(G726Decode(&s, out, &c.codes, 1), 0);
        EXPECT_EQ(out[0], c.sample) << c.rate << " " << int(c.codes);
    }
}

TEST(G72x, G721BlockDecodesAgainAfterReset) {
    std::vector<uint8_t> block(100);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 37 + 11);
    G72X_STATE s;
    G721InitState(&s);
    std::vector<int16_t> first(200), second(200), third(200);
    EXPECT_EQ(G721Decode(&s, first.data(), block.data(), 100), 400);
    EXPECT_EQ(G721Decode(&s, second.data(), block.data(), 100), 400);
    G721InitState(&s);
    EXPECT_EQ(G721Decode(&s, third.data(), block.data(), 100), 400);
    EXPECT_EQ(first, third);
    EXPECT_NE(first, second);  // the state carries over between blocks
    EXPECT_EQ(G721Decode(&s, third.data(), block.data(), 0), 0);
    EXPECT_EQ(G721Decode(nullptr, third.data(), block.data(), 100), 0);
}

TEST(G72x, PackingAt24kLeavesBitsForTheNextBlock) {
    const auto tone = test_media::Tone(300, 8000, 20);
    G72X_STATE enc{};
    ASSERT_EQ(G726Init(&enc, 24000), 0);
    uint8_t packed[8] = {};
    ASSERT_EQ(G726Encode(&enc, packed, tone.data(), 20), 4);  // 10 samples, 30 bits
    EXPECT_EQ(packed[3] & 0x03, 0);                           // unused bits are zero

    G72X_STATE dec{};
    ASSERT_EQ(G726Init(&dec, 24000), 0);
    int16_t out[16] = {};
    EXPECT_EQ(G726Decode(&dec, out, packed, 4), 20);
    EXPECT_EQ(dec.leftoverBits, 2);
    // One more byte completes two codes with the two bits left over.
    uint8_t next = 0;
    EXPECT_EQ(G726DecodedSamples(&dec, 1), 3);
    EXPECT_EQ(G726Decode(&dec, out, &next, 1), 6);
    EXPECT_EQ(dec.leftoverBits, 1);
}

TEST(G72x, EmptyInputOrNoSetUpIsRefused) {
    G72X_STATE s{};
    int16_t out[8];
    uint8_t in[2] = {1, 2};
    EXPECT_EQ(G726Decode(&s, out, in, 2), -1);  // never set up
    ASSERT_EQ(G726Init(&s, 32000), 0);
    EXPECT_EQ(G726Decode(&s, out, in, 0), -1);
    EXPECT_EQ(G726Decode(&s, out, nullptr, 2), -1);
    EXPECT_EQ(G726Decode(&s, out, in, 2), 8);
    G72X_STATE none{};
    uint8_t codes[4];
    EXPECT_EQ(G726Encode(&none, codes, out, 4), -1);
    // Every code value of every size decodes without fault.
    for (int rate : kRates) {
        ASSERT_EQ(G726Init(&s, rate), 0);
        std::vector<uint8_t> noise(4096);
        for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t((i * 2654435761u) >> 13);
        std::vector<int16_t> pcm(size_t(G726DecodedSamples(&s, int(noise.size()))));
        EXPECT_EQ(G726Decode(&s, pcm.data(), noise.data(), int(noise.size())), int(pcm.size() * 2));
    }
}

// Codes of `bits` bits packed most significant bit first (as G.726 here
// and libavcodec's "g726") or least significant bit first (as the Sun audio
// files that sox reads, and G.721 here at 4 bits).
std::vector<uint8_t> Pack(const std::vector<int>& codes, int bits, bool msbFirst) {
    std::vector<uint8_t> out((codes.size() * size_t(bits) + 7) / 8);
    size_t pos = 0;
    for (int code : codes) {
        for (int b = 0; b < bits; ++b, ++pos) {
            const int bit = msbFirst ? (code >> (bits - 1 - b)) & 1 : (code >> b) & 1;
            if (bit) out[pos / 8] |= uint8_t(msbFirst ? 0x80 >> (pos % 8) : 1 << (pos % 8));
        }
    }
    return out;
}

std::vector<int> Unpack(const std::vector<uint8_t>& data, int bits) {
    std::vector<int> codes;
    for (size_t pos = 0; pos + size_t(bits) <= data.size() * 8; pos += size_t(bits)) {
        int code = 0;
        for (int b = 0; b < bits; ++b)
            code = (code << 1) | ((data[(pos + size_t(b)) / 8] >> (7 - (pos + size_t(b)) % 8)) & 1);
        codes.push_back(code);
    }
    return codes;
}

// sox decodes G.721 and G.723 (3 and 5 bits) in Sun audio files with the
// integer reference form itself.
std::optional<std::vector<int16_t>> SoxDecode(const std::vector<int>& codes, int bits) {
    const int encoding = bits == 4 ? 23 : bits == 3 ? 25 : 26;
    const testutil::TempFolder dir("g72x_sox");
    const std::string au = dir / "in.au", raw = dir / "out.raw";
    const auto data = Pack(codes, bits, false);
    {
        std::ofstream f(au, std::ios::binary);
        auto be32 = [&](uint32_t v) {
            const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
            f.write(b, 4);
        };
        f.write(".snd", 4);
        for (uint32_t v : {28u, uint32_t(data.size()), uint32_t(encoding), 8000u, 1u, 0u}) be32(v);
        f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    const std::string cmd = "sox -q '" + au + "' -t raw -e signed -b 16 -L '" + raw + "' 2>/dev/null";
    std::optional<std::vector<int16_t>> result;
    if (std::system(cmd.c_str()) == 0) {
        const auto bytes = testutil::ReadBytes<std::vector<char>>(raw);
        std::vector<int16_t> pcm(bytes.size() / 2);
        std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
        result = pcm;
    }
    return result;
}

// The same codes decode here exactly as in sox, for streams of libavcodec's
// encoder and of ours, each from a fresh state.
TEST(G72x, DecodingMatchesTheReferenceFormInSox) {
    const std::vector<std::vector<int16_t>> tones{test_media::Tone(440, 8000, 8000),
                                                  test_media::Tone(1500, 8000, 4000, 3000)};
    for (int rate : {24000, 32000, 40000}) {
        const int bits = rate / 8000;
        for (const auto& tone : tones) {
            G72X_STATE enc{};
            ASSERT_EQ(G726Init(&enc, rate), 0);
            std::vector<uint8_t> packed(tone.size());
            packed.resize(size_t(G726Encode(&enc, packed.data(), tone.data(), int(tone.size() * 2))));
            for (const auto& codes :
                 {Unpack(test_media::EncodeAudio("g726", tone, 8000, rate), bits), Unpack(packed, bits)}) {
                const auto reference = SoxDecode(codes, bits);
                if (!reference) GTEST_SKIP() << "sox is not available";
                EXPECT_EQ(DecodeAll(rate, Pack(codes, bits, true), 1000), *reference) << rate;
                if (bits == 4) {
                    G72X_STATE s;
                    G721InitState(&s);
                    const auto nibbles = Pack(codes, 4, false);
                    std::vector<int16_t> g721(nibbles.size() * 2);
                    ASSERT_EQ(G721Decode(&s, g721.data(), nibbles.data(), int(nibbles.size())), int(g721.size() * 2));
                    EXPECT_EQ(g721, *reference);
                }
            }
        }
    }
}

// libavcodec's G.726 decoder departs from the integer reference form in a
// few roundings of the predictor update (most at 40 kbit/s, which is left
// to the comparison with sox above), so its samples are not the same bit for
// bit. Its decoding of the same stream stays close to ours, above the
// codec's own signal-to-noise ratio; 16 kbit/s, which sox lacks, is covered
// only here.
TEST(G72x, DecodingFollowsLibavcodec) {
    const auto tone = test_media::Tone(440, 8000, 8000);
    for (int rate : {16000, 24000, 32000}) {
        const auto data = test_media::EncodeAudio("g726", tone, 8000, rate);
        const auto reference = test_media::DecodeAudio("g726", data, 8000, rate / 8000);
        ASSERT_FALSE(reference.empty());
        const auto whole = DecodeAll(rate, data, data.size());
        ASSERT_EQ(whole.size(), reference.size()) << rate;
        EXPECT_EQ(DecodeAll(rate, data, 7), whole) << rate;  // codes split between blocks
        EXPECT_EQ(DecodeAll(rate, data, 1), whole) << rate;
        EXPECT_GT(SignalToNoiseDb(reference, whole, 0), 25.0) << rate;
        EXPECT_GT(SignalToNoiseDb(tone, whole, 400), 4.0) << rate;
    }
}

// Our encoder brings the tone back with the quality of the code size.
TEST(G72x, EncodingKeepsTheSignal) {
    const auto tone = test_media::Tone(440, 8000, 8000);
    struct Case {
        int rate;
        double minSnrDb;
    };
    for (const Case c : {Case{16000, 4}, Case{24000, 10}, Case{32000, 17}, Case{40000, 22}}) {
        G72X_STATE enc{};
        ASSERT_EQ(G726Init(&enc, c.rate), 0);
        std::vector<uint8_t> data(tone.size());
        const int bytes = G726Encode(&enc, data.data(), tone.data(), int(tone.size() * 2));
        ASSERT_EQ(bytes, int((tone.size() * size_t(c.rate / 8000) + 7) / 8));
        data.resize(size_t(bytes));
        EXPECT_GT(SignalToNoiseDb(tone, DecodeAll(c.rate, data, data.size()), 400), c.minSnrDb) << c.rate;
    }
}

}  // namespace
