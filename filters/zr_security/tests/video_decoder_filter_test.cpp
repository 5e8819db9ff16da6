/*
 * Drives the filter class directly, without a pipeline. Connected goes through the type
 * negotiation, Feed passes one sample through Transform, and WithMetadata turns encoded pictures
 * into samples as exports carry them. Decoded output is mostly compared with a reference decoding
 * or with a second filter fed the same picture. A filter remembers its decoding mode, its text and
 * its decoder's references, so the order of the samples matters and tests that depend on a first
 * sample start with a new filter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/frame_metadata/frame_metadata.h"
#include "filters/common/test_support/filter_types.h"
#include "filters/common/test_support/test_sample.h"
#include "filters/common/tests/metadata_samples.h"
#include "filters/zr_security/video_decoder_filter.h"
#include "platform/media/color_convert.h"
#include "testing/media/test_media.h"
#include "testing/support/scoped_env.h"

namespace zr_security {
namespace {

using namespace dshow;
using namespace zr_filters;
using zr_filters_test::Bytes;
using zr_filters_test::CTestAllocator;
using zr_filters_test::CTestSample;
using zr_filters_test::VideoType;

// CreateInstance returns a pointer to the base class; the cast down holds because that function
// creates no other class. The caller owns the filter.
std::unique_ptr<CVideoDecoderFilter> NewFilter() {
    HRESULT hr = E_FAIL;
    CTransformFilter* f = CVideoDecoderFilter::CreateInstance(&hr);
    EXPECT_EQ(hr, S_OK);
    return std::unique_ptr<CVideoDecoderFilter>(static_cast<CVideoDecoderFilter*>(f));
}

// A filter connected with the input type and the output type at `position`.
std::unique_ptr<CVideoDecoderFilter> Connected(const CMediaType& input, int position) {
    auto f = NewFilter();
    EXPECT_EQ(f->CheckInputType(&input), S_OK);
    // Has to come before GetMediaType, which answers E_UNEXPECTED while no input is connected.
    // Positions are 0 for YUY2, 1 for IYUV and 2 for RGB24.
    f->SetInputConnection(&input);
    CMediaType out;
    EXPECT_EQ(f->GetMediaType(position, &out), S_OK);
    EXPECT_EQ(f->SetMediaType(PINDIR_OUTPUT, &out), S_OK);
    return f;
}

// The size limits are tested one at a time: 2048 x 1536 is accepted, 2050 exceeds only the width
// and 1538 only the height. A negative height, which in a bitmap header means rows stored from the
// top, is refused for compressed input.
TEST(VideoDecoderFilter, InputTypes) {
    const struct {
        const char* name;
        CMediaType type;
        HRESULT result;
    } cases[] = {
        {"H264", VideoType(kCodeH264, 704, 480), S_OK},
        {"MJPG with any subtype", VideoType(kCodeMjpg, 352, 240), S_OK},
        {"FMP4 in VIDEOINFOHEADER2", VideoType(kCodeFmp4, 720, 576, FormatType::VideoInfo2, 4, 3), S_OK},
        {"MPEG2VIDEOINFO", VideoType(kCodeH264, 720, 576, FormatType::Mpeg2Video), S_OK},
        {"largest", VideoType(kCodeH264, 2048, 1536), S_OK},
        {"TKV3", VideoType(0x33564B54, 352, 240), VFW_E_TYPE_NOT_ACCEPTED},
        {"negative height", VideoType(kCodeH264, 352, -240), VFW_E_TYPE_NOT_ACCEPTED},
        {"zero width", VideoType(kCodeH264, 0, 240), VFW_E_TYPE_NOT_ACCEPTED},
        {"zero height", VideoType(kCodeH264, 352, 0), VFW_E_TYPE_NOT_ACCEPTED},
        {"too wide", VideoType(kCodeH264, 2050, 1536), VFW_E_TYPE_NOT_ACCEPTED},
        {"too high", VideoType(kCodeH264, 2048, 1538), VFW_E_TYPE_NOT_ACCEPTED},
        {"no format block",
         [] {
             // Starts from a type the filter accepts and spoils a single field, so the refusal can
             // only come from that field. The audio case below does the same with the major type.
             CMediaType t = VideoType(kCodeH264, 352, 240);
             t.formattype = FormatType::None;
             return t;
         }(),
         VFW_E_TYPE_NOT_ACCEPTED},
        {"audio",
         [] {
             CMediaType t = VideoType(kCodeH264, 352, 240);
             t.majortype = MajorType::Audio;
             return t;
         }(),
         VFW_E_TYPE_NOT_ACCEPTED},
    };
    auto f = NewFilter();
    for (const auto& c : cases) EXPECT_EQ(f->CheckInputType(&c.type), c.result) << c.name;
}

TEST(VideoDecoderFilter, OutputTypesInOrder) {
    auto f = NewFilter();
    CMediaType out;
    EXPECT_EQ(f->GetMediaType(0, &out), E_UNEXPECTED);  // input not connected
    // 16 MiB is far more than a frame of these tests needs, so the error below comes from the
    // unconnected input and not from a small allocator.
    CTestAllocator allocator(1 << 24);
    ALLOCATOR_PROPERTIES props{};
    EXPECT_EQ(f->DecideBufferSize(&allocator, &props), E_UNEXPECTED);
    // The aspect ratio of the output follows the input: with none given it is the picture size,
    // 16:9 is passed on, and 16:0 counts as none because one term is zero, which gives 704:480
    // again. The same filter is connected anew with each type.
    for (const auto& [input, aspectX, aspectY] :
         {std::tuple{VideoType(kCodeH264, 704, 480), 704, 480},
          std::tuple{VideoType(kCodeH264, 704, 480, FormatType::VideoInfo2, 16, 9), 16, 9},
          std::tuple{VideoType(kCodeH264, 704, 480, FormatType::VideoInfo2, 16, 0), 704, 480}}) {
        ASSERT_EQ(f->CheckInputType(&input), S_OK);
        f->SetInputConnection(&input);
        // Valid positions are 0 to 2. A negative one is a caller's error, while 3 just ends the
        // enumeration.
        EXPECT_EQ(f->GetMediaType(-1, &out), E_INVALIDARG);
        EXPECT_EQ(f->GetMediaType(3, &out), VFW_S_NO_MORE_ITEMS);
        const struct {
            uint32_t subtype;
            uint16_t bits;
            // The YUV types repeat their subtype code as the compression; RGB24 has 0, the bitmap
            // header's value for uncompressed RGB.
            uint32_t compression;
        } expected[3] = {{kSubtypeYUY2, 16, kSubtypeYUY2}, {kSubtypeIYUV, 12, kSubtypeIYUV}, {kSubtypeRGB24, 24, 0}};
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(f->GetMediaType(i, &out), S_OK);
            EXPECT_EQ(out.subtype, expected[i].subtype);
            EXPECT_EQ(out.formattype, FormatType::VideoInfo2);
            EXPECT_EQ(FormatUInt16(out, kVideoInfo2HeaderAt + kBiBitCount), expected[i].bits);
            EXPECT_EQ(uint32_t(FormatInt32(out, kVideoInfo2HeaderAt + kBiCompression)), expected[i].compression);
            EXPECT_EQ(FormatInt32(out, kVideoInfo2HeaderAt + kBiWidth), 704);
            EXPECT_EQ(FormatInt32(out, kVideoInfo2AspectXAt), aspectX);
            EXPECT_EQ(FormatInt32(out, kVideoInfo2AspectYAt), aspectY);
            EXPECT_EQ(int64_t(out.lSampleSize), int64_t(FormatInt32(out, kVideoInfo2HeaderAt + kBiSizeImage)));
        }
    }
}

// Stride and format from the output type: rows of whole 32-bit words, IYUV
// by its 8-bit luma rows.
TEST(VideoDecoderFilter, OutputTypeRule) {
    auto f = Connected(VideoType(kCodeH264, 352, 240), 0);
    // Builds an output type with only the fields under test. The bitmap header sits at a different
    // offset in the two format blocks, so h has to be chosen before width and bit count are
    // written. The block gets the size of the larger one in both cases.
    auto type = [](FormatType format, uint32_t subtype, int32_t width, uint16_t bits) {
        CMediaType t;
        t.majortype = MajorType::Video;
        t.subtype = subtype;
        t.formattype = format;
        t.cbFormat = kVideoInfo2Size;
        const int h = format == FormatType::VideoInfo ? kVideoInfoHeaderAt : kVideoInfo2HeaderAt;
        SetFormatInt32(&t, h + kBiWidth, width);
        SetFormatUInt16(&t, h + kBiBitCount, bits);
        return t;
    };
    // Worked strides: RGB24 at width 350 is 8400 bits, 262.5 words, rounded up to 263 words or
    // 1052 bytes. IYUV at 350 counts 8 bits a pixel and not its 12: 2800 bits, 87.5 words, rounded
    // up to 88 words or 352 bytes. A null subtype is accepted with a stride from its bit count,
    // but leaves the format at None.
    const struct {
        CMediaType type;
        HRESULT result;
        int32_t stride;
        OutputFormat format;
    } cases[] = {
        {type(FormatType::VideoInfo2, kSubtypeYUY2, 704, 16), S_OK, 1408, OutputFormat::YUY2},
        {type(FormatType::VideoInfo, kSubtypeYUY2, 350, 16), S_OK, 700, OutputFormat::YUY2},
        {type(FormatType::VideoInfo2, kSubtypeRGB24, 350, 24), S_OK, 1052, OutputFormat::RGB24},
        {type(FormatType::VideoInfo2, kSubtypeIYUV, 350, 12), S_OK, 352, OutputFormat::IYUV},
        {type(FormatType::VideoInfo2, kSubtypeNull, 352, 16), S_OK, 704, OutputFormat::None},
        {type(FormatType::VideoInfo2, 0x32315659 /* YV12 */, 352, 12), S_FALSE, 0, OutputFormat::None},
        {type(FormatType::Mpeg2Video, kSubtypeYUY2, 352, 16), S_FALSE, 0, OutputFormat::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f->SetMediaType(PINDIR_OUTPUT, &c.type), c.result);
        // A refused type promises nothing about stride or format, so those two columns are not
        // looked at for the S_FALSE rows.
        if (c.result != S_OK) continue;
        EXPECT_EQ(f->OutputStride(), c.stride);
        EXPECT_EQ(f->Format(), c.format);
    }
}

