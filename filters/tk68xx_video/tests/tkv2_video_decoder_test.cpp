#include "filters/tk68xx_video/tkv2_video_decoder.h"

#include <gtest/gtest.h>

#include <memory>

#include "filters/common/test_support/expected_pictures.h"
#include "filters/common/test_support/filter_types.h"
#include "filters/common/test_support/test_sample.h"
#include "filters/common/tkv_samples.h"
#include "testing/avi_fixture/avi_fixture.h"
#include "testing/media/test_media.h"

namespace tk68xx_video {
namespace {

using namespace dshow;
using avi_fixture::Bytes;
using test_media::VideoCodec;
using zr_filters_test::CTestSample;
using zr_filters_test::IyuvFrame;
using zr_filters_test::VideoType;

constexpr int kIyuv = 1;  // output type position

std::unique_ptr<CTransformFilter> Connected(int width, int height) {
    HRESULT hr = E_FAIL;
    std::unique_ptr<CTransformFilter> f(CTkv2VideoDecoder::CreateInstance(&hr));
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(zr_filters_test::Connect(*f, VideoType(zr_filters::kCodeTkv2, width, height), kIyuv));
    return f;
}

struct tagStream {
    test_media::EncodedVideo video;
    std::vector<test_media::Picture> pictures;
};

const tagStream& FullWidth() {
    static const tagStream s = [] {
        tagStream t{test_media::EncodeVideo(VideoCodec::H264, 704, 480, 3, 2), {}};
        t.pictures = test_media::ReferenceDecode(VideoCodec::H264, t.video);
        return t;
    }();
    return s;
}

// Picture `i` in its wrapper behind a frame record of `flags`; the
// counter counts pictures.
Bytes Sample(size_t i, uint8_t flags, uint32_t counter) {
    avi_fixture::FrameRecord record;
    record.time = 1700000000;
    record.flags = flags;
    return avi_fixture::Tkv2Sample(1, record, avi_fixture::Tkv2Wrapped(FullWidth().video.units[i], counter));
}

HRESULT Feed(CTransformFilter& f, const Bytes& data, CTestSample& out) {
    CTestSample in(data);
    return f.Transform(&in, &out);
}

CTestSample Output(uint8_t fill = 0xEE) { return CTestSample::Output(size_t(352) * 240 * 3 / 2, fill); }

// Full-width pictures come out at the stream's 352 x 240, halved, not
// de-interlaced; the record's text flag adds the time at the bottom.
TEST(Tkv2VideoDecoder, FullWidthPicturesAreHalved) {
    auto f = Connected(352, 240);
    for (size_t i = 0; i < 2; ++i) {
        const uint8_t flags = uint8_t((i == 0 ? 0x02 : 0) | (i == 1 ? 0x04 : 0));
        CTestSample out = Output();
        ASSERT_EQ(Feed(*f, Sample(i, flags, uint32_t(i)), out), S_OK) << i;
        EXPECT_EQ(out.Sync(), i == 0);
        const auto shown = IyuvFrame(out.Data(), 352, 240);
        const auto expected = zr_filters_test::Halved(FullWidth().pictures[i], 240);
        EXPECT_EQ(zr_filters_test::LumaDifferences(shown, expected, 0, 200), 0) << i;
        EXPECT_EQ(zr_filters_test::LumaDifferences(shown, expected, 200, 40) > 0, i == 1) << i;
        if (i == 0) {
            EXPECT_TRUE(shown == expected);
        }
    }
}

// A first word of 0 carries no picture: the output stays as it is, black
// before the first picture.
TEST(Tkv2VideoDecoder, SamplesWithoutPictureLeaveTheOutput) {
    auto f = Connected(352, 240);
    const Bytes none = avi_fixture::Tkv2Sample(0, {}, Bytes(20, 0x44));
    CTestSample first = Output();
    ASSERT_EQ(Feed(*f, none, first), S_OK);
    EXPECT_EQ(first.Data()[0], 0x10);
    EXPECT_EQ(first.Data()[352 * 240], 0x7F);
    CTestSample picture = Output();
    ASSERT_EQ(Feed(*f, Sample(0, 0x02, 0), picture), S_OK);
    CTestSample later = Output(0x5A);
    ASSERT_EQ(Feed(*f, none, later), S_OK);
    EXPECT_EQ(later.Data(), Bytes(352 * 240 * 3 / 2, 0x5A));
}

// Dropped: a wrapper longer than the sample, a picture of a size the
// filter does not take, a counter more than 15 ahead; the next IDR picture
// decodes.
TEST(Tkv2VideoDecoder, DroppedSamplesAndRecovery) {
    const auto small = test_media::EncodeVideo(VideoCodec::H264, 176, 144, 1);
    Bytes longWrapper = Sample(1, 0, 1);
    avi_fixture::Put32(longWrapper, 12, uint32_t(longWrapper.size() + 64) << 2);
    const struct {
        const char* name;
        Bytes sample;
    } cases[] = {
        {"cut in the record", Bytes(longWrapper.begin(), longWrapper.begin() + 9)},
        {"wrapper beyond the sample", longWrapper},
        {"unsupported size", avi_fixture::Tkv2Sample(1, {}, avi_fixture::Tkv2Wrapped(small.units[0], 1))},
        {"counter 16 ahead", Sample(1, 0, 16)},
    };
    auto f = Connected(352, 240);
    CTestSample out = Output();
    ASSERT_EQ(Feed(*f, Sample(0, 0x02, 0), out), S_OK);
    for (const auto& c : cases) EXPECT_EQ(Feed(*f, c.sample, out), S_FALSE) << c.name;
    CTestSample next = Output();
    ASSERT_EQ(Feed(*f, Sample(2, 0x02, 40), next), S_OK);
    EXPECT_TRUE(IyuvFrame(next.Data(), 352, 240) == zr_filters_test::Halved(FullWidth().pictures[2], 240));
}

// A new input type of a taller stream on the same filter: its pictures come
// out at the new size (the buffers follow it).
TEST(Tkv2VideoDecoder, TallerStreamTypeLater) {
    auto f = Connected(352, 240);
    CTestSample out = Output();
    ASSERT_EQ(Feed(*f, Sample(0, 0x06, 0), out), S_OK);
    const auto pal = test_media::EncodeVideo(VideoCodec::H264, 704, 576, 1);
    ASSERT_TRUE(zr_filters_test::Connect(*f, VideoType(zr_filters::kCodeTkv2, 352, 288), kIyuv));
    CTestSample taller = CTestSample::Output(size_t(352) * 288 * 3 / 2);
    avi_fixture::FrameRecord record;
    record.flags = 0x02;
    ASSERT_EQ(Feed(*f, avi_fixture::Tkv2Sample(1, record, avi_fixture::Tkv2Wrapped(pal.units[0], 1)), taller), S_OK);
    const auto expected = zr_filters_test::Halved(test_media::ReferenceDecode(VideoCodec::H264, pal)[0], 288);
    EXPECT_TRUE(IyuvFrame(taller.Data(), 352, 288) == expected);
}

}  // namespace
}  // namespace tk68xx_video
