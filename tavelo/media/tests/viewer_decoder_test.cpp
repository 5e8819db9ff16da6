#include "tavelo/media/viewer_h264_decoder.h"
#include "tavelo/media/viewer_mjpeg_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/media/color_convert.h"
#include "platform/media/pixel_filters.h"
#include "testing/media/test_media.h"

namespace {

using tavelo::CViewerH264Decoder;
using tavelo::CViewerMjpegDecoder;
using test_media::VideoCodec;

constexpr uint32_t kRoom = 2592u * 1952u * 3u + 1u;

// The 8-byte wrapper of a frame of `total` bytes (wrapper included).
std::vector<uint8_t> Wrap(const std::vector<uint8_t>& unit, uint32_t word) {
    std::vector<uint8_t> out(8, 0);
    std::memcpy(out.data(), &word, 4);
    out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

uint32_t WrapperWord(size_t total) { return uint32_t(total) << 2; }

// What the viewer should show of a reference picture: BGR of the planes,
// with the Y plane median-filtered first when asked.
std::vector<uint8_t> ExpectedBgr(const test_media::Picture& p, bool deinterlace) {
    std::vector<uint8_t> y = p.y, u = p.u, v = p.v;
    if (deinterlace) media::MedianDeinterlace(y.data(), p.width, p.width, p.height);
    std::vector<uint8_t> out(size_t(p.width) * size_t(p.height) * 3);
    media::ConvertFromPlanar({y.data(), u.data(), v.data(), p.width, p.width / 2}, out.data(), p.width * 3,
                             media::PackedFormat::BGR24, p.width, p.height, false);
    return out;
}

TEST(ViewerH264Decoder, StuffingHeaderGivesTheFrameLength) {
    // An IDR unit placed beyond the wrapper's length is not part of the frame.
    const auto video = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 1, 1);
    std::vector<uint8_t> frame(1016, 0xAA);
    frame.insert(frame.end(), video.units[0].begin(), video.units[0].end());
    struct Case {
        uint32_t word;
        bool key;
    } cases[] = {
        {0x00001000, false},                      // 1,024 bytes: 1,016 of NAL data
        {WrapperWord(frame.size() + 8), true},    // the whole frame
        {WrapperWord(frame.size() + 64), false},  // longer than the data: refused
    };
    CViewerH264Decoder decoder;
    ASSERT_TRUE(decoder.Open());
    decoder.SetStuffing(TRUE);
    for (const auto& c : cases) {
        const auto wrapped = Wrap(frame, c.word);
        EXPECT_EQ(decoder.IsKeyFrame(wrapped.data(), int32_t(wrapped.size())) != FALSE, c.key) << std::hex << c.word;
        EXPECT_EQ(decoder.HasPicture(wrapped.data(), int32_t(wrapped.size())) != FALSE, c.key) << std::hex << c.word;
    }
    decoder.SetStuffing(FALSE);
    EXPECT_TRUE(decoder.IsKeyFrame(video.units[0].data(), int32_t(video.units[0].size())));
}

TEST(ViewerH264Decoder, PackedOutputIsDeinterlacedAt480And576LinesOnly) {
    struct Case {
        int width, height;
        bool deinterlaced;
    } cases[] = {{720, 576, true}, {704, 480, true}, {720, 288, false}, {352, 240, false}};
    std::vector<uint8_t> out(kRoom);
    for (const auto& c : cases) {
        const auto video = test_media::EncodeVideo(VideoCodec::H264, c.width, c.height, 2, 2);
        const auto reference = test_media::ReferenceDecode(VideoCodec::H264, video);
        CViewerH264Decoder decoder;
        ASSERT_TRUE(decoder.Open());
        decoder.SetOutputFormat(tavelo::VIEWER_PICTURE_BGR24);
        int32_t w = 0, h = 0;
        ASSERT_TRUE(
            decoder.Decode(1, out.data(), kRoom, &w, &h, video.units[0].data(), int32_t(video.units[0].size()), TRUE));
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        const auto expected = ExpectedBgr(reference[0], c.deinterlaced);
        EXPECT_EQ(std::memcmp(out.data(), expected.data(), expected.size()), 0) << c.width << "x" << c.height;
        if (c.deinterlaced) {
            const auto plain = ExpectedBgr(reference[0], false);
            EXPECT_NE(std::memcmp(out.data(), plain.data(), plain.size()), 0);
        }
    }
}

// A decoder's picture in padded planes, the chroma planes at strides of
// their own: each packed format, filtered or not, is the tight picture's
// (median-filtered first when asked), and the decoder's planes are left as
// they were.
TEST(ViewerH264Decoder, PackedOutputReadsPaddedPlanesWhereTheyLie) {
    const int w = 64, h = 24, yStride = w + 16, uStride = w / 2 + 8, vStride = w / 2 + 24;
    std::vector<uint8_t> y(size_t(yStride) * h), u(size_t(uStride) * h / 2), v(size_t(vStride) * h / 2);
    for (size_t i = 0; i < y.size(); ++i) y[i] = uint8_t((i * 37) ^ (i >> 3));
    for (size_t i = 0; i < u.size(); ++i) u[i] = uint8_t(i * 11 + 3);
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 5 + 90);
    std::vector<uint8_t> ty(size_t(w) * h), tu(size_t(w / 2) * (h / 2)), tv(tu.size());
    for (int r = 0; r < h; ++r) std::memcpy(&ty[size_t(r) * w], &y[size_t(r) * yStride], size_t(w));
    for (int r = 0; r < h / 2; ++r) {
        std::memcpy(&tu[size_t(r) * (w / 2)], &u[size_t(r) * uStride], size_t(w / 2));
        std::memcpy(&tv[size_t(r) * (w / 2)], &v[size_t(r) * vStride], size_t(w / 2));
    }
    std::vector<uint8_t> vAtUStride(u.size());
    for (int r = 0; r < h / 2; ++r)
        std::memcpy(&vAtUStride[size_t(r) * uStride], &tv[size_t(r) * (w / 2)], size_t(w / 2));
    const auto keptY = y, keptU = u, keptV = v;
    for (const int format : {int(tavelo::VIEWER_PICTURE_YUY2), int(tavelo::VIEWER_PICTURE_BGR24)}) {
        const media::PackedFormat packed =
            format == tavelo::VIEWER_PICTURE_YUY2 ? media::PackedFormat::YUY2 : media::PackedFormat::BGR24;
        const int bpp = media::BytesPerPixel(packed);
        for (const bool deinterlace : {false, true}) {
            // V at U's stride (read in place) and at a stride of its own (gathered).
            for (const int vAt : {uStride, vStride}) {
                SCOPED_TRACE(std::to_string(format) + (deinterlace ? " filtered" : "") + " V stride " +
                             std::to_string(vAt));
                uint8_t* vPlane = vAt == vStride ? v.data() : vAtUStride.data();
                const tagDecodedPicture picture{w, h, y.data(), u.data(), vPlane, 0, yStride, uStride, vAt, 0};
                std::vector<uint8_t> expectedY = ty;
                if (deinterlace) media::MedianDeinterlace(expectedY.data(), w, w, h);
                std::vector<uint8_t> expected(size_t(w) * h * bpp), out(expected.size() + 1, 0xAB);
                ASSERT_TRUE(media::ConvertFromPlanar({expectedY.data(), tu.data(), tv.data(), w, w / 2},
                                                     expected.data(), w * bpp, packed, w, h, false));
                std::vector<uint8_t> scratch;
                ASSERT_TRUE(tavelo::WriteViewerPicture(picture, format, deinterlace, out.data(), uint32_t(out.size()),
                                                       scratch));
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
                EXPECT_EQ(out.back(), 0xAB);
            }
        }
    }
    EXPECT_EQ(y, keptY);
    EXPECT_EQ(u, keptU);
    EXPECT_EQ(v, keptV);
}