TEST(VideoDecoderFilter, BufferSizeAsked) {
    auto f = Connected(VideoType(kCodeH264, 704, 480), 0);
    // Four times the YUY2 frame: the stride is 704 * 2 = 1408 bytes, a frame 1408 * 480 = 675,840,
    // and the request 2,703,360 bytes. The second allocator grants one byte less, which must
    // already fail.
    const int32_t wanted = 4 * 1408 * 480;
    CTestAllocator enough(wanted), short_(wanted - 1);
    ALLOCATOR_PROPERTIES props{};
    EXPECT_EQ(f->DecideBufferSize(&enough, &props), S_OK);
    EXPECT_EQ(enough.asked.cBuffers, 1);
    EXPECT_EQ(enough.asked.cbBuffer, wanted);
    EXPECT_EQ(enough.asked.cbPrefix, 0);
    EXPECT_EQ(f->DecideBufferSize(&short_, &props), E_FAIL);
}

// The stream with a metadata block in front of every frame, as exports carry it.
std::vector<Bytes> WithMetadata(const test_media::EncodedVideo& video, uint32_t code) {
    using namespace frame_metadata;
    // Key pictures get the key record, which carries the title; the others get a record with the
    // time alone. The title of a later picture therefore has to come from what the filter
    // remembered. Times go up one second a picture, so sample 3 has 1700000003.
    std::vector<Bytes> samples;
    for (size_t i = 0; i < video.units.size(); ++i) {
        Bytes unit = video.units[i];
        if (code == kCodeMjpg) unit.erase(unit.begin(), unit.begin() + 2);  // the block takes the start marker's place
        samples.push_back(
            video.key[i] ? zr_filters_test::SampleWithRecord(
                               code, kRecordKeyFrameV4,
                               zr_filters_test::KeyRecordV4(1700000000 + uint32_t(i), 0x14, "Gate 4"), unit)
                         : zr_filters_test::SampleWithRecord(
                               code, kRecordFrameV4, zr_filters_test::FrameRecordV4(1700000000 + uint32_t(i)), unit));
    }
    return samples;
}

