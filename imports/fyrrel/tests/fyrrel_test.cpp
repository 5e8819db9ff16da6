#include "imports/fyrrel/fyrrel.h"

#include <gtest/gtest.h>

#include "testing/media/test_media.h"

namespace {

using test_media::VideoCodec;

struct Handle {
    void* h = Fyrrel_create_decoder();
    ~Handle() { Fyrrel_delete_decoder(h); }
};

int Decode(Handle& d, const std::vector<uint8_t>& unit, tagDecodedPicture* pic) {
    return Fyrrel_decode_frame(d.h, pic, unit.data(), int32_t(unit.size()));
}

test_media::Picture Pack(const tagDecodedPicture& p) {
    return test_media::PackPlanes(p.width, p.height, p.y, p.yStride, p.u, p.uStride, p.v, p.vStride);
}

TEST(Fyrrel, EverySizeMatchesLibavcodec) {
    for (const auto& size : test_media::SampleSizes()) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const auto video = test_media::EncodeVideo(VideoCodec::Mjpeg, size.width, size.height, 3, 1);
        const auto reference = test_media::ReferenceDecode(VideoCodec::Mjpeg, video);
        ASSERT_EQ(reference.size(), 3u);
        Handle d;
        ASSERT_NE(d.h, nullptr);
        for (size_t i = 0; i < 3; ++i) {
            tagDecodedPicture pic{};
            ASSERT_GT(Decode(d, video.units[i], &pic), 0) << i;
            EXPECT_TRUE(Pack(pic) == reference[i]) << i;
        }
    }
}

TEST(Fyrrel, BrokenPictureFailsAndTheNextOneDecodes) {
    const auto video = test_media::EncodeVideo(VideoCodec::Mjpeg, 352, 240, 3, 1);
    const auto reference = test_media::ReferenceDecode(VideoCodec::Mjpeg, video);
    Handle d;
    tagDecodedPicture pic{};
    auto header = video.units[0];
    header.resize(200);  // tables only, no scan data
    std::vector<uint8_t> noise(3000);
    uint32_t x = 99;
    for (auto& b : noise) b = uint8_t((x = x * 1103515245 + 12345) >> 24);
    EXPECT_LE(Decode(d, header, &pic), 0);
    EXPECT_LE(Decode(d, noise, &pic), 0);
    EXPECT_LT(Fyrrel_decode_frame(nullptr, &pic, video.units[0].data(), 100), 0);
    EXPECT_LT(Fyrrel_decode_frame(d.h, &pic, nullptr, 100), 0);
    EXPECT_LT(Fyrrel_decode_frame(d.h, &pic, video.units[0].data(), 0), 0);
    ASSERT_GT(Decode(d, video.units[2], &pic), 0);
    EXPECT_TRUE(Pack(pic) == reference[2]);
}

}  // namespace
