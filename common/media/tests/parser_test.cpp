/*
 * Checks the parsers that get picture sizes and frame numbers out of H.264 and MPEG-4 headers. A
 * scan first finds a start code and returns its offset, or -1; the header behind it is then
 * parsed, and for H.264 a further step turns the parsed fields into a width and height. BitWriter,
 * SpsBody and SliceBody build headers with chosen fields, good and bad, while the encoder tests
 * run the path from scan to size on encoded streams.
 */
#include <gtest/gtest.h>

#include "bit_writer.h"
#include "common/media/h264_parser.h"
#include "common/media/mpeg4_parser.h"
#include "common/media/quad_container.h"
#include "testing/media/test_media.h"

namespace media {
namespace {

using namespace media_test;
using Bytes = std::vector<uint8_t>;

TEST(H264Scan, FindsTheFirstNalOfTheAskedTypes) {
    struct Case {
        const char* name;
        Bytes data;
        int32_t nal, slice;
    };
    // The expected numbers are offsets of the first zero of 00 00 01. In the second row a
    // four-byte start code begins at 0, so its last three bytes give 1, and the IDR slice behind
    // the SPS gives 6. The low five bits of the next byte are the type: 0x67 is 7, 0x65 is 5 and
    // 0x41 is 1.
    const Case cases[] = {
        {"too short", {0, 0, 1, 0x65}, -1, -1},
        {"IDR behind SPS", {0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x65, 0x88}, 1, 6},
        {"P slice", {0xFF, 0, 0, 1, 0x41, 0x9A, 0x00}, 1, 1},
        {"SEI only counts as a NAL", {0, 0, 1, 0x06, 0x05, 0x10}, 0, -1},
        {"forbidden bit and type 9 skipped", {0, 0, 1, 0xE5, 0, 0, 1, 0x09, 0xF0, 0, 0, 1, 0x68, 0xCE}, 9, -1},
        {"start code at the very end", {0x11, 0x22, 0x33, 0, 0, 1}, -1, -1},
        {"one zero is no start code", {0x11, 0, 1, 0x65, 0x88, 0x84}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindH264Nal(c.data.data(), int32_t(c.data.size())), c.nal);
        EXPECT_EQ(FindH264Slice(c.data.data(), int32_t(c.data.size())), c.slice);
    }
    EXPECT_EQ(FindH264Nal(nullptr, 100), -1);
}

TEST(H264Bits, ReadsCodesAndFailsPastTheEnd) {
    BitWriter w;
    // Ue(7) goes out as 0001000 and Ue(254) as seven zeros before 11111111. Signed values are
    // mapped onto the same codes: -3 becomes code number 6, and 4 becomes 7.
    w.U(3, 5).Ue(0).Ue(7).Ue(254).Se(-3).Se(4).U(32, 0xDEADBEEF);
    const Bytes bytes = w.Finish();
    CBitReader r(bytes.data(), int32_t(bytes.size()));
    EXPECT_EQ(r.GetBits(3), 5u);
    EXPECT_EQ(r.GetUE(), 0u);
    EXPECT_EQ(r.GetUE(), 7u);
    EXPECT_EQ(r.GetUE(), 254u);
    EXPECT_EQ(r.GetSE(), -3);
    EXPECT_EQ(r.GetSE(), 4);
    EXPECT_EQ(r.GetBits(32), 0xDEADBEEFu);
    EXPECT_FALSE(r.Failed());
    r.SkipBits(64);
    // A returned 0 could also be a real value, so a caller has to ask Failed to know that the data
    // ran out.
    EXPECT_EQ(r.GetUE(), 0u);
    EXPECT_TRUE(r.Failed());
    const Bytes zeros(8, 0);  // no terminating one within the data
    CBitReader z(zeros.data(), int32_t(zeros.size()));
    z.GetUE();
    EXPECT_TRUE(z.Failed());
}

TEST(H264Sps, AnnouncedSizesAndFrameNumLength) {
    struct Case {
        const char* name;
        SpsFields f;
        int32_t width, height, log2;
    };
    // Sizes are in macroblocks of 16: 120 x 68 gives 1920 x 1088, and a crop of 4 units of two
    // lines leaves 1080. With field coding the 15 rows count double, 15 * 16 * 2 = 480. The second
    // field is added to 4 for the frame_num length, so 2 gives 6 and 12 gives 16.
    const Case cases[] = {
        {"CIF baseline", SpsFields{}, 352, 240, 4},
        {"1088 lines cropped by 4", SpsFields{66, 2, 0, 3, 120, 68, 1, 4}, 1920, 1080, 6},
        {"field coding, high profile", SpsFields{100, 12, 2, 2, 44, 15, 0, 0}, 704, 480, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes body = SpsBody(c.f);
        H264_SPS_INFO sps;
        ASSERT_GT(ParseH264Sps(&sps, body.data(), int32_t(body.size())), 0);
        int32_t w = 0, h = 0;
        ASSERT_TRUE(H264SpsPictureSize(sps, &w, &h));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(sps.log2_max_frame_num, c.log2);
    }
}

TEST(H264Sps, UnusableSetsAreRefused) {
    struct Case {
        const char* name;
        SpsFields f;
    };
    // Order count types end at 2, and the last row asks for 13 + 4 = 17 bits.
    const Case cases[] = {
        {"pic_order_cnt_type 3", SpsFields{66, 0, 3}},
        {"31 reference frames", SpsFields{66, 0, 2, 31}},
        {"frame_num longer than 16 bits", SpsFields{66, 13}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes body = SpsBody(c.f);
        H264_SPS_INFO sps;
        EXPECT_EQ(ParseH264Sps(&sps, body.data(), int32_t(body.size())), -1);
    }
    BitWriter cycle;
    // Order count type 1 with a cycle length of 256, one more than the standard allows.
    cycle.U(8, 66).U(8, 0).U(8, 30).Ue(0).Ue(0).Ue(1).U(1, 0).Se(0).Se(0).Ue(256);
    const Bytes cycleBody = cycle.Finish();
    H264_SPS_INFO sps;
    EXPECT_EQ(ParseH264Sps(&sps, cycleBody.data(), int32_t(cycleBody.size())), -1);
    const Bytes good = SpsBody(SpsFields{});
    // Prefixes from empty up to two bytes short of the whole set must all give -1.
    for (size_t len = 0; len + 1 < good.size(); ++len)
        EXPECT_EQ(ParseH264Sps(&sps, good.data(), int32_t(len)), -1) << len;
}

TEST(H264Sps, ScalingListsFallBackAsTheStandardSays) {
    BitWriter w;
    w.U(8, 100).U(8, 0).U(8, 40).Ue(0).Ue(1).Ue(0).Ue(0).U(1, 0).U(1, 1);
    // list 0 given flat 16 (first delta 8, then zeros), list 1 says "default",
    // list 2 absent (copies list 1), lists 3..7 absent.
    w.U(1, 1).Se(8);
    for (int i = 1; i < 16; ++i) w.Se(0);
    // The deltas count from 8: +8 made the first entry of list 0 16, while -8 makes this one 0,
    // which the standard reads as a call for the default list.
    w.U(1, 1).Se(-8);
    for (int i = 2; i < 8; ++i) w.U(1, 0);
    w.Ue(0).Ue(2).Ue(1).U(1, 0).Ue(21).Ue(14).U(1, 1).U(1, 1).U(1, 0).U(1, 0);
    const Bytes body = w.Finish();
    H264_SPS_INFO sps;
    ASSERT_GT(ParseH264Sps(&sps, body.data(), int32_t(body.size())), 0);
    EXPECT_EQ(sps.seq_scaling_matrix_present_flag, 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(sps.scaling_list_4x4[0][i], 16) << i;
    EXPECT_EQ(sps.scaling_list_4x4[1][0], 6);  // default intra
    EXPECT_EQ(sps.scaling_list_4x4[1][15], 42);
    EXPECT_EQ(sps.scaling_list_4x4[2][15], 42);  // copied from list 1
    // List 3 is the first inter list, so when absent it falls back to the inter default and not to
    // list 2 before it.
    EXPECT_EQ(sps.scaling_list_4x4[3][0], 10);   // default inter
    EXPECT_EQ(sps.scaling_list_8x8[0][63], 42);
    EXPECT_EQ(sps.scaling_list_8x8[1][63], 35);
    // The width, 21 + 1, lies behind the lists, so it comes out right only if the parser has used
    // up the lists' bits correctly.
    EXPECT_EQ(sps.pic_width_in_mbs, 22);
}

TEST(H264Sps, EncoderStreamsParseToTheirSize) {
    for (const auto& size : test_media::SampleSizes()) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, size.width, size.height, 1, 1);
        const Bytes& unit = video.units[0];
        const int32_t pos = FindH264Nal(unit.data(), int32_t(unit.size()));
        ASSERT_EQ(H264NalType(unit.data(), int32_t(unit.size()), pos), 7);
        // The + 1 steps over the one-byte NAL header, since ParseH264Sps starts at the profile
        // byte.
        const int32_t body = H264NalPayload(unit.data(), int32_t(unit.size()), pos) + 1;
        H264_SPS_INFO sps;
        ASSERT_GT(ParseH264Sps(&sps, unit.data() + body, int32_t(unit.size()) - body), 0);
        int32_t w = 0, h = 0;
        ASSERT_TRUE(H264SpsPictureSize(sps, &w, &h));
        EXPECT_EQ(w, size.width);
        EXPECT_EQ(h, size.height);
    }
}

TEST(H264Slice, FrameNumOfTheSliceHeader) {
    const Bytes p = SliceBody(0, 13, 4);
    EXPECT_EQ(ParseSliceFrameNum(p.data(), int32_t(p.size()), 4), 13);
    // 300 does not fit in eight bits, so this slice needs the length of 9 that goes with it.
    const Bytes i = SliceBody(7, 300, 9);
    EXPECT_EQ(ParseSliceFrameNum(i.data(), int32_t(i.size()), 9), 300);
    EXPECT_EQ(ParseSliceFrameNum(i.data(), 1, 9), -1);
    EXPECT_EQ(ParseSliceFrameNum(i.data(), int32_t(i.size()), 40), -1);
}

TEST(Mpeg4Vol, BuiltInHeadersAndEncoderHeadersGiveTheirSize) {
    for (int mode : {0, 1, 2}) {
        // The VOL start code begins at byte 4 of the 19, which leaves 15 bytes to parse.
        uint8_t vol[19];
        QuadVolHeader(mode, vol);
        EXPECT_EQ(FindVolStart(vol, 19), 4);
        int32_t w = 0, h = 0;
        ASSERT_TRUE(ParseMpeg4Vol(vol + 4, 15, &w, &h)) << mode;
        EXPECT_EQ(w, 352);
        EXPECT_EQ(h, mode == 0 ? 240 : 288);
    }
    for (const auto& size : test_media::SampleSizes()) {
        const auto video = test_media::EncodeVideo(test_media::VideoCodec::Mpeg4, size.width, size.height, 1, 1);
        const Bytes& unit = video.units[0];
        const int32_t vol = FindVolStart(unit.data(), int32_t(unit.size()));
        ASSERT_GE(vol, 0);
        EXPECT_GT(FindVopStart(unit.data(), int32_t(unit.size())), vol);
        int32_t w = 0, h = 0;
        ASSERT_TRUE(ParseMpeg4Vol(unit.data() + vol, int32_t(unit.size()) - vol, &w, &h));
        EXPECT_EQ(w, size.width);
        EXPECT_EQ(h, size.height);
        // A header cut off this early is refused instead of giving a size.
        for (int32_t len : {0, 3, 6, 10}) EXPECT_FALSE(ParseMpeg4Vol(unit.data() + vol, len, &w, &h)) << len;
    }
}

}  // namespace
}  // namespace media