// Passes one sample through the filter. S_OK means the frame is to be delivered and S_FALSE that
// it is dropped. The output sample belongs to the caller, who can inspect it in both cases.
HRESULT Feed(CVideoDecoderFilter& f, const Bytes& data, CTestSample& out, bool preroll = false) {
    CTestSample in(data, preroll);
    return f.Transform(&in, &out);
}

// Luma of a YUY2 frame.
uint8_t LumaAt(const CTestSample& out, int stride, int x, int y) {
    return out.Data()[size_t(y) * stride + size_t(x) * 2];
}

TEST(VideoDecoderFilter, FirstFrameIsBlackAroundThePicture) {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 704, 480, 2, 12);
    // The type is 16 pixels wider than the encoded picture, so columns 704 to 719 of each
    // 1440-byte row are never covered by it.
    auto f = Connected(VideoType(kCodeH264, 720, 480), 0);
    CTestSample out = CTestSample::Output(size_t(4) * 1440 * 480);
    ASSERT_EQ(Feed(*f, video.units[0], out), S_OK);
    EXPECT_TRUE(out.Sync());
    const std::vector<uint8_t>& d = out.Data();
    for (int y : {0, 240, 479})
        for (int x = 704; x < 720; x += 2) {
            // Two pixels share four bytes in YUY2, hence the step of 2 and the pattern luma,
            // chroma, luma, chroma. For x = 704, y = 240 the offset is 240 * 1440 + 1408 =
            // 347,008.
            const size_t at = size_t(y) * 1440 + size_t(x) * 2;
            EXPECT_EQ((std::vector<uint8_t>(d.begin() + long(at), d.begin() + long(at) + 4)),
                      (std::vector<uint8_t>{0x10, 0x7F, 0x10, 0x7F}))
                << x << "," << y;
        }
    // Later frames keep what the buffer held.
    CTestSample second = CTestSample::Output(size_t(4) * 1440 * 480, 0xEE);
    ASSERT_EQ(Feed(*f, video.units[1], second), S_OK);
    EXPECT_FALSE(second.Sync());
    // Byte 1439 ends row 0, beyond the 1408 bytes the picture covers. Finding the fill value there
    // shows that the frame was not cleared a second time.
    EXPECT_EQ(second.Data()[1440 - 1], 0xEE);
}

