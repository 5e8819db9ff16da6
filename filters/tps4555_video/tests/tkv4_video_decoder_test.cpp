/*
 * Feeds the TPS4555 decoder filter directly, checking which stream codes it accepts and that it
 * finds the coded picture behind headers and records of different lengths. The decoded output must
 * equal the reference decode exactly, so a wrong length shows up as a failed or differing picture.
 */
#include "filters/tps4555_video/tkv4_video_decoder.h"

#include <gtest/gtest.h>

#include <memory>

#include "filters/common/test_support/expected_pictures.h"
#include "filters/common/test_support/filter_types.h"
#include "filters/common/test_support/test_sample.h"
#include "filters/common/tkv_samples.h"
#include "testing/avi_fixture/avi_fixture.h"
#include "testing/media/test_media.h"

namespace tps4555_video {
namespace {

using namespace dshow;
using avi_fixture::Bytes;
using test_media::VideoCodec;
using zr_filters_test::CTestSample;
using zr_filters_test::IyuvFrame;
using zr_filters_test::VideoType;

constexpr int kIyuv = 1;  // output type position

std::unique_ptr<CTransformFilter> NewFilter() {
    HRESULT hr = E_FAIL;
    std::unique_ptr<CTransformFilter> f(CTkv4VideoDecoder::CreateInstance(&hr));
    EXPECT_EQ(hr, S_OK);
    return f;
}

TEST(Tkv4VideoDecoder, TakesBothCodes) {
    auto f = NewFilter();
    const struct {
        uint32_t code;
        HRESULT result;
    } cases[] = {
        {zr_filters::kCodeTkv3, S_OK},
        {zr_filters::kCodeTkv4, S_OK},
        {zr_filters::kCodeTkv2, VFW_E_TYPE_NOT_ACCEPTED},
    };
    for (const auto& c : cases) {
        const CMediaType type = VideoType(c.code, 704, 480);
        EXPECT_EQ(f->CheckInputType(&type), c.result) << c.code;
    }
}

// Version-7 headers are 76 bytes here, and a frame record with flag 0x40 is
// the 72-byte one whatever its other flags say.
TEST(Tkv4VideoDecoder, LongHeadersAndRecords) {
    const auto video = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 2);
    const auto pictures = test_media::ReferenceDecode(VideoCodec::H264, video);
    // One filter takes both samples in order, since the second picture may refer to the first.
    auto f = NewFilter();
    ASSERT_TRUE(zr_filters_test::Connect(*f, VideoType(zr_filters::kCodeTkv4, 352, 240), kIyuv));
    // 0x42 is 0x02 with 0x40 added, and that bit alone takes the record from 24 to 72 bytes.
    // Misreading it would put the start of the H.264 data off by 48 bytes.
    const struct {
        uint8_t flags;
        size_t recordSize;
    } records[] = {{0x02, 24}, {0x42, 72}};
    for (size_t i = 0; i < 2; ++i) {
        avi_fixture::PrivateHeader header;
        header.version = 7;
        header.codec = 6;
        header.dataLength = uint32_t(video.units[i].size());
        avi_fixture::FrameRecord record;
        record.flags = records[i].flags;
        const Bytes sample = avi_fixture::Tkv3Sample(header, 76, record, records[i].recordSize, video.units[i]);
        // Exactly one planar 4:2:0 picture, 126720 bytes.
        CTestSample in(sample), out = CTestSample::Output(size_t(352) * 240 * 3 / 2);
        ASSERT_EQ(f->Transform(&in, &out), S_OK) << i;
        EXPECT_TRUE(IyuvFrame(out.Data(), 352, 240) == pictures[i]) << i;
    }
}

}  // namespace
}  // namespace tps4555_video
