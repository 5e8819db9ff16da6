/*
 * Checks the decoder of tag 0x424C in two ways: by calling the filter's Transform directly, and by
 * playing streams through the GStreamer element. DecodeBlockByHand works out the expected samples
 * for both, without using the filter's own code. The direct tests make their filter with Connected
 * and collect its output with Transformed; the plug-in tests need GStreamer started first, which
 * their fixture does.
 */
#include "filters/tk68xx_audio/ima_audio_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "filters/common/test_support/filter_types.h"
#include "filters/common/test_support/gst_play.h"
#include "filters/common/test_support/test_sample.h"
#include "testing/gst/gst_test_env.h"

namespace tk68xx_audio {
namespace {

using namespace dshow;
using avi_fixture::Bytes;
using zr_filters_test::CTestSample;
using zr_filters_test::WaveType;

class Tk68xxAudioPlugin : public ::testing::Test {
protected:
    // GoogleTest runs this once, before the first test of the suite, so the plug-in tests share
    // one started GStreamer.
    static void SetUpTestSuite() { gst_test::InitGst({"libgstcoreelements.so", "libgstavi.so", "libgstapp.so"}); }
};

// The IMA block as written out step by step: predictor and step index in
// the header (the index no higher than 88), 24 codes low nibble first.
std::vector<int16_t> DecodeBlockByHand(const uint8_t* block) {
    static const int kSteps[89] = {
        7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
        31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
        130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
        544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
        2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
        9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    static const int kIndexChange[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    // The predictor is stored low byte first and is signed: the bytes FF FF mean -1, not 65535.
    int predictor = int16_t(block[0] | block[1] << 8);
    int index = std::min<int>(block[2], 88);
    // The header's predictor is itself the first sample, so a block makes 1 + 24 = 25 samples.
    std::vector<int16_t> out{int16_t(predictor)};
    for (int i = 0; i < 24; ++i) {
        // Codes 0 and 1 both come from byte 4, and code 23 comes from byte 15, the last of the
        // block.
        const int code = (i % 2 == 0) ? block[4 + i / 2] & 0x0F : block[4 + i / 2] >> 4;
        const int step = kSteps[index];
        // The step is read before the index moves: a code is scaled by the old step, and its
        // change counts from the next code on.
        index = std::clamp(index + kIndexChange[code & 7], 0, 88);
        // One product and one shift: step 7 with code 7 gives 15 * 7 >> 3 = 13. Adding separately
        // shifted parts (0 + 7 + 3 + 1) would give 11, so the two forms cannot be exchanged.
        const int difference = ((2 * (code & 7) + 1) * step) >> 3;
        predictor = std::clamp((code & 8) ? predictor - difference : predictor + difference, -32768, 32767);
        out.push_back(int16_t(predictor));
    }
    return out;
}

std::unique_ptr<CTransformFilter> Connected() {
    HRESULT hr = E_FAIL;
    std::unique_ptr<CTransformFilter> f(CImaAudioDecoder::CreateInstance(&hr));
    EXPECT_EQ(hr, S_OK);
    // The type names 5120 as its rate, yet 5120 bytes a second are 320 blocks of 25 samples, which
    // makes the 8000 samples a second that come out. EXPECT is used because ASSERT cannot leave a
    // function that returns a value.
    EXPECT_TRUE(zr_filters_test::Connect(*f, WaveType(0x424C, 1, 5120, 5120, 1, 8), 0));
    return f;
}

std::vector<int16_t> Transformed(CTransformFilter& f, const Bytes& data) {
    CTestSample in(data), out = CTestSample::Output(8000);
    EXPECT_EQ(f.Transform(&in, &out), S_OK);
    // The count comes from the length the filter set on the sample, not from the 8000 bytes of the
    // buffer.
    std::vector<int16_t> samples(size_t(out.GetActualDataLength()) / 2);
    std::memcpy(samples.data(), out.Data().data(), samples.size() * 2);
    return samples;
}

TEST(ImaAudioDecoder, InputTypeAndBuffer) {
    auto f = Connected();
    // Differs from the type in Connected by its rate alone.
    const CMediaType eightKilohertz = WaveType(0x424C, 1, 8000, 5120, 1, 8);
    EXPECT_EQ(f->CheckInputType(&eightKilohertz), VFW_E_TYPE_NOT_ACCEPTED);
    zr_filters_test::CTestAllocator allocator(8000);
    ALLOCATOR_PROPERTIES props{};
    EXPECT_EQ(f->DecideBufferSize(&allocator, &props), S_OK);
    // 8000 bytes are 4000 samples of 16 bits, half a second of output.
    EXPECT_EQ(allocator.asked.cbBuffer, 8000);
}

// 25 samples from each whole 16-byte block: the 8 bytes after two blocks
// make nothing; no block carries its state to the next; a step index above
// 88 is taken as 88.
TEST(ImaAudioDecoder, WholeBlocksOnly) {
    Bytes data(40);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 37 + 5);
    // Bytes 2 and 18 are the step indexes of the two blocks: 100 has to be limited, 20 is used as
    // it stands.
    data[2] = 100;
    data[3] = 0;
    data[18] = 20;
    auto f = Connected();
    const auto samples = Transformed(*f, data);
    ASSERT_EQ(samples.size(), 50u);
    auto expected = DecodeBlockByHand(data.data());
    const auto second = DecodeBlockByHand(data.data() + 16);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(samples, expected);
    // The first block again with 88 written in place of 100 has to give the same 25 samples, also
    // after other data has gone through the filter.
    Bytes top(data.begin(), data.begin() + 16);
    top[2] = 88;
    const auto first = Transformed(*f, top);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), samples.begin()));
}