TEST(VideoDecoderFilter, Rgb24RowsInPictureOrder) {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 352, 240, 1, 12);
    const auto reference = test_media::ReferenceDecode(test_media::VideoCodec::H264, video);
    auto f = Connected(VideoType(kCodeH264, 352, 240), 2);
    CTestSample out = CTestSample::Output(size_t(4) * 1056 * 240);
    ASSERT_EQ(Feed(*f, video.units[0], out), S_OK);
    auto picture = reference[0];
    // A row is 352 * 3 = 1056 bytes, already a whole number of 32-bit words, so there is no
    // padding to leave out. The comparison covers these 253,440 bytes only; the output sample is
    // four times as large.
    std::vector<uint8_t> expected(size_t(1056) * 240);
    media::ConvertFromPlanar(media::PlanarPicture{picture.y.data(), picture.u.data(), picture.v.data(), 352, 176},
                             expected.data(), 1056, media::PackedFormat::BGR24, 352, 240, false);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.Data().begin()));
}

TEST(VideoDecoderFilter, IyuvPlanesAtTheOutputStride) {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 352, 240, 1, 12);
    const auto reference = test_media::ReferenceDecode(test_media::VideoCodec::H264, video);
    auto f = Connected(VideoType(kCodeH264, 352, 240), 1);
    CTestSample out = CTestSample::Output(size_t(4) * 352 * 240);
    ASSERT_EQ(Feed(*f, video.units[0], out), S_OK);
    const auto& d = out.Data();
    // The luma plane takes 352 * 240 = 84,480 bytes. U follows with a quarter of that, 21,120
    // bytes, so V starts at 105,600, which is five quarters of the luma plane.
    EXPECT_TRUE(std::equal(reference[0].y.begin(), reference[0].y.end(), d.begin()));
    EXPECT_TRUE(std::equal(reference[0].u.begin(), reference[0].u.end(), d.begin() + 352 * 240));
    EXPECT_TRUE(std::equal(reference[0].v.begin(), reference[0].v.end(), d.begin() + 352 * 240 * 5 / 4));
}

