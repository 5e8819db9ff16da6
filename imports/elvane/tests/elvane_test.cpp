#include "imports/elvane/elvane.h"

#include <gtest/gtest.h>

#include <memory>

#include "testing/media/test_media.h"

namespace {

using test_media::VideoCodec;

struct Handle {
    void* h = Elvane_create_decoder();
    ~Handle() { Elvane_delete_decoder(h); }
};

test_media::Picture Pack(const tagDecodedPicture& p) {
    return test_media::PackPlanes(p.width, p.height, p.y, p.yStride, p.u, p.uStride, p.v, p.vStride);
}

int Decode(Handle& d, const std::vector<uint8_t>& unit, tagDecodedPicture* pic) {
    return Elvane_decode_frame(d.h, pic, unit.data(), int32_t(unit.size()));
}

TEST(Elvane, EverySizeMatchesLibavcodecAndTheEncodersFrameNum) {
    for (const auto& size : test_media::SampleSizes()) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const int frames = size.width > 1000 ? 5 : 9;
        const auto video = test_media::EncodeVideo(VideoCodec::H264, size.width, size.height, frames, 4);
        const auto reference = test_media::ReferenceDecode(VideoCodec::H264, video);
        ASSERT_EQ(reference.size(), size_t(frames));
        Handle d;
        ASSERT_NE(d.h, nullptr);
        for (int i = 0; i < frames; ++i) {
            tagDecodedPicture pic{};
            ASSERT_GT(Decode(d, video.units[size_t(i)], &pic), 0) << i;
            EXPECT_EQ(pic.frameNum, i % 4) << i;
            EXPECT_TRUE(Pack(pic) == reference[size_t(i)]) << i;
        }
    }
}

TEST(Elvane, DroppedPictureShowsAsFrameNumGap) {
    const auto video = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 6, 6);
    Handle d;
    std::vector<int> seen;
    for (size_t i : {0u, 1u, 3u, 4u}) {
        tagDecodedPicture pic{};
        if (Decode(d, video.units[i], &pic) > 0) seen.push_back(pic.frameNum);
        else seen.push_back(-100);
    }
    // The picture after the gap either fails or reports the skipped number.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], 0);
    EXPECT_EQ(seen[1], 1);
    EXPECT_NE(seen[2], 2);
    if (seen[2] != -100) {
        EXPECT_EQ(seen[2], 3);
    }
}

TEST(Elvane, CorruptPictureFailsAndNextKeyFrameRecovers) {
    const auto video = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 8, 4);
    const auto reference = test_media::ReferenceDecode(VideoCodec::H264, video);
    Handle d;
    tagDecodedPicture pic{};
    ASSERT_GT(Decode(d, video.units[0], &pic), 0);
    ASSERT_GT(Decode(d, video.units[1], &pic), 0);
    auto broken = video.units[2];
    broken.resize(broken.size() / 2);
    EXPECT_LE(Decode(d, broken, &pic), 0);
    ASSERT_GT(Decode(d, video.units[4], &pic), 0);
    EXPECT_EQ(pic.frameNum, 0);
    EXPECT_TRUE(Pack(pic) == reference[4]);
    ASSERT_GT(Decode(d, video.units[5], &pic), 0);
    EXPECT_TRUE(Pack(pic) == reference[5]);
}

TEST(Elvane, PicturesOutsideTheLimitsAreRefused) {
    struct Case {
        int width, height;
        bool accepted;
    };
    for (const Case c : {Case{2592, 1952, true}, Case{2608, 1952, false}, Case{2592, 1968, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto video = test_media::EncodeVideo(VideoCodec::H264, c.width, c.height, 2, 2);
        Handle d;
        tagDecodedPicture pic{};
        EXPECT_EQ(Decode(d, video.units[0], &pic) > 0, c.accepted);
        EXPECT_EQ(Decode(d, video.units[1], &pic) > 0, c.accepted);
    }
}

TEST(Elvane, BadCallsAndGarbageNeverDecode) {
    Handle d;
    tagDecodedPicture pic{};
    const uint8_t bytes[] = {0, 0, 0, 1, 0x65, 0xFF, 0x13, 0x00, 0x00, 0x01, 0x41, 0x9A, 0x00, 0x00, 0x03};
    EXPECT_LT(Elvane_decode_frame(nullptr, &pic, bytes, sizeof bytes), 0);
    EXPECT_LT(Elvane_decode_frame(d.h, nullptr, bytes, sizeof bytes), 0);
    EXPECT_LT(Elvane_decode_frame(d.h, &pic, nullptr, 4), 0);
    EXPECT_LT(Elvane_decode_frame(d.h, &pic, bytes, 0), 0);
    EXPECT_LE(Elvane_decode_frame(d.h, &pic, bytes, sizeof bytes), 0);
    std::vector<uint8_t> noise(4096);
    uint32_t x = 12345;
    for (auto& b : noise) b = uint8_t((x = x * 1103515245 + 12345) >> 24);
    for (size_t len : {1u, 5u, 64u, 4096u}) EXPECT_LE(Elvane_decode_frame(d.h, &pic, noise.data(), int32_t(len)), 0);
    // A good stream still decodes afterwards.
    const auto video = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 1, 1);
    EXPECT_GT(Decode(d, video.units[0], &pic), 0);
    Elvane_set_stuffing(d.h, 0);
    Elvane_set_stuffing(nullptr, 1);
    EXPECT_NE(Elvane_mm_support() & 1u, 0u);
}

}  // namespace
