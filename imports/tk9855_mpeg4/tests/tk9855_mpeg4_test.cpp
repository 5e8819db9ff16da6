#include "imports/tk9855_mpeg4/tk9855_mpeg4.h"

#include <gtest/gtest.h>

#include "testing/media/test_media.h"

namespace {

using test_media::VideoCodec;

struct Handle {
    explicit Handle(bool simple = false) : h(simple ? ffmpeg4_create_decoder_s() : ffmpeg4_create_decoder()) {}
    ~Handle() { ffmpeg4_delete_decoder(h); }
    void* h;
};

int Decode(Handle& d, const std::vector<uint8_t>& unit, tagDecodedPicture* pic) {
    return ffmpeg4_decode_frame(d.h, pic, unit.data(), int32_t(unit.size()));
}

test_media::Picture Pack(const tagDecodedPicture& p) {
    return test_media::PackPlanes(p.width, p.height, p.y, p.yStride, p.u, p.uStride, p.v, p.vStride);
}

TEST(Tk9855Mpeg4, EverySizeWithAndWithoutVolMatchesLibavcodec) {
    for (VideoCodec codec : {VideoCodec::Mpeg4, VideoCodec::Mpeg4NoVol}) {
        for (const auto& size : test_media::SampleSizes()) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                         (codec == VideoCodec::Mpeg4 ? " vol" : " no vol"));
            const auto video = test_media::EncodeVideo(codec, size.width, size.height, 6, 3);
            const auto reference = test_media::ReferenceDecode(codec, video);
            ASSERT_EQ(reference.size(), 6u);
            Handle d;
            ASSERT_NE(d.h, nullptr);
            ffmpeg4_workaround(d.h, 1);
            tagDecodedPicture pic{};
            // A VOL header on its own configures the decoder and gives no picture.
            if (!video.extradata.empty()) {
                EXPECT_EQ(Decode(d, video.extradata, &pic), 0);
            }
            for (size_t i = 0; i < 6; ++i) {
                ASSERT_GT(Decode(d, video.units[i], &pic), 0) << i;
                EXPECT_TRUE(Pack(pic) == reference[i]) << i;
            }
        }
    }
}

TEST(Tk9855Mpeg4, QuantiserTableHoldsTheEncodersQuantiser) {
    // The samples are coded at a fixed quantiser of 4.
    const auto video = test_media::EncodeVideo(VideoCodec::Mpeg4, 352, 240, 2, 2);
    Handle d;
    EXPECT_EQ(ffmpeg4_get_quants(d.h), nullptr);
    tagDecodedPicture pic{};
    ASSERT_GT(Decode(d, video.units[0], &pic), 0);
    const uint8_t* q = ffmpeg4_get_quants(d.h);
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < (352 / 16) * (240 / 16); ++i) ASSERT_EQ(q[i], 4) << i;

    Handle simple(true);
    ASSERT_GT(ffmpeg4_decode_frame_s(simple.h, &pic, video.units[0].data(), int32_t(video.units[0].size())), 0);
    EXPECT_EQ(ffmpeg4_get_quants(simple.h), nullptr);
    EXPECT_NE(ffmpeg4_mm_support() & 1u, 0u);
}

TEST(Tk9855Mpeg4, CorruptVopFailsAndNextIntraRecovers) {
    const auto video = test_media::EncodeVideo(VideoCodec::Mpeg4, 352, 240, 6, 3);
    const auto reference = test_media::ReferenceDecode(VideoCodec::Mpeg4, video);
    Handle d;
    tagDecodedPicture pic{};
    ASSERT_GT(Decode(d, video.units[0], &pic), 0);
    auto broken = video.units[1];
    for (size_t i = 8; i < broken.size(); ++i) broken[i] = uint8_t(broken[i] * 37 + 11);
    EXPECT_LE(Decode(d, broken, &pic), 0);
    EXPECT_LT(ffmpeg4_decode_frame(nullptr, &pic, broken.data(), 10), 0);
    EXPECT_LT(ffmpeg4_decode_frame(d.h, &pic, broken.data(), -1), 0);
    ASSERT_GT(Decode(d, video.units[3], &pic), 0);
    EXPECT_TRUE(Pack(pic) == reference[3]);
    ASSERT_GT(Decode(d, video.units[4], &pic), 0);
    EXPECT_TRUE(Pack(pic) == reference[4]);
}

}  // namespace