TEST(VideoDecoderFilter, TextDrawnWhenTheRecordSwitchesItOn) {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 704, 480, 2, 12);
    const auto samples = WithMetadata(video, kCodeH264);
    auto plain = Connected(VideoType(kCodeH264, 704, 480), 0);
    auto drawn = Connected(VideoType(kCodeH264, 704, 480), 0);
    CTestSample a = CTestSample::Output(size_t(4) * 1408 * 480), b = CTestSample::Output(size_t(4) * 1408 * 480);
    // Both filters get the same encoded key picture, one bare and one behind a metadata block. Any
    // difference between the outputs is then the drawn text.
    ASSERT_EQ(Feed(*plain, video.units[0], a), S_OK);
    ASSERT_EQ(Feed(*drawn, samples[0], b), S_OK);
    EXPECT_TRUE(drawn->TextState().osdOn);
    // c = 480 / 22 = 21 -> 20: the title in rows 0 .. 23, the time in rows 458 .. 479.
    const int c = OsdTextHeight(480);
    int whiteTitle = 0, whiteTime = 0, changedMiddle = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 704; ++x) {
            const uint8_t lb = LumaAt(b, 1408, x, y);
            if (y < c + 4 && lb > 200) ++whiteTitle;
            if (y >= 480 - c - 2 && lb > 200) ++whiteTime;
            // Rows 24 to 457 lie between the two strips and must equal the picture without text,
            // so drawing that strays out of its strip is counted here.
            if (y >= c + 4 && y < 480 - c - 2 && lb != LumaAt(a, 1408, x, y)) ++changedMiddle;
        }
    EXPECT_GT(whiteTitle, 50);
    EXPECT_GT(whiteTime, 50);
    EXPECT_EQ(changedMiddle, 0);
    // Far right of the title line is background: the picture shows through.
    EXPECT_EQ(LumaAt(b, 1408, 700, 1), LumaAt(a, 1408, 700, 1));
}

