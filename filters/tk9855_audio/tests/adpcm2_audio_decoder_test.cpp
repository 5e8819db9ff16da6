/*
 * Checks the decoder of tag 0x414C, first as a bare filter for its accepted type and buffer size,
 * then as a GStreamer element. The playing test feeds the same random codes to the element, one a
 * byte, and to a reference decoder, two a byte, and compares the samples.
 */
#include "filters/tk9855_audio/adpcm2_audio_decoder.h"

#include <gtest/gtest.h>

#include <memory>

#include "filters/common/test_support/filter_types.h"
#include "filters/common/test_support/gst_play.h"
#include "filters/common/test_support/test_sample.h"
#include "testing/gst/gst_test_env.h"
#include "testing/media/test_media.h"

namespace tk9855_audio {
namespace {

using namespace dshow;
using avi_fixture::Bytes;
using zr_filters_test::WaveType;

class Tk9855AudioPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gst_test::InitGst({"libgstcoreelements.so", "libgstavi.so", "libgstapp.so"}); }
};

TEST(Adpcm2AudioDecoder, InputTypeAndBuffer) {
    HRESULT hr = E_FAIL;
    std::unique_ptr<CTransformFilter> f(CAdpcm2AudioDecoder::CreateInstance(&hr));
    ASSERT_EQ(hr, S_OK);
    const CMediaType table = WaveType(0x414C, 1, 8000, 8000, 1, 8);
    EXPECT_EQ(f->CheckInputType(&table), S_OK);
    // Same tag and rate with 4 bits a sample, which halves the bytes a second; the filter takes
    // the 8-bit form alone.
    const CMediaType fourBits = WaveType(0x414C, 1, 8000, 4000, 1, 4);
    EXPECT_EQ(f->CheckInputType(&fourBits), VFW_E_TYPE_NOT_ACCEPTED);
    ASSERT_TRUE(zr_filters_test::Connect(*f, table, 0));
    zr_filters_test::CTestAllocator allocator(8000);
    ALLOCATOR_PROPERTIES props{};
    EXPECT_EQ(f->DecideBufferSize(&allocator, &props), S_OK);
    EXPECT_EQ(allocator.asked.cbBuffer, 8000);
}

TEST_F(Tk9855AudioPlugin, ElementWithItsRankAndAbout) {
    const auto facts = zr_filters_test::ElementFacts("tk9855audiodec");
    ASSERT_TRUE(facts.found) << "plug-in folder " << gst_test::ProjectPluginFolder();
    EXPECT_EQ(facts.rank, unsigned(GST_RANK_PRIMARY));
    EXPECT_EQ(facts.longName, "TK9855 ADPCM2 Audio Decoder");
    EXPECT_EQ(facts.about, "TK9855 Audio Decoder");
}

// One code a byte, decoded on from chunk to chunk as libavcodec's OKI
// decoder does with the codes two a byte (high nibble first); a chunk that
// makes more than one output buffer of samples loses none.
TEST_F(Tk9855AudioPlugin, DecodesToTheReferenceSamples) {
    // The sizes add up to 7001 codes. The 6000-byte chunk makes 12,000 bytes of samples, more than
    // one 8000-byte buffer, and the chunk ends test that the decoder's state is carried on.
    std::vector<Bytes> chunks{Bytes(800), Bytes(6000), Bytes(201)};
    Bytes codes;
    uint32_t x = 7;
    for (auto& chunk : chunks)
        for (auto& code : chunk) {
            x = x * 1103515245u + 12345u;
            code = uint8_t((x >> 16) & 0x0F);
            codes.push_back(code);
        }
    // Makes the count even: 7002 codes fill 3501 bytes.
    codes.push_back(0);  // a whole last byte for the packed form
    Bytes packed;
    // The earlier code goes into the high nibble: codes 3 and 10 become 0x3A.
    for (size_t i = 0; i + 1 < codes.size(); i += 2) packed.push_back(uint8_t(codes[i] << 4 | codes[i + 1]));
    auto reference = test_media::DecodeAudio("adpcm_ima_oki", packed, 8000, 4);
    // Drops the sample of the added code, which the element never received.
    reference.resize(codes.size() - 1);

    const auto played =
        zr_filters_test::PlayAudioStream("tk9855audiodec", avi_fixture::AudioStream(0x414C, 8000, 8000, 1, 8), chunks);
    EXPECT_EQ(played.error, "");
    EXPECT_EQ(played.rate, 8000);
    EXPECT_EQ(played.channels, 1);
    EXPECT_EQ(zr_filters_test::Samples16(played), reference);
}

}  // namespace
}  // namespace tk9855_audio