TEST(ViewerH264Decoder, PlanarOutputIsThePictureAsDecoded) {
    const auto video = test_media::EncodeVideo(VideoCodec::H264, 704, 480, 1, 1);
    const auto reference = test_media::ReferenceDecode(VideoCodec::H264, video);
    CViewerH264Decoder decoder;
    ASSERT_TRUE(decoder.Open());
    decoder.SetOutputFormat(tavelo::VIEWER_PICTURE_I420);
    std::vector<uint8_t> out(kRoom);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(
        decoder.Decode(1, out.data(), kRoom, &w, &h, video.units[0].data(), int32_t(video.units[0].size()), TRUE));
    const auto& p = reference[0];
    std::vector<uint8_t> planar = p.y;
    planar.insert(planar.end(), p.u.begin(), p.u.end());
    planar.insert(planar.end(), p.v.begin(), p.v.end());
    EXPECT_EQ(std::memcmp(out.data(), planar.data(), planar.size()), 0);
}

TEST(ViewerH264Decoder, GapsAndStreamChangesWaitForTheNextKeyFrame) {
    const auto video = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 10, 5);
    CViewerH264Decoder decoder;
    ASSERT_TRUE(decoder.Open());
    std::vector<uint8_t> out(kRoom);
    int32_t w = 0, h = 0;
    auto decode = [&](int key, size_t i) {
        return decoder.Decode(key, out.data(), kRoom, &w, &h, video.units[i].data(), int32_t(video.units[i].size()),
                              TRUE) != FALSE;
    };
    EXPECT_TRUE(decode(1, 0));
    EXPECT_TRUE(decode(1, 1));
    // Frame 2 is missing: frame 3's frame_num does not follow on.
    EXPECT_FALSE(decode(1, 3));
    EXPECT_EQ(decoder.GetLastDecodeError(), tavelo::VIEWER_DECODE_WAIT_KEY);
    EXPECT_EQ(w, 0);
    EXPECT_FALSE(decode(1, 4));
    EXPECT_TRUE(decode(1, 5));  // the next IDR
    EXPECT_EQ(decoder.GetLastDecodeError(), tavelo::VIEWER_DECODE_OK);
    EXPECT_EQ(w, 352);
    EXPECT_TRUE(decode(1, 6));
    // Another stream key: its predicted slices wait for a key frame.
    EXPECT_FALSE(decode(2, 7));
    EXPECT_EQ(decoder.GetLastDecodeError(), tavelo::VIEWER_DECODE_WAIT_KEY);
}

