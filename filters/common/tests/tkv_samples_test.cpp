/*
 * Checks where the TKV1, TKV2 and TKV3 readers find picture data, time and flags, and what stream
 * size one sample tells. The avi_fixture builders put samples together from header, frame record
 * and payload, so the expected offsets are sums of the parts in front of the picture. The TKV1
 * test depends on order: a sample is located first, then its words are swapped in place from the
 * position found. The size tests use encoded pictures, while the offset tests get by with a few
 * fixed bytes.
 */
#include <gtest/gtest.h>

#include "filters/common/tkv_samples.h"
#include "testing/avi_fixture/avi_fixture.h"
#include "testing/media/test_jpeg.h"
#include "testing/media/test_media.h"

namespace zr_filters {
namespace {

using avi_fixture::Bytes;
using avi_fixture::Concat;
using avi_fixture::FrameRecord;
using avi_fixture::PrivateHeader;

// The two readings differ in the header size of version 7, 72 or 76 bytes, and in whether flag
// 0x40 makes the frame record 72 bytes long.
constexpr tagTkv3Reading kTk25xx{72, false};
constexpr tagTkv3Reading kTps4555{76, true};

const Bytes kPicture = {0x00, 0x00, 0x00, 0x01, 0x65, 0x88, 0x84, 0x21};

// Where the picture data begin for each version and frame record, in both
// readings of version 7 and of flag 0x40.
TEST(Tkv3Sample, HeaderAndRecordSizes) {
    // Flags combine, so the table fixes which one wins: 0x0A has the 24-byte record although 0x08
    // alone gives 10, and 0x42 gives 72 under the second reading but 24 under the first. Version 9
    // stands for versions above 7, which take the header size of version 7.
    const struct {
        uint32_t version;
        uint8_t flags;
        tagTkv3Reading reading;
        size_t header, record;
    } cases[] = {
        {0, 0x00, kTk25xx, 4, 0},    {1, 0x00, kTk25xx, 4, 8},   {2, 0x08, kTk25xx, 4, 10},
        {2, 0x0A, kTk25xx, 4, 24},   {3, 0x00, kTk25xx, 8, 8},   {4, 0x00, kTk25xx, 12, 8},
        {5, 0x00, kTk25xx, 40, 8},   {6, 0x00, kTk25xx, 72, 8},  {7, 0x00, kTk25xx, 72, 8},
        {7, 0x00, kTps4555, 76, 8},  {7, 0x42, kTk25xx, 72, 24}, {7, 0x42, kTps4555, 76, 72},
        {7, 0x48, kTps4555, 76, 72}, {9, 0x00, kTps4555, 76, 8},
    };
    for (const auto& c : cases) {
        PrivateHeader h;
        h.version = c.version;
        h.codec = 6;
        h.dataLength = uint32_t(kPicture.size());
        FrameRecord r;
        r.time = 1700000000;
        r.flags = c.flags;
        const Bytes sample = avi_fixture::Tkv3Sample(h, c.header, r, c.record, kPicture);
        tagTkv3SampleInfo info;
        ASSERT_TRUE(ReadTkv3Sample(sample.data(), int32_t(sample.size()), c.reading, &info)) << c.version;
        EXPECT_EQ(info.data, sample.data() + c.header + c.record) << c.version << " " << int(c.flags);
        EXPECT_EQ(info.length, int32_t(kPicture.size())) << c.version;
        // Codec 6 is set for each version, but a 4-byte header has no room for it, so versions
        // below 3 must report 0.
        EXPECT_EQ(info.codec, c.version >= 3 ? 6u : 0u) << c.version;
        EXPECT_EQ(info.time, c.version ? 1700000000u : 0u) << c.version;
        EXPECT_EQ(info.zone != nullptr, c.version >= 5) << c.version;
        EXPECT_EQ(info.title != nullptr, c.version >= 6) << c.version;
        // Cut anywhere inside its header or record, the sample is refused.
        const Bytes cut(sample.begin(), sample.begin() + long(c.header + c.record) - 1);
        // One byte short is the tightest cut. In version 2 with flag 0x08, 13 bytes reach past the
        // flags byte but fall short of the 14 that header and record need.
        EXPECT_FALSE(ReadTkv3Sample(cut.data(), int32_t(cut.size()), c.reading, &info)) << c.version;
    }
}

// A version 4 sample is 12 bytes of header, 8 of record and the picture. With 18 bytes stored and
// a length of 5 the reader reports 5; with 8 stored and a length of 1000 it reports 8, so the
// result does not run past the sample.
TEST(Tkv3Sample, DataLengthOfTheHeaderLimitsThePicture) {
    PrivateHeader h;
    h.version = 4;
    h.dataLength = 5;
    const Bytes sample = avi_fixture::Tkv3Sample(h, 12, {}, 8, Concat({kPicture, Bytes(10, 0xEE)}));
    tagTkv3SampleInfo info;
    ASSERT_TRUE(ReadTkv3Sample(sample.data(), int32_t(sample.size()), kTk25xx, &info));
    EXPECT_EQ(info.length, 5);
    h.dataLength = 1000;  // more than there is
    const Bytes longer = avi_fixture::Tkv3Sample(h, 12, {}, 8, kPicture);
    ASSERT_TRUE(ReadTkv3Sample(longer.data(), int32_t(longer.size()), kTk25xx, &info));
    EXPECT_EQ(info.length, int32_t(kPicture.size()));
}

TEST(Tkv2Sample, PictureBehindTheRecord) {
    tagTkv2SampleInfo info;
    // A first word of 0 means that no frame record follows: reading succeeds, with picture left
    // false.
    const Bytes none = avi_fixture::Tkv2Sample(0, {}, kPicture);
    ASSERT_TRUE(ReadTkv2Sample(none.data(), int32_t(none.size()), &info));
    EXPECT_FALSE(info.picture);
    for (const uint8_t flags : {uint8_t(0x04), uint8_t(0x06)}) {
        const Bytes sample = avi_fixture::Tkv2Sample(2, {1700000001, 0, 1, 0, flags}, kPicture);
        ASSERT_TRUE(ReadTkv2Sample(sample.data(), int32_t(sample.size()), &info));
        EXPECT_TRUE(info.picture);
        EXPECT_EQ(info.time, 1700000001u);
        // The first word and the short record take 12 bytes; flag 0x02, set in 0x06 but not in
        // 0x04, adds 16 more.
        EXPECT_EQ(info.data, sample.data() + ((flags & 0x02) ? 28 : 12));
        EXPECT_EQ(info.length, int32_t(kPicture.size()));
        EXPECT_FALSE(ReadTkv2Sample(sample.data(), 11, &info));
    }
    const Bytes keyCut = avi_fixture::Tkv2Sample(2, {0, 0, 1, 0, 0x02}, {});
    EXPECT_FALSE(ReadTkv2Sample(keyCut.data(), 27, &info));
}

// The recorder's data behind the frame record come back in host order with
// the group where the flags put it.
TEST(Tkv1Sample, SkippedBytesAndWordOrder) {
    const Bytes group = avi_fixture::Tkv1Group(1, 0, 0, {{7, 6, Bytes{1, 2, 3, 4, 5, 6}}});
    // Flag 0x02 puts 64 bytes before the group and 0x08 puts 2 + 48, each 8 more with flag 0x01.
    // For 0x08 swapping starts at byte 14, ahead of the 48 skipped bytes, and still meets the
    // group on a word boundary, since 48 and 56 are multiples of 4.
    const struct {
        uint32_t flagsWord;
        uint8_t recordFlags;
        int32_t groupAt;
        bool swapped;
    } cases[] = {
        {0x02, 0x02, 12 + 64, true},     {0x02, 0x03, 12 + 72, true}, {0x02, 0x08, 12 + 2 + 48, true},
        {0x02, 0x09, 12 + 2 + 56, true}, {0x02, 0x04, 12, false},     {0x01, 0x00, 4, false},
    };
    for (const auto& c : cases) {
        Bytes sample = avi_fixture::Tkv1Sample(c.flagsWord, {9, 0, 1, 0, c.recordFlags},
                                               avi_fixture::Tkv1FrameData(c.recordFlags, group));
        tagTkv1SampleInfo info;
        ASSERT_TRUE(LocateTkv1Sample(sample.data(), int32_t(sample.size()), &info)) << int(c.recordFlags);
        EXPECT_EQ(info.groupAt, c.groupAt) << int(c.recordFlags);
        EXPECT_EQ(info.swapFrom >= 0, c.swapped) << int(c.recordFlags);
        EXPECT_EQ(info.hasRecord, (c.flagsWord & 0x02) != 0);
        // Swapping starts behind the 12 bytes of first word and record, so locating the sample
        // again below reads the same flags.
        SwapTkv1Words(sample.data(), int32_t(sample.size()), info);
        EXPECT_EQ(Bytes(sample.begin() + c.groupAt, sample.end()), group) << int(c.recordFlags);
        // No group header behind the skipped bytes: refused.
        EXPECT_FALSE(LocateTkv1Sample(sample.data(), c.groupAt + 3, &info)) << int(c.recordFlags);
    }
    // A last partial word is not touched.
    Bytes odd = Concat(
        {avi_fixture::Tkv1Sample(2, {0, 0, 1, 0, 0x08}, avi_fixture::Tkv1FrameData(0x08, group)), Bytes{0xA1, 0xA2}});
    tagTkv1SampleInfo info;
    ASSERT_TRUE(LocateTkv1Sample(odd.data(), int32_t(odd.size()), &info));
    SwapTkv1Words(odd.data(), int32_t(odd.size()), info);
    EXPECT_EQ(odd[odd.size() - 2], 0xA1);
    EXPECT_EQ(odd[odd.size() - 1], 0xA2);
}

Bytes FirstKeyUnit(test_media::VideoCodec codec, int width, int height) {
    return test_media::EncodeVideo(codec, width, height, 1, 12).units[0];
}

// The export library's rule for the size of streams whose type names none.
TEST(StreamSize, FromOneSample) {
    const Bytes h264Full = FirstKeyUnit(test_media::VideoCodec::H264, 704, 576);
    const Bytes h264Small = FirstKeyUnit(test_media::VideoCodec::H264, 352, 240);
    const Bytes mpeg4 = FirstKeyUnit(test_media::VideoCodec::Mpeg4, 720, 480);
    const Bytes jpeg = test_media::EncodeJpeg(640, 480, 3, [](int, int, uint8_t* c) { c[0] = c[1] = c[2] = 90; });
    // Flags 0x06 ask for the 24-byte record in either reading. The data length is the picture's
    // full size because versions from 4 on cut the picture to it.
    auto v = [](uint32_t version, uint32_t codec, const Bytes& picture) {
        PrivateHeader h;
        h.version = version;
        h.codec = codec;
        h.dataLength = uint32_t(picture.size());
        return avi_fixture::Tkv3Sample(h, avi_fixture::PrivateHeaderSize(version), {0, 0, 1, 0, 0x06}, 24, picture);
    };
    const Bytes group288 = avi_fixture::Tkv1Group(1, 0, 0, {{0, 0, Bytes(16, 0)}});
    const Bytes group240 = avi_fixture::Tkv1Group(0, 0, 0, {{0, 0, Bytes(16, 0)}});
    // TKV2 and version 2 of TKV3 report a halved size, so 704 x 576 becomes 352 x 288, while
    // version 7 reports it as coded. The swapped TKV1 sample has its standard in the fourth byte
    // of the group's first word, the unswapped one in the first. The refused samples have no
    // picture, an unknown codec or no sequence header.
    const struct {
        const char* name;
        uint32_t code;
        Bytes sample;
        bool tells;
        int32_t width, height;
    } cases[] = {
        {"TKV1 288, swapped", kCodeTkv1,
         avi_fixture::Tkv1Sample(2, {0, 0, 1, 0, 0x03}, avi_fixture::Tkv1FrameData(0x03, group288)), true, 352, 288},
        {"TKV1 240, as stored", kCodeTkv1, avi_fixture::Tkv1Sample(1, {}, group240), true, 352, 240},
        {"TKV1 no picture", kCodeTkv1, avi_fixture::Tkv1Sample(0, {}, group240), false, 0, 0},
        {"TKV2 704 x 576", kCodeTkv2,
         avi_fixture::Tkv2Sample(2, {0, 0, 1, 0, 0x02}, avi_fixture::Tkv2Wrapped(h264Full, 0)), true, 352, 288},
        {"TKV2 352 x 240", kCodeTkv2, avi_fixture::Tkv2Sample(2, {}, avi_fixture::Tkv2Wrapped(h264Small, 0)), true, 352,
         240},
        {"TKV3 version 2", kCodeTkv3, v(2, 0, h264Full), true, 352, 288},
        {"TKV3 version 7 H.264", kCodeTkv3, v(7, 6, h264Full), true, 704, 576},
        {"TKV4 version 7 MPEG-4", kCodeTkv4, v(7, 7, mpeg4), true, 720, 480},
        {"TKV4 version 5 JPEG", kCodeTkv4, v(5, 8, jpeg), true, 640, 480},
        {"TKV3 version 0", kCodeTkv3, v(0, 0, h264Full), false, 0, 0},
        {"TKV3 unknown codec", kCodeTkv3, v(7, 3, h264Full), false, 0, 0},
        {"TKV3 predicted picture", kCodeTkv3, v(7, 6, Bytes{0, 0, 1, 0x41, 0x9A}), false, 0, 0},
    };
    for (const auto& c : cases) {
        int32_t w = 0, h = 0;
        EXPECT_EQ(StreamSizeOfSample(c.code, c.sample.data(), int32_t(c.sample.size()), kTps4555, &w, &h), c.tells)
            << c.name;
        if (!c.tells) continue;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(h, c.height) << c.name;
    }
}

TEST(StreamSize, JpegFrameHeader) {
    const Bytes jpeg = test_media::EncodeJpeg(96, 64, 1, [](int, int, uint8_t* c) { c[0] = 1; });
    int32_t w = 0, h = 0;
    ASSERT_TRUE(JpegPictureSize(jpeg.data(), int32_t(jpeg.size()), &w, &h));
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 64);
    // Cut before the frame header, or no start marker: no size.
    size_t sof = 2;
    while (!(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0)) ++sof;
    // Nine bytes are needed from the marker to the end of the width; with eight the marker is
    // found but the size is refused.
    EXPECT_FALSE(JpegPictureSize(jpeg.data(), int32_t(sof + 8), &w, &h));
    EXPECT_FALSE(JpegPictureSize(jpeg.data() + 2, int32_t(jpeg.size() - 2), &w, &h));
}

}  // namespace
}  // namespace zr_filters