// With the text on, every output format carries the bytes of the whole drawn
// picture (the reference decoding with the strips drawn over it), also when
// the picture is narrower than the frame, and on a later picture whose
// strips were kept.
TEST(VideoDecoderFilter, TextOnInEveryOutputFormat) {
    testutil::ScopedTz tz("UTC");
    const struct {
        // The stride is that of the luma rows when the output is planar; the packed format is read
        // only for the other cases. Width 720 leaves 16 columns beside the 704-pixel picture.
        int typeWidth, position;
        int stride;  // of the output rows
        media::PackedFormat packed;
        bool planar;
    } cases[] = {{704, 0, 1408, media::PackedFormat::YUY2, false},  {720, 0, 1440, media::PackedFormat::YUY2, false},
                 {704, 1, 704, media::PackedFormat::YUY2, true},    {720, 1, 720, media::PackedFormat::YUY2, true},
                 {704, 2, 2112, media::PackedFormat::BGR24, false}, {720, 2, 2160, media::PackedFormat::BGR24, false}};
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 704, 480, 2, 12);
    const auto reference = test_media::ReferenceDecode(test_media::VideoCodec::H264, video);
    const auto samples = WithMetadata(video, kCodeH264);
    for (const auto& c : cases) {
        auto f = Connected(VideoType(kCodeH264, c.typeWidth, 480), c.position);
        // One drawer and one work buffer serve both pictures, as the filter's own members do, so
        // the second picture is drawn over whatever the first one left in them.
        COsdDrawer drawer;
        std::vector<uint8_t> work(kOsdWorkBytes);
        for (size_t n = 0; n < 2; ++n) {
            CTestSample out = CTestSample::Output(size_t(4) * c.stride * 480);
            ASSERT_EQ(Feed(*f, samples[n], out), S_OK);
            ASSERT_TRUE(f->TextState().osdOn);
            test_media::Picture picture = reference[n];
            tagDecodedPicture record{704, 480, picture.y.data(), picture.u.data(), picture.v.data(), 0, 704, 352,
                                     352, 0};
            tagOsdDrawnPicture drawn;
            // The text state is read after Feed, when the filter has taken in this sample's
            // record. Read earlier, it would still hold the text of the sample before.
            ASSERT_TRUE(drawer.DrawTwoStrips(record, f->TextState(), work.data(), work.size(), &drawn));
            // The filter hands the drawn result straight to its output step. The expected frame
            // goes through one complete picture instead, and both ways have to give the same
            // bytes.
            const tagDecodedPicture whole = drawn.CompleteCopy();
            // The expected frame, and how many bytes of each of its rows the picture covers.
            std::vector<uint8_t> expected(size_t(c.stride) * 480 * (c.planar ? 3 : 2) / 2);
            // Only the bytes listed here are compared. With a 720-pixel type the rest of each row
            // holds what the filter left there, while the expected frame has zeros.
            std::vector<std::pair<size_t, size_t>> rows;  // offset, bytes
            if (c.planar) {
                const size_t n0 = size_t(c.stride) * 480, half = size_t(c.stride) / 2;
                for (int r = 0; r < 480; ++r) {
                    std::memcpy(&expected[size_t(r) * c.stride], whole.y + size_t(r) * 704, 704);
                    rows.emplace_back(size_t(r) * c.stride, 704);
                }
                for (int r = 0; r < 240; ++r)
                    for (int p = 0; p < 2; ++p) {
                        // U is plane 0 and V plane 1, each a quarter of the luma plane with rows
                        // of half its stride. For stride 720, n0 is 345,600, so U starts there and
                        // V at 345,600 + 86,400 = 432,000.
                        const size_t at = n0 + size_t(p) * n0 / 4 + size_t(r) * half;
                        std::memcpy(&expected[at], (p ? whole.v : whole.u) + size_t(r) * 352, 352);
                        rows.emplace_back(at, 352);
                    }
            } else {
                ASSERT_TRUE(media::ConvertFromPlanar(media::PlanarPicture{whole.y, whole.u, whole.v, 704, 352},
                                                     expected.data(), c.stride, c.packed, 704, 480, false));
                for (int r = 0; r < 480; ++r)
                    rows.emplace_back(size_t(r) * c.stride, size_t(704) * media::BytesPerPixel(c.packed));
            }
            size_t wrong = 0;
            // Counts wrong rows, so a broken format gives one message per picture instead of
            // hundreds.
            for (const auto& [at, bytes] : rows)
                wrong += !std::equal(expected.begin() + long(at), expected.begin() + long(at + bytes),
                                     out.Data().begin() + long(at));
            EXPECT_EQ(wrong, 0u) << "type width " << c.typeWidth << ", output " << c.position << ", picture " << n;
        }
    }
}

TEST(VideoDecoderFilter, PrerollSamplesAreDecodedNotDelivered) {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 352, 240, 3, 12);
    const auto samples = WithMetadata(video, kCodeH264);
    auto f = Connected(VideoType(kCodeH264, 352, 240), 0);
    // The 0xEE fill lets the test tell a cleared frame from one the filter did not touch.
    CTestSample out = CTestSample::Output(size_t(4) * 704 * 240, 0xEE);
    EXPECT_EQ(Feed(*f, samples[0], out, true), S_FALSE);
    EXPECT_EQ(out.Data()[0], 0x10);  // cleared, no picture written
    EXPECT_EQ(out.Data()[1], 0x7F);
    EXPECT_EQ(Feed(*f, samples[1], out), S_OK);  // its reference was kept
}

// A preroll JPEG is not even decoded: a broken one gets as far as a good one.
TEST(VideoDecoderFilter, PrerollMjpegIsNotDecoded) {
    const Bytes junk(100, 0x5A);
    // Transform returns S_FALSE for both codes, so the sync flag is what tells them apart. The
    // H.264 junk fails in the decoder and leaves before the flag is set; the JPEG junk skips
    // decoding and gets as far as setting it.
    for (const auto& [code, syncExpected] : {std::pair{kCodeMjpg, true}, std::pair{kCodeH264, false}}) {
        auto f = Connected(VideoType(code, 352, 240), 0);
        CTestSample out = CTestSample::Output(size_t(4) * 704 * 240);
        EXPECT_EQ(Feed(*f, junk, out, true), S_FALSE);
        EXPECT_EQ(out.Sync(), syncExpected) << code;
    }
}