TEST(ViewerH264Decoder, ANewSizeReopensAndDecodesInTheSameCall) {
    const auto small = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 1, 1);
    const auto large = test_media::EncodeVideo(VideoCodec::H264, 704, 480, 1, 1);
    CViewerH264Decoder decoder;
    ASSERT_TRUE(decoder.Open());
    std::vector<uint8_t> out(kRoom);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(
        decoder.Decode(1, out.data(), kRoom, &w, &h, small.units[0].data(), int32_t(small.units[0].size()), TRUE));
    ASSERT_TRUE(
        decoder.Decode(1, out.data(), kRoom, &w, &h, large.units[0].data(), int32_t(large.units[0].size()), TRUE));
    EXPECT_EQ(w, 704);
    EXPECT_EQ(h, 480);
}

TEST(ViewerH264Decoder, DataWithoutUnitsFails) {
    CViewerH264Decoder decoder;
    ASSERT_TRUE(decoder.Open());
    std::vector<uint8_t> out(kRoom);
    const std::vector<uint8_t> junk(64, 0x55);
    int32_t w = 7, h = 7;
    EXPECT_FALSE(decoder.Decode(1, out.data(), kRoom, &w, &h, junk.data(), int32_t(junk.size()), TRUE));
    EXPECT_EQ(decoder.GetLastDecodeError(), tavelo::VIEWER_DECODE_NO_UNIT);
    EXPECT_EQ(w, 0);
    EXPECT_FALSE(decoder.Decode(1, out.data(), kRoom, &w, &h, nullptr, 0, TRUE));
}

TEST(ViewerMjpegDecoder, DecodesToTheSizeWordAndRefusesDamage) {
    const auto video = test_media::EncodeVideo(VideoCodec::Mjpeg, 352, 240, 1);
    CViewerMjpegDecoder decoder;
    ASSERT_TRUE(decoder.Open());
    decoder.SetOutputFormat(tavelo::VIEWER_PICTURE_BGR24);
    std::vector<uint8_t> out(kRoom);
    EXPECT_EQ(decoder.Decode(out.data(), kRoom, video.units[0].data(), int32_t(video.units[0].size())),
              (240u << 16) | 352u);
    EXPECT_EQ(decoder.Width(), 352);
    EXPECT_EQ(decoder.Height(), 240);
    const std::vector<uint8_t> cut(video.units[0].begin(), video.units[0].begin() + 40);
    EXPECT_EQ(decoder.Decode(out.data(), kRoom, cut.data(), int32_t(cut.size())), 0u);
    EXPECT_EQ(decoder.GetLastDecodeError(), tavelo::VIEWER_DECODE_NO_UNIT);
    decoder.Close();
    EXPECT_EQ(decoder.Decode(out.data(), kRoom, video.units[0].data(), int32_t(video.units[0].size())), 0u);
}

}  // namespace
