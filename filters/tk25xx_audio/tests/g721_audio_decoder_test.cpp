/*
 * Checks the G.721 decoder in two ways: called directly, with samples made by hand, and as the
 * element "tk25xxaudiodec" inside GStreamer. Expected samples are computed with the functions of
 * g72x.h, not stored, so the tests compare the filter with the codec it wraps.
 */
#include "filters/tk25xx_audio/g721_audio_decoder.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/audio_codecs/g72x.h"
#include "filters/common/test_support/filter_types.h"
#include "filters/common/test_support/gst_play.h"
#include "filters/common/test_support/test_sample.h"
#include "testing/gst/gst_test_env.h"

namespace tk25xx_audio {
namespace {

using namespace dshow;
using avi_fixture::Bytes;
using zr_filters_test::CTestSample;
using zr_filters_test::WaveType;

class Tk25xxAudioPlugin : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The direct tests use plain TEST and do
    // without it.
    static void SetUpTestSuite() { gst_test::InitGst({"libgstcoreelements.so", "libgstavi.so", "libgstapp.so"}); }
};

// EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a value. hr
// starts as a failure, so a factory that never writes it is noticed.
std::unique_ptr<CTransformFilter> Connected() {
    HRESULT hr = E_FAIL;
    std::unique_ptr<CTransformFilter> f(CG721AudioDecoder::CreateInstance(&hr));
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(zr_filters_test::Connect(*f, WaveType(0x434C, 1, 8000, 4000, 1, 4), 0));
    return f;
}

TEST(G721AudioDecoder, InputTypeAndBuffer) {
    auto f = Connected();
    // Only the bits and what follows from them differ from the accepted type: 8,000 samples of 8
    // bits are 8,000 bytes a second, not 4,000.
    const CMediaType eightBits = WaveType(0x434C, 1, 8000, 8000, 1, 8);
    EXPECT_EQ(f->CheckInputType(&eightBits), VFW_E_TYPE_NOT_ACCEPTED);
    // 16,000 bytes hold one second of output: 8,000 samples of two bytes.
    zr_filters_test::CTestAllocator allocator(16000);
    ALLOCATOR_PROPERTIES props{};
    EXPECT_EQ(f->DecideBufferSize(&allocator, &props), S_OK);
    EXPECT_EQ(allocator.asked.cbBuffer, 16000);
}

// The low nibble is the first code: 0x21 is code 1, then code 2 (the
// recommendation's decoder reading codes most significant bit first gives
// the same two samples for 0x12).
TEST(G721AudioDecoder, LowNibbleFirst) {
    auto f = Connected();
    CTestSample in(Bytes{0x21}), out = CTestSample::Output(16000);
    EXPECT_EQ(f->Transform(&in, &out), S_OK);
    ASSERT_EQ(out.GetActualDataLength(), 4);
    G72X_STATE state;
    // G.721 is the 32,000 bit/s mode of G.726: 8,000 codes of 4 bits a second.
    ASSERT_EQ(G726Init(&state, 32000), 0);
    const uint8_t msbFirst[] = {0x12};
    int16_t expected[2] = {};
    ASSERT_EQ(G726Decode(&state, expected, msbFirst, 1), 4);
    int16_t got[2];
    std::memcpy(got, out.Data().data(), 4);
    EXPECT_EQ(got[0], expected[0]);
    EXPECT_EQ(got[1], expected[1]);
    // Guards the test itself: were the two samples equal, a mix-up of their order could go
    // unnoticed.
    EXPECT_NE(expected[0], expected[1]);
}

TEST_F(Tk25xxAudioPlugin, ElementWithItsRankAndAbout) {
    const auto facts = zr_filters_test::ElementFacts("tk25xxaudiodec");
    ASSERT_TRUE(facts.found) << "plug-in folder " << gst_test::ProjectPluginFolder();
    EXPECT_EQ(facts.rank, unsigned(GST_RANK_PRIMARY));
    EXPECT_EQ(facts.longName, "TK25XX G.721 Audio Decoder");
    EXPECT_EQ(facts.about, "TK25XX Audio Decoder");
}

// The decoder's state runs on from chunk to chunk: the whole stream decodes
// as one block would.
TEST_F(Tk25xxAudioPlugin, DecodesToTheReferenceSamples) {
    // Unequal chunks, 5,433 bytes in all, make 10,866 samples; a state reset at a chunk's start
    // would show in the comparison.
    std::vector<Bytes> chunks{Bytes(400), Bytes(5000), Bytes(33)};
    Bytes all;
    uint32_t x = 11;
    for (auto& chunk : chunks)
        for (auto& b : chunk) {
            // Unsigned arithmetic wraps modulo 2^32, and the fixed seed gives the same bytes on
            // every run. The byte is taken from bits 16 to 23, since the lowest bits of such a
            // generator repeat after short periods.
            x = x * 1103515245u + 12345u;
            b = uint8_t(x >> 16);
            all.push_back(b);
        }
    G72X_STATE state;
    G721InitState(&state);
    std::vector<int16_t> reference(all.size() * 2);
    // The return value counts bytes, not samples: two samples of two bytes for each input byte.
    ASSERT_EQ(G721Decode(&state, reference.data(), all.data(), int(all.size())), int(all.size() * 4));

    const auto played =
        zr_filters_test::PlayAudioStream("tk25xxaudiodec", avi_fixture::AudioStream(0x434C, 8000, 4000, 1, 4), chunks);
    EXPECT_EQ(played.error, "");
    EXPECT_EQ(played.rate, 8000);
    EXPECT_EQ(zr_filters_test::Samples16(played), reference);
}

}  // namespace
}  // namespace tk25xx_audio
