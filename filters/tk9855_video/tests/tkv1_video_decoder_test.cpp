/*
 * Drives the TKV1 decoder filter by calling Transform directly, with no graph around it. Samples
 * are wrapped around an MPEG-4 stream encoded here, and what the filter writes is compared with a
 * reference decode of the same stream. The streams are made once per height and shared, while the
 * tests connect filters of their own. Sequence numbers link the samples, so a checked picture
 * after the first must reach the same filter right after its predecessor.
 */
#include "filters/tk9855_video/tkv1_video_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "filters/common/test_support/expected_pictures.h"
#include "filters/common/test_support/filter_types.h"
#include "filters/common/test_support/test_sample.h"
#include "filters/common/tkv_samples.h"
#include "testing/avi_fixture/avi_fixture.h"
#include "testing/media/test_media.h"

namespace tk9855_video {
namespace {

using namespace dshow;
using avi_fixture::Bytes;
using test_media::VideoCodec;
using zr_filters_test::CTestSample;
using zr_filters_test::IyuvFrame;
using zr_filters_test::VideoType;

constexpr int kYuy2 = 0, kIyuv = 1;  // output type positions

// The result starts as E_FAIL, so S_OK can only come from CreateInstance having written it. The
// downcast gives the tests Decoder(), which the returned base type does not declare.
std::unique_ptr<CTkv1VideoDecoder> NewFilter() {
    HRESULT hr = E_FAIL;
    std::unique_ptr<CTkv1VideoDecoder> f(static_cast<CTkv1VideoDecoder*>(CTkv1VideoDecoder::CreateInstance(&hr)));
    EXPECT_EQ(hr, S_OK);
    return f;
}

// Uses EXPECT, since ASSERT cannot leave a function that returns a value; a refused connection is
// reported and the filter is returned all the same.
std::unique_ptr<CTkv1VideoDecoder> Connected(int height, int position = kIyuv) {
    auto f = NewFilter();
    EXPECT_TRUE(zr_filters_test::Connect(*f, VideoType(zr_filters::kCodeTkv1, 352, height), position));
    return f;
}

// pictures[i] is what the filter's output for video.units[i] is measured against.
struct tagStream {
    test_media::EncodedVideo video;
    std::vector<test_media::Picture> pictures;
};

// The first call encodes and decodes both heights, whichever is asked for; later calls return the
// same objects. A height other than 288 gives the 240 stream.
const tagStream& Stream(int height) {
    static const auto make = [](int h) {
        tagStream s{test_media::EncodeVideo(VideoCodec::Mpeg4, 352, h, 3, 2), {}};
        s.pictures = test_media::ReferenceDecode(VideoCodec::Mpeg4, s.video);
        return s;
    };
    static const tagStream s240 = make(240), s288 = make(288);
    return height == 288 ? s288 : s240;
}

// Picture `i` of the stream in a sample as the recorder stores it: a frame
// record with `recordFlags` (its words big-endian where they say so), a
// group of one sub-picture that refers to the one before (checked but for
// the first).
Bytes Sample(int height, size_t i, uint8_t recordFlags, bool withRecord = true, bool checked = true) {
    // Picture 0 gets sequence 10 and names 9 as its reference, picture 2 gets 12 and names 11. The
    // preroll test relies on the 10.
    const uint16_t sequence = uint16_t(10 + i);
    // With `checked` off, a later picture can be fed although the one it names was never decoded.
    const uint8_t check = checked && i != 0 ? 1 : 0;
    const Bytes group = avi_fixture::Tkv1Group(height == 288 ? 1 : 0, check, check,
                                               {{sequence, uint16_t(sequence - 1), Stream(height).video.units[i]}});
    avi_fixture::FrameRecord record;
    record.time = 1700000000;
    record.flags = recordFlags;
    // Without a record the group goes in as built, not through Tkv1FrameData, so `recordFlags`
    // does not change its bytes.
    if (!withRecord) return avi_fixture::Tkv1Sample(0x01, record, group);
    return avi_fixture::Tkv1Sample(0x02, record, avi_fixture::Tkv1FrameData(recordFlags, group));
}

// Hands the result of Transform back, so that callers can tell a delivered picture (S_OK) from a
// dropped one (S_FALSE).
HRESULT Feed(CTransformFilter& f, const Bytes& data, CTestSample& out, bool preroll = false) {
    CTestSample in(data, preroll);
    const HRESULT hr = f.Transform(&in, &out);
    EXPECT_EQ(in.Data(), data);  // the input is left as it came
    return hr;
}

TEST(Tkv1VideoDecoder, TypesOfTheOlderForm) {
    auto f = NewFilter();
    const struct {
        CMediaType type;
        HRESULT result;
    } inputs[] = {
        {VideoType(zr_filters::kCodeTkv1, 352, 240), S_OK},
        {VideoType(zr_filters::kCodeTkv1, 352, 288, FormatType::VideoInfo2, 4, 3), S_OK},
        {VideoType(zr_filters::kCodeTkv1, 0, 240), VFW_E_TYPE_NOT_ACCEPTED},
        {VideoType(zr_filters::kCodeTkv2, 352, 240), VFW_E_TYPE_NOT_ACCEPTED},
    };
    for (const auto& c : inputs) EXPECT_EQ(f->CheckInputType(&c.type), c.result);

    ASSERT_TRUE(
        zr_filters_test::Connect(*f, VideoType(zr_filters::kCodeTkv1, 352, 288, FormatType::VideoInfo2, 4, 3), 0));
    // The input was connected as VideoInfo2 with an aspect of 4 : 3, yet the types offered at all
    // three positions must be plain VideoInfo.
    for (int position = 0; position < 3; ++position) {
        CMediaType out;
        ASSERT_EQ(f->GetMediaType(position, &out), S_OK);
        EXPECT_EQ(out.formattype, FormatType::VideoInfo);
        EXPECT_EQ(out.cbFormat, uint32_t(kVideoInfoSize));
        EXPECT_EQ(FormatInt32(out, kVideoInfoHeaderAt + kBiWidth), 352);
    }
    CMediaType yv12;
    ASSERT_EQ(f->GetMediaType(kIyuv, &yv12), S_OK);
    // Bytes 59 56 31 32 in memory, which spell YV12. The rest of the type is what the filter
    // itself offered, so only the subtype can cause the refusal.
    yv12.subtype = 0x32315659;
    EXPECT_EQ(f->SetMediaType(PINDIR_OUTPUT, &yv12), VFW_E_TYPE_NOT_ACCEPTED);
    // 4 x width x height, whatever the stride.
    zr_filters_test::CTestAllocator allocator(4 * 352 * 288);
    // Left at zero, so the 405504 bytes asked for below are the filter's own figure and not a
    // request passed through.
    ALLOCATOR_PROPERTIES props{};
    EXPECT_EQ(f->DecideBufferSize(&allocator, &props), S_OK);
    EXPECT_EQ(allocator.asked.cbBuffer, 4 * 352 * 288);
}

// However the recorder stored the frame (the bytes it skips, its words
// big-endian behind them), the first sub-picture decodes into the output,
// straight into planar outputs or through the work buffer into packed ones.
TEST(Tkv1VideoDecoder, StoredFormsDecode) {
    // The PAL row sets the lowest bit as well: 0x02 becomes 0x03 and 0x08 becomes 0x09, together
    // with the height of 288.
    const struct {
        const char* name;
        int height;
        uint8_t keyFlags, otherFlags;
    } cases[] = {
        {"digest, check word", 240, 0x02, 0x08},
        {"PAL digest, PAL check word", 288, 0x03, 0x09},
    };
    for (const auto& c : cases) {
        for (const int position : {kIyuv, kYuy2}) {
            // Each height and output type gets a new filter, because the sync mark and the last
            // sequence number are state that outlives a sample.
            auto f = Connected(c.height, position);
            // The order matters: pictures 1 and 2 are checked against the sequence number of the
            // one before.
            for (size_t i = 0; i < 3; ++i) {
                const uint8_t flags = i == 0 ? c.keyFlags : c.otherFlags;
                CTestSample out = CTestSample::Output(size_t(4) * 352 * size_t(c.height));
                ASSERT_EQ(Feed(*f, Sample(c.height, i, flags), out), S_OK) << c.name << " " << i;
                // Only the first picture a filter delivers is marked as a sync point.
                EXPECT_EQ(out.Sync(), i == 0);
                // Deblocked after decoding: close to the reference picture.
                const auto& expected = Stream(c.height).pictures[i];
                // Starts as a copy of the reference, so the packed branch below needs to replace
                // nothing but the luma that is compared.
                test_media::Picture shown = expected;
                if (position == kIyuv) {
                    shown = IyuvFrame(out.Data(), 352, c.height);
                } else {
                    // YUY2 stores Y U Y V, so luma sample k lies at byte 2k; this holds across
                    // rows because they follow each other without padding.
                    for (size_t k = 0; k < shown.y.size(); ++k) shown.y[k] = out.Data()[2 * k];
                }
                EXPECT_LT(zr_filters_test::MeanLumaDifference(shown, expected), 1.0) << c.name << " " << i;
            }
        }
    }
}

// The recording time is drawn where the record asks for it, and on samples
// that carry no record.
TEST(Tkv1VideoDecoder, TimeText) {
    // A new filter for each call decodes picture 0 from the same starting state, so the results
    // can be compared sample by sample.
    auto shown = [](uint8_t flags, bool withRecord) {
        auto f = Connected(240);
        CTestSample out = CTestSample::Output(size_t(4) * 352 * 240);
        EXPECT_EQ(Feed(*f, Sample(240, 0, flags, withRecord), out), S_OK);
        return IyuvFrame(out.Data(), 352, 240);
    };
    const auto plain = shown(0x02, true);
    EXPECT_LT(zr_filters_test::MeanLumaDifference(plain, Stream(240).pictures[0]), 1.0);
    // 0x06 is the plain 0x02 with 0x04 added, the bit that asks for the text; the other pair has
    // no record at all.
    for (const auto& [flags, withRecord] : {std::pair{uint8_t(0x06), true}, std::pair{uint8_t(0), false}}) {
        const auto drawn = shown(flags, withRecord);
        // The two calls split the 240 rows at row 200: nothing may differ above it, and something
        // must differ in the 40 rows below.
        EXPECT_EQ(zr_filters_test::LumaDifferences(drawn, plain, 0, 200), 0) << int(flags);
        EXPECT_GT(zr_filters_test::LumaDifferences(drawn, plain, 200, 40), 0) << int(flags);
    }
}

// Samples without picture or with a broken group are dropped; the next key
// picture decodes again.
TEST(Tkv1VideoDecoder, DroppedSamplesAndRecovery) {
    const Bytes good = Sample(240, 0, 0x02);
    // Changes a single byte of a group that is otherwise well formed, so a drop can be put down to
    // that byte.
    auto withGroupByte = [](size_t at, uint8_t value) {
        const Bytes group = avi_fixture::Tkv1Group(0, 0, 0, {{1, 0, Stream(240).video.units[0]}});
        Bytes changed = group;
        changed[at] = value;
        return avi_fixture::Tkv1Sample(0x01, {}, changed);
    };
    const struct {
        const char* name;
        Bytes sample;
    } cases[] = {
        {"flags word 0", avi_fixture::Tkv1Sample(0, {}, Bytes(64, 0))},
        {"cut in the record", Bytes(good.begin(), good.begin() + 10)},
        {"cut before the group", Bytes(good.begin(), good.begin() + 70)},
        {"standard 2", withGroupByte(0, 2)},
        {"count code 3", withGroupByte(1, 3)},
        {"a sub-picture longer than the sample", withGroupByte(5, 0x7F)},
        {"a reference that is not the last picture", Sample(240, 2, 0x08)},
        {"not MPEG-4", avi_fixture::Tkv1Sample(0x01, {}, avi_fixture::Tkv1Group(0, 0, 0, {{2, 1, Bytes(400, 0x33)}}))},
    };
    auto f = Connected(240);
    CTestSample out = CTestSample::Output(size_t(4) * 352 * 240);
    // Leaves 10 as the last sequence number. The case built from picture 2 names 11 as its
    // reference and must fail on that.
    ASSERT_EQ(Feed(*f, good, out), S_OK);
    // All cases go through the same filter, so the recovery below is tested after the whole series
    // of failures.
    for (const auto& c : cases) EXPECT_EQ(Feed(*f, c.sample, out), S_FALSE) << c.name;
    CTestSample next = CTestSample::Output(size_t(4) * 352 * 240);
    // Unchecked, since picture 1, which it names as its reference, was never fed. The separate
    // output sample keeps the first picture from passing for this one.
    ASSERT_EQ(Feed(*f, Sample(240, 2, 0x02, true, false), next), S_OK);
    EXPECT_LT(zr_filters_test::MeanLumaDifference(IyuvFrame(next.Data(), 352, 240), Stream(240).pictures[2]), 1.0);
}

TEST(Tkv1VideoDecoder, PrerollIsDecodedNotDelivered) {
    auto f = Connected(240);
    // Filled with 0xEE so that a write to the output would show.
    CTestSample preroll = CTestSample::Output(size_t(4) * 352 * 240, 0xEE);
    EXPECT_EQ(Feed(*f, Sample(240, 0, 0x02), preroll, true), S_FALSE);
    EXPECT_EQ(preroll.Data()[0], 0xEE);
    // S_FALSE alone would also fit a dropped sample; the sequence number shows that the picture
    // was decoded.
    EXPECT_EQ(f->Decoder().LastSequence(), 10);
    CTestSample out = CTestSample::Output(size_t(4) * 352 * 240);
    // This picture is checked against sequence 10, so it decodes only if the preroll picture was
    // kept as its reference.
    ASSERT_EQ(Feed(*f, Sample(240, 1, 0x08), out), S_OK);
    EXPECT_LT(zr_filters_test::MeanLumaDifference(IyuvFrame(out.Data(), 352, 240), Stream(240).pictures[1]), 1.0);
}

}  // namespace
}  // namespace tk9855_video
