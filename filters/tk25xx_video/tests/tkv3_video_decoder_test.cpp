#include "filters/tk25xx_video/tkv3_video_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "filters/common/test_support/expected_pictures.h"
#include "filters/common/test_support/filter_types.h"
#include "filters/common/test_support/test_sample.h"
#include "filters/common/tkv_samples.h"
#include "testing/avi_fixture/avi_fixture.h"
#include "testing/media/test_media.h"

namespace tk25xx_video {
namespace {

using namespace dshow;
using avi_fixture::Bytes;
using test_media::Picture;
using test_media::VideoCodec;
using zr_filters_test::CTestSample;
using zr_filters_test::IyuvFrame;
using zr_filters_test::VideoType;

constexpr int kIyuv = 1;  // output type position

std::unique_ptr<zr_filters::CTkv3StreamFilter> Connected(int width, int height, int position = kIyuv) {
    HRESULT hr = E_FAIL;
    std::unique_ptr<zr_filters::CTkv3StreamFilter> f(
        static_cast<zr_filters::CTkv3StreamFilter*>(CTkv3VideoDecoder::CreateInstance(&hr)));
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(zr_filters_test::Connect(*f, VideoType(zr_filters::kCodeTkv3, width, height), position));
    return f;
}

struct tagSampleForm {
    uint32_t version = 7;
    uint32_t codec = 6;
    uint8_t flags = 0;
    std::string title;
    int32_t zoneOffsetMinutes = 0;
};

tagSampleForm Form(uint32_t version, uint32_t codec = 6) {
    tagSampleForm form;
    form.version = version;
    form.codec = codec;
    return form;
}

// A sample as the recorder keeps it: the header of its version (version 7
// as 72 bytes), the frame record its flags make, the picture.
Bytes Sample(const tagSampleForm& form, const Bytes& picture) {
    avi_fixture::PrivateHeader header;
    header.version = form.version;
    header.codec = form.codec;
    header.dataLength = uint32_t(picture.size());
    header.title = form.title;
    Bytes zone;
    avi_fixture::Put32(zone, 0, uint32_t(form.zoneOffsetMinutes));
    std::copy(zone.begin(), zone.end(), header.zone.begin());
    avi_fixture::FrameRecord record;
    record.time = 1700000000;
    record.flags = form.flags;
    const size_t headerSize = form.version >= 7 ? 72 : avi_fixture::PrivateHeaderSize(form.version);
    const size_t recordSize = (form.flags & 0x02) ? 24 : (form.flags & 0x08) ? 10 : 8;
    return avi_fixture::Tkv3Sample(header, headerSize, record, recordSize, picture);
}

HRESULT Feed(CTransformFilter& f, const Bytes& data, CTestSample& out, bool preroll = false) {
    CTestSample in(data, preroll);
    return f.Transform(&in, &out);
}

CTestSample IyuvOutput(int width, int height, uint8_t fill = 0xEE) {
    return CTestSample::Output(size_t(width) * size_t(height) * 3 / 2, fill);
}

struct tagEncoded {
    test_media::EncodedVideo video;
    std::vector<Picture> pictures;
};

tagEncoded Encode(VideoCodec codec, int width, int height, int frames, int gop = 12) {
    tagEncoded e{test_media::EncodeVideo(codec, width, height, frames, gop), {}};
    e.pictures = test_media::ReferenceDecode(codec, e.video);
    return e;
}

// Full-width pictures in a 352-pixel stream come out at the stream's size,
// from every second row above 288 lines and averaged pixel pairs; a
// 720-pixel picture loses its 8 leftmost pixels first. Not de-interlaced:
// what is left has no more than 288 rows.
TEST(Tkv3VideoDecoder, FullWidthPicturesAreHalvedToTheStream) {
    const struct {
        uint32_t version, codec;
        int width, height, streamHeight;
    } cases[] = {
        {2, 0, 704, 576, 288},
        {3, 5, 720, 576, 288},
        {7, 6, 704, 480, 240},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        const tagEncoded e = Encode(VideoCodec::H264, c.width, c.height, 2);
        auto f = Connected(352, c.streamHeight);
        for (size_t i = 0; i < 2; ++i) {
            CTestSample out = IyuvOutput(352, c.streamHeight);
            ASSERT_EQ(Feed(*f, Sample(Form(c.version, c.codec), e.video.units[i]), out), S_OK);
            EXPECT_TRUE(IyuvFrame(out.Data(), 352, c.streamHeight) ==
                        zr_filters_test::Halved(e.pictures[i], c.streamHeight));
            EXPECT_EQ(out.Sync(), i == 0);
        }
    }
}

// Pictures of 480 or 576 lines that keep them are de-interlaced, whatever
// the version; pictures of versions 1 and 2 are not halved in a stream wider
// than 352 pixels.
TEST(Tkv3VideoDecoder, FullHeightPicturesOfAFullSizeStreamAreDeinterlaced) {
    const tagEncoded e = Encode(VideoCodec::H264, 704, 480, 1);
    for (const uint32_t version : {2u, 3u, 7u}) {
        auto f = Connected(704, 480);
        CTestSample out = IyuvOutput(704, 480);
        ASSERT_EQ(Feed(*f, Sample(Form(version, 5), e.video.units[0]), out), S_OK) << version;
        EXPECT_TRUE(IyuvFrame(out.Data(), 704, 480) == zr_filters_test::Deinterlaced(e.pictures[0])) << version;
    }
}

TEST(Tkv3VideoDecoder, OtherCodecsDecodeAtTheirOwnSize) {
    for (const auto& [codec, number] : {std::pair{VideoCodec::Mpeg4, 7u}, std::pair{VideoCodec::Mjpeg, 8u}}) {
        const tagEncoded e = Encode(codec, 352, 240, 2, 1);
        auto f = Connected(352, 240);
        for (size_t i = 0; i < 2; ++i) {
            CTestSample out = IyuvOutput(352, 240);
            ASSERT_EQ(Feed(*f, Sample(Form(7, number), e.video.units[i]), out), S_OK) << number;
            // Another decoder than the reference one: close, not the same.
            EXPECT_LT(zr_filters_test::MeanLumaDifference(IyuvFrame(out.Data(), 352, 240), e.pictures[i]), 2) << number;
        }
    }
}

// A sample of version 0 (or none at all) carries no picture: the output
// goes on as it stands, black for the first.
TEST(Tkv3VideoDecoder, SamplesWithoutPictureLeaveTheOutput) {
    const tagEncoded e = Encode(VideoCodec::H264, 352, 240, 1);
    auto f = Connected(352, 240);
    CTestSample first = IyuvOutput(352, 240);
    ASSERT_EQ(Feed(*f, Sample(Form(0), {}), first), S_OK);
    Picture black;
    black.width = 352;
    black.height = 240;
    black.y.assign(352 * 240, 0x10);
    black.u.assign(176 * 120, 0x7F);
    black.v = black.u;
    EXPECT_TRUE(IyuvFrame(first.Data(), 352, 240) == black);
    CTestSample decoded = IyuvOutput(352, 240);
    ASSERT_EQ(Feed(*f, Sample(Form(7, 6), e.video.units[0]), decoded), S_OK);
    for (const Bytes& empty : {Sample(Form(0), {}), Bytes{}}) {
        CTestSample out = IyuvOutput(352, 240, 0x5A);
        EXPECT_EQ(Feed(*f, empty, out), S_OK);
        EXPECT_EQ(out.Data(), Bytes(352 * 240 * 3 / 2, 0x5A));
    }
}

// The title, the zone and the text switch come from each sample's header
// and record; with the switch on, the title strip at the top and the time
// strip at the bottom are drawn over the picture.
TEST(Tkv3VideoDecoder, TextFromTheHeaderForThatSampleOnly) {
    const tagEncoded e = Encode(VideoCodec::H264, 352, 240, 3);
    auto f = Connected(352, 240);
    struct {
        tagSampleForm form;
        bool osdOn, zonePresent;
        const char* title;
    } cases[] = {
        {{6, 6, 0x04 | 0x10, "Gate 4", 120}, true, true, "Gate 4"},
        {{5, 6, 0x04, "", 0}, true, false, ""},
        {{6, 6, 0x00, "Yard", 0}, false, false, "Yard"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        CTestSample out = IyuvOutput(352, 240);
        ASSERT_EQ(Feed(*f, Sample(c.form, e.video.units[i]), out), S_OK) << i;
        const auto& state = f->TextState();
        EXPECT_EQ(state.osdOn, c.osdOn) << i;
        EXPECT_EQ(state.zonePresent, c.zonePresent) << i;
        EXPECT_STREQ(state.titleUtf8, c.title) << i;
        EXPECT_EQ(state.time, 1700000000u);
        if (c.zonePresent) {
            EXPECT_EQ(state.zone.Bias, -120);
        }
        const Picture shown = IyuvFrame(out.Data(), 352, 240);
        const int strip = 30;
        EXPECT_EQ(zr_filters_test::LumaDifferences(shown, e.pictures[i], strip, 240 - 2 * strip), 0) << i;
        EXPECT_EQ(zr_filters_test::LumaDifferences(shown, e.pictures[i], 240 - strip, strip) > 0, c.osdOn) << i;
        EXPECT_EQ(zr_filters_test::LumaDifferences(shown, e.pictures[i], 0, strip) > 0, c.osdOn && *c.title) << i;
    }
}

// Samples the filter cannot show are dropped without harm to the stream:
// the next key picture decodes as it should.
TEST(Tkv3VideoDecoder, DroppedSamplesAndRecovery) {
    const tagEncoded e = Encode(VideoCodec::H264, 352, 240, 3, 2);
    const tagEncoded small = Encode(VideoCodec::H264, 176, 144, 1);
    const Bytes good = Sample(Form(7, 6), e.video.units[0]);
    const struct {
        const char* name;
        Bytes sample;
    } cases[] = {
        {"header cut", Bytes(good.begin(), good.begin() + 40)},
        {"record cut", Bytes(good.begin(), good.begin() + 76)},
        {"version 2 of an unsupported size", Sample(Form(2), small.video.units[0])},
        {"codec 3", Sample(Form(7, 3), e.video.units[2])},
        {"not H.264", Sample(Form(7, 6), Bytes(500, 0x11))},
        {"not MPEG-4", Sample(Form(7, 7), Bytes(500, 0x11))},
        {"not JPEG", Sample(Form(7, 8), Bytes(500, 0x11))},
        {"the picture beyond the data length",
         [&] {
             Bytes s = good;
             avi_fixture::Put32(s, 8, 20);
             return s;
         }()},
    };
    auto f = Connected(352, 240);
    CTestSample out = IyuvOutput(352, 240);
    ASSERT_EQ(Feed(*f, good, out), S_OK);
    for (const auto& c : cases) EXPECT_EQ(Feed(*f, c.sample, out), S_FALSE) << c.name;
    CTestSample next = IyuvOutput(352, 240);
    ASSERT_EQ(Feed(*f, Sample(Form(7, 6), e.video.units[2]), next), S_OK);
    EXPECT_TRUE(IyuvFrame(next.Data(), 352, 240) == e.pictures[2]);
}

// Preroll samples keep the decoders' references without being delivered;
// Motion-JPEG keeps none, so its preroll samples are not even decoded.
TEST(Tkv3VideoDecoder, PrerollIsDecodedNotDelivered) {
    const tagEncoded e = Encode(VideoCodec::H264, 352, 240, 2);
    auto f = Connected(352, 240);
    CTestSample preroll = IyuvOutput(352, 240);
    EXPECT_EQ(Feed(*f, Sample(Form(7, 6), e.video.units[0]), preroll, true), S_FALSE);
    EXPECT_EQ(preroll.Data()[0], 0x10);  // cleared, no picture written
    CTestSample out = IyuvOutput(352, 240);
    ASSERT_EQ(Feed(*f, Sample(Form(7, 6), e.video.units[1]), out), S_OK);
    EXPECT_TRUE(IyuvFrame(out.Data(), 352, 240) == e.pictures[1]);

    const Bytes junk(100, 0x5A);
    for (const auto& [codec, sync] : {std::pair{8u, true}, std::pair{6u, false}, std::pair{7u, false}}) {
        auto g = Connected(352, 240);
        CTestSample o = IyuvOutput(352, 240);
        EXPECT_EQ(Feed(*g, Sample(Form(7, codec), junk), o, true), S_FALSE);
        EXPECT_EQ(o.Sync(), sync) << codec;
    }
}

TEST(Tkv3VideoDecoder, InputTypesAndBuffer) {
    HRESULT hr = E_FAIL;
    std::unique_ptr<CTransformFilter> f(CTkv3VideoDecoder::CreateInstance(&hr));
    const struct {
        CMediaType type;
        HRESULT result;
    } cases[] = {
        {VideoType(zr_filters::kCodeTkv3, 352, 240), S_OK},
        {VideoType(zr_filters::kCodeTkv3, 704, 576, FormatType::VideoInfo2, 4, 3), S_OK},
        {VideoType(zr_filters::kCodeTkv4, 352, 240), VFW_E_TYPE_NOT_ACCEPTED},
        {VideoType(0x34363248 /* H264 */, 352, 240), VFW_E_TYPE_NOT_ACCEPTED},
    };
    for (const auto& c : cases) EXPECT_EQ(f->CheckInputType(&c.type), c.result);
    // The output keeps the input's aspect ratio; 4 frames of YUY2 are asked.
    const CMediaType wide = VideoType(zr_filters::kCodeTkv3, 704, 576, FormatType::VideoInfo2, 4, 3);
    ASSERT_TRUE(zr_filters_test::Connect(*f, wide, 0));
    CMediaType out;
    ASSERT_EQ(f->GetMediaType(0, &out), S_OK);
    EXPECT_EQ(out.formattype, FormatType::VideoInfo2);
    EXPECT_EQ(FormatInt32(out, kVideoInfo2AspectXAt), 4);
    EXPECT_EQ(FormatInt32(out, kVideoInfo2AspectYAt), 3);
    zr_filters_test::CTestAllocator allocator(4 * 1408 * 576);
    ALLOCATOR_PROPERTIES props{};
    EXPECT_EQ(f->DecideBufferSize(&allocator, &props), S_OK);
    EXPECT_EQ(allocator.asked.cbBuffer, 4 * 1408 * 576);
}

}  // namespace
}  // namespace tk25xx_video