TEST_F(Tk68xxAudioPlugin, ElementWithItsRankAndAbout) {
    const auto facts = zr_filters_test::ElementFacts("tk68xxaudiodec");
    ASSERT_TRUE(facts.found) << "plug-in folder " << gst_test::ProjectPluginFolder();
    EXPECT_EQ(facts.rank, unsigned(GST_RANK_PRIMARY));
    EXPECT_EQ(facts.longName, "TK68XX ADPCM IMA Audio Decoder");
    EXPECT_EQ(facts.about, "TK68XX Audio Decoder");
}

TEST_F(Tk68xxAudioPlugin, DecodesToTheReferenceSamples) {
    // Whole blocks throughout: 10, 200 and 3. The middle chunk makes 5000 samples, or 10,000
    // bytes, more than one output buffer of 8000 holds.
    std::vector<Bytes> chunks{Bytes(160), Bytes(3200), Bytes(48)};
    std::vector<int16_t> reference;
    uint32_t x = 3;
    for (auto& chunk : chunks) {
        for (size_t i = 0; i < chunk.size(); ++i) {
            // A fixed seed and wrapping 32-bit arithmetic give the same bytes on each run; the
            // higher bits are taken because the lowest bits of such a generator repeat quickly.
            x = x * 1103515245u + 12345u;
            chunk[i] = uint8_t(x >> 16);
            if (i % 16 == 2) chunk[i] %= 95;  // some step indexes above 88
        }
        for (size_t at = 0; at < chunk.size(); at += 16) {
            const auto block = DecodeBlockByHand(chunk.data() + at);
            reference.insert(reference.end(), block.begin(), block.end());
        }
    }
    const auto played =
        zr_filters_test::PlayAudioStream("tk68xxaudiodec", avi_fixture::AudioStream(0x424C, 5120, 5120, 1, 8), chunks);
    EXPECT_EQ(played.error, "");
    EXPECT_EQ(played.rate, 8000);
    EXPECT_EQ(zr_filters_test::Samples16(played), reference);
}

// A stream whose caps name a rate other than the table's is refused.
TEST_F(Tk68xxAudioPlugin, CapsOfAnotherRateAreRefused) {
    for (const auto& [rate, refused] : {std::pair{8000, true}, std::pair{5120, false}}) {
        // Each buffer of 32 zero bytes is two whole blocks, so the accepted rate yields one output
        // buffer for each input buffer, and the refused one an error and none.
        const auto played = zr_filters_test::PlayToAppSink(
            "fakesrc format=time num-buffers=2 sizetype=fixed sizemax=32 filltype=zero ! "
            "audio/x-avi-unknown,codec_id=(int)16972,channels=(int)1,rate=(int)" +
            std::to_string(rate) + " ! tk68xxaudiodec ! appsink name=sink sync=false");
        EXPECT_EQ(played.error.empty(), !refused) << rate << ": " << played.error;
        EXPECT_EQ(played.buffers.size(), refused ? 0u : 2u) << rate;
    }
}

}  // namespace
}  // namespace tk68xx_audio