// Feeds 352 x 240 samples to a new filter; how many were delivered.
size_t Delivered(uint32_t code, const std::vector<Bytes>& samples) {
    auto f = Connected(VideoType(code, 352, 240), 0);
    size_t delivered = 0;
    for (const Bytes& s : samples) {
        // A new output sample for each input, so nothing carries over except what the filter
        // itself remembers.
        CTestSample out = CTestSample::Output(size_t(4) * 704 * 240);
        delivered += Feed(*f, s, out) == S_OK;
    }
    return delivered;
}

TEST(VideoDecoderFilter, MjpegSampleDecodesWithoutItsStartMarker) {
    // WithMetadata cuts the two bytes of the start marker off each JPEG. Both pictures must still
    // come out.
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::Mjpeg, 352, 240, 2, 1);
    EXPECT_EQ(Delivered(kCodeMjpg, WithMetadata(video, kCodeMjpg)), 2u);
}

// The first sample decides, for good, whether H.264 frames are checked for gaps.
TEST(VideoDecoderFilter, FirstSampleWithoutMetadataKeepsPlainMode) {
    // Eight pictures with a key picture interval of 12 contain just one key picture, the first.
    // Nothing after the gap can therefore let the checked decoder start again.
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 352, 240, 8, 12);
    const auto samples = WithMetadata(video, kCodeH264);
    for (const bool firstPlain : {true, false}) {
        auto f = Connected(VideoType(kCodeH264, 352, 240), 0);
        CTestSample out = CTestSample::Output(size_t(4) * 704 * 240);
        // The filters differ in this sample alone: the samples that follow carry metadata in both
        // runs. That the plain filter still accepts sample 5 after sample 3 shows that later
        // metadata does not switch the check on.
        ASSERT_EQ(Feed(*f, firstPlain ? video.units[0] : samples[0], out), S_OK);
        for (size_t i = 1; i < 4; ++i) ASSERT_EQ(Feed(*f, samples[i], out), S_OK) << i;
        // Frame 4 is lost: the checked decoder waits for the next IDR picture.
        EXPECT_EQ(Feed(*f, samples[5], out), firstPlain ? S_OK : S_FALSE) << firstPlain;
    }
}

TEST(VideoDecoderFilter, Mpeg4WithAndWithoutMetadata) {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::Mpeg4, 352, 240, 3, 12);
    // Without metadata the filter closes its MPEG-4 decoder and opens it again before the first
    // picture. If that failed, the first sample would be dropped and the count would be at most 2.
    EXPECT_EQ(Delivered(kCodeFmp4, video.units), 3u);                     // simple mode
    EXPECT_EQ(Delivered(kCodeFmp4, WithMetadata(video, kCodeFmp4)), 3u);  // checked, deblocked
}

TEST(VideoDecoderFilter, SamplesThatAreNotDelivered) {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 704, 480, 1, 12);
    auto f = Connected(VideoType(kCodeH264, 352, 240), 0);
    CTestSample out = CTestSample::Output(size_t(4) * 704 * 240);
    EXPECT_EQ(Feed(*f, Bytes{}, out), S_FALSE);          // empty
    EXPECT_EQ(Feed(*f, Bytes(64, 0x11), out), S_FALSE);  // no picture in it
    // 704 x 480 is within the 2048 x 1536 limit that Transform checks itself, so it is not that
    // limit which stops this picture but the 352 x 240 frame of the connected type.
    EXPECT_EQ(Feed(*f, video.units[0], out), S_FALSE);   // larger than the frame
    // A YUY2 frame of this type takes 704 * 240 = 168,960 bytes, far more than the 100 offered.
    CTestSample small = CTestSample::Output(100);
    EXPECT_EQ(Feed(*f, video.units[0], small), S_FALSE);  // the frame does not fit the sample
}

}  // namespace
}  // namespace zr_security
