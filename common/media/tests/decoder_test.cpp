/*
 * Encodes short streams, runs them through the H.264, MPEG-4 and MJPEG decoders and compares the
 * pictures with a reference decoding of the same streams. The sample tests share DecodeIntoPool,
 * which takes each picture through a work buffer and a pool channel. Refusal tests read the reason
 * with LastCode after the failed call, before another decode can replace it. Two library tables
 * stand in for the H.264 library, one to count creations and one to return flat pictures. Decoders
 * keep sync state between calls, so the order of units within a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "bit_writer.h"
#include "imports/elvane/elvane.h"
#include "common/media/frame_pool.h"
#include "common/media/h264_decoder.h"
#include "common/media/h264_parser.h"
#include "common/media/mjpeg_decoder.h"
#include "common/media/mpeg4_decoder.h"
#include "platform/media/color_convert.h"
#include "platform/media/pixel_filters.h"
#include "platform/win/last_error.h"
#include "testing/media/test_media.h"

namespace media {
namespace {

using test_media::VideoCodec;
using Bytes = std::vector<uint8_t>;

// Splits a tightly packed 4:2:0 buffer into planes. For 352 x 240, Y takes 84480 bytes, U starts
// right behind it and V another 21120 bytes later. Width and height have to be even, or the chroma
// strides of w / 2 would not fit the data.
test_media::Picture Unpack(const uint8_t* p, int w, int h) {
    const size_t y = size_t(w) * size_t(h);
    return test_media::PackPlanes(w, h, p, w, p + y, w / 2, p + y + y / 4, w / 2);
}

// Read as signed, so that refusals compare directly with small negative codes such as -2 and -3.
int32_t LastCode() { return int32_t(win::GetLastError()); }

// Compares luma alone. Picture a must not be empty, because its size is the divisor, and b needs
// at least as many luma samples as a.
double MeanAbsDiff(const test_media::Picture& a, const test_media::Picture& b) {
    double sum = 0;
    for (size_t i = 0; i < a.y.size(); ++i) sum += std::abs(int(a.y[i]) - int(b.y[i]));
    return sum / double(a.y.size());
}

// Decodes every unit into work buffer 1, stores it on channel 0 and checks
// the stored picture against libavcodec's own decoding.
template <typename DecodeFn>
void DecodeIntoPool(CFramePool& pool, const test_media::EncodedVideo& video,
                    const std::vector<test_media::Picture>& reference, DecodeFn decode, double tolerance = 0) {
    // The counts are compared first because reference[i] is indexed by unit below. A fatal
    // assertion in here returns from this helper, not from the calling test, which then goes on
    // with its next step.
    ASSERT_EQ(reference.size(), video.units.size());
    for (size_t i = 0; i < video.units.size(); ++i) {
        int32_t w = 0, h = 0;
        // The callback gets the element of video.units itself, not a copy. Some callers subtract
        // video.units.data() from its address to recover the index, so passing a temporary here
        // would break them.
        ASSERT_TRUE(decode(pool.GetWorkBuffer(1), video.units[i], &w, &h)) << i << " code " << LastCode();
        EXPECT_EQ(LastCode(), 0);
        ASSERT_EQ(w, video.width);
        ASSERT_EQ(h, video.height);
        // The unit index is stored as the frame time, so the frameTime() check below shows that
        // channel 0 holds this picture and not the one from the pass before.
        ASSERT_TRUE(pool.Store(1, 0, uint32_t(w), uint32_t(h), 0, uint32_t(i)));
        // The hold goes out of scope at the end of each pass, before the next picture is stored on
        // the same channel.
        CFrameHold hold(pool, 0);
        ASSERT_EQ(hold.frameTime(), i);
        const auto got = Unpack(hold.picture(), w, h);
        // A tolerance of 0 asks for equal pictures. Any other value bounds the mean luma
        // difference, for decoders set to alter the picture after decoding.
        if (tolerance == 0) {
            EXPECT_TRUE(got == reference[i]) << i;
        } else {
            EXPECT_LT(MeanAbsDiff(got, reference[i]), tolerance) << i;
        }
    }
}

// The wrapper carries the size in multiples of 4: the data is padded with
// zero bytes to that.
Bytes Wrap(Bytes unit, bool key) {
    // Rounds up to a multiple of 4: a 10-byte unit grows to 12 bytes, a 12-byte unit stays as it
    // is.
    unit.resize((unit.size() + 3) & ~size_t(3), 0);
    const uint32_t total = uint32_t(unit.size() + 8);
    // The size counts the 8 header bytes and is stored shifted left by 2; the top bit marks a unit
    // that is not a key frame. A 12-byte payload gives a total of 20, so the word is 0x50 for a
    // key frame and 0x80000050 otherwise.
    uint32_t word = (total << 2) | (key ? 0u : 0x80000000u);
    // The word fills the first four header bytes; the other four stay zero.
    Bytes out(8, 0);
    std::memcpy(out.data(), &word, 4);
    out.insert(out.end(), unit.begin(), unit.end());
    out.resize(out.size() + 3, 0xEE);  // padding behind the wrapped size is not fed
    return out;
}

// GoogleTest builds a new fixture for each test, so stored pictures do not carry over from one
// test to the next. A failed Allocate is fatal in SetUp, which keeps the test body from running
// without buffers.
class Decoders : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pool.Allocate()); }
    CFramePool pool;
};

TEST_F(Decoders, H264SamplesOfEverySizeDecodeIntoThePool) {
    for (const auto& size : test_media::SampleSizes()) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // With a key picture every 4 units, 8 frames include a second key picture in mid-stream,
        // while 4 frames hold just the first one.
        const int frames = size.width > 1000 ? 4 : 8;
        const auto video = test_media::EncodeVideo(VideoCodec::H264, size.width, size.height, frames, 4);
        const auto reference = test_media::ReferenceDecode(VideoCodec::H264, video);
        // A new decoder for each size, so no sync state or picture size is left from the stream
        // before.
        CH264Decoder decoder;
        ASSERT_TRUE(decoder.Open());
        decoder.SetOutputFormat(0);
        DecodeIntoPool(pool, video, reference, [&](uint8_t* out, const Bytes& unit, int32_t* w, int32_t* h) {
            const size_t i = size_t(&unit - video.units.data());
            EXPECT_EQ(CH264Decoder::IsKeyFrame(unit.data(), int32_t(unit.size())) != 0, bool(video.key[i])) << i;
            return decoder.Decode(1, out, kFrameBufferSize, w, h, unit.data(), int32_t(unit.size()), TRUE);
        });
    }
}

TEST_F(Decoders, WrappedH264FramesDecodeInStuffingMode) {
    const auto video = test_media::EncodeVideo(VideoCodec::H264, 704, 480, 6, 3);
    const auto reference = test_media::ReferenceDecode(VideoCodec::H264, video);
    CH264Decoder decoder;
    ASSERT_TRUE(decoder.Open());
    // From here on Decode expects the wrapper header in front of the data. The ReadWrapper call in
    // the callback is a separate check on the same bytes; its results are not handed to Decode.
    decoder.SetStuffing(1);
    DecodeIntoPool(pool, video, reference, [&](uint8_t* out, const Bytes& unit, int32_t* w, int32_t* h) {
        const size_t i = size_t(&unit - video.units.data());
        const Bytes wrapped = Wrap(unit, video.key[i]);
        int32_t payload = 0;
        bool key = false;
        EXPECT_TRUE(CH264Decoder::ReadWrapper(wrapped.data(), int32_t(wrapped.size()), &payload, &key));
        // The payload size includes the zero padding, so it can be up to 3 bytes more than the
        // unit, but it leaves out the 8 header bytes and the 0xEE tail.
        EXPECT_EQ(payload, int32_t((unit.size() + 3) & ~size_t(3)));
        EXPECT_EQ(key, bool(video.key[i]));
        return decoder.Decode(1, out, kFrameBufferSize, w, h, wrapped.data(), int32_t(wrapped.size()), TRUE);
    });
}

// Asked to, the decoder median-deinterlaces the luma of interlaced heights
// in its copy; other heights, and the chroma, come out as decoded.
TEST(H264Deinterlace, OnlyInterlacedHeightsAreDeinterlacedInTheCopy) {
    // 480 lines count as interlaced here and 288 lines do not.
    for (const auto& [width, height, deinterlaced] : {std::tuple{704, 480, true}, std::tuple{352, 288, false}}) {
        SCOPED_TRACE(height);
        const auto video = test_media::EncodeVideo(VideoCodec::H264, width, height, 2, 2);
        const auto reference = test_media::ReferenceDecode(VideoCodec::H264, video);
        CH264Decoder decoder;
        ASSERT_TRUE(decoder.Open());
        decoder.SetMedianDeinterlace(true);
        // Exactly one 4:2:0 picture, 506880 bytes for 704 x 480, so the decoder has no spare room.
        Bytes out(size_t(width) * height * 3 / 2);
        int32_t w = 0, h = 0;
        ASSERT_TRUE(decoder.Decode(1, out.data(), uint32_t(out.size()), &w, &h, video.units[0].data(),
                                   int32_t(video.units[0].size()), TRUE));
        test_media::Picture expected = reference[0];
        // The expected luma is made by filtering a copy of the reference in place. The chroma
        // planes are left alone, so they must match the plain decoding in both cases.
        if (deinterlaced) media::MedianDeinterlace(expected.y.data(), width, width, height);
        const test_media::Picture got = Unpack(out.data(), w, h);
        EXPECT_TRUE(got.y == expected.y);
        EXPECT_TRUE(got.u == expected.u && got.v == expected.v);
    }
}

TEST(H264Wrapper, WrapperWordsAreChecked) {
    struct Case {
        uint32_t word;
        int32_t size;
        bool ok;
        int32_t payload;
        bool key;
    };
    // A declared size of 100 leaves 100 - 8 = 92 payload bytes, and 101 yields the same 92.
    // Refused are 104, which reaches past the 100 bytes given, 7, which is less than the header,
    // and a 4-byte input that cannot hold the header. Bit 30 marks a non-key frame just as bit 31
    // does in Wrap.
    for (const Case c : {Case{100u << 2, 100, true, 92, true}, Case{(100u << 2) | 0x40000000u, 100, true, 92, false},
                         Case{101u << 2, 100, true, 92, true}, Case{104u << 2, 100, false, 0, false},
                         Case{7u << 2, 100, false, 0, false}, Case{0xFFFFFFFFu, 100, false, 0, false},
                         Case{8u << 2, 4, false, 0, false}}) {
        SCOPED_TRACE(c.word);
        // At least 8 bytes are allocated even where the case claims 4, so the memcpy below stays
        // in bounds; ReadWrapper is told the claimed size.
        Bytes data(size_t(std::max(c.size, 8)), 0);
        std::memcpy(data.data(), &c.word, 4);
        int32_t payload = 0;
        bool key = false;
        EXPECT_EQ(CH264Decoder::ReadWrapper(data.data(), c.size, &payload, &key), c.ok);
        if (c.ok) {
            EXPECT_EQ(payload, c.payload);
            EXPECT_EQ(key, c.key);
        }
    }
}

TEST_F(Decoders, H264WaitsForKeyPicturesAfterAGapOrAStreamChange) {
    // Units 0 and 5 are the key pictures, so within each group of five the frame_num counts up
    // again from 0.
    const auto video = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 10, 5);
    const auto reference = test_media::ReferenceDecode(VideoCodec::H264, video);
    CH264Decoder decoder;
    ASSERT_TRUE(decoder.Open());
    uint8_t* out = pool.GetWorkBuffer(2);
    auto decode = [&](uint32_t key, size_t i, bool check = true) {
        // Starting from -1 shows that the 0 expected after a refusal was written by Decode and not
        // left over.
        int32_t w = -1, h = -1;
        const auto& unit = video.units[i];
        const bool ok =
            decoder.Decode(key, out, kFrameBufferSize, &w, &h, unit.data(), int32_t(unit.size()), check ? TRUE : FALSE);
        // The code is fetched before the expectation runs, so nothing in between can change it.
        const int32_t code = ok ? 0 : LastCode();
        if (!ok) {
            EXPECT_EQ(w, 0);
        }
        return code;
    };
    // A P picture before any key picture.
    EXPECT_EQ(decode(1, 1), -3);
    EXPECT_EQ(decode(1, 0), 0);
    EXPECT_EQ(decode(1, 1), 0);
    // frame_num 3 after 1: a gap; everything up to the next IDR waits.
    EXPECT_EQ(decode(1, 3), -3);
    // Unit 4 directly follows unit 3, yet it is refused too: once sync is lost, a continuous
    // frame_num does not bring it back.
    EXPECT_EQ(decode(1, 4), -3);
    EXPECT_EQ(decode(1, 5), 0);
    EXPECT_TRUE(Unpack(out, 352, 240) == reference[5]);
    EXPECT_EQ(decode(1, 6), 0);
    // Without the check a gap is decoded as it comes.
    EXPECT_EQ(decode(1, 8, false), 0);
    // Another stream key: wait for its key picture.
    EXPECT_EQ(decode(2, 9), -3);
    EXPECT_EQ(decode(2, 0), 0);
}

TEST_F(Decoders, H264ParameterSetsAloneAreAKeyFrameWithoutAPicture) {
    const auto video = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 1, 1);
    const Bytes& unit = video.units[0];
    // The offset of the first slice splits the unit: the bytes before it are the parameter sets.
    // It has to be above 0, since 0 would leave no headers and a negative value means that no
    // slice was found.
    const int32_t slice = FindH264Slice(unit.data(), int32_t(unit.size()));
    ASSERT_GT(slice, 0);
    const Bytes headers(unit.begin(), unit.begin() + slice);
    EXPECT_TRUE(CH264Decoder::IsKeyFrame(headers.data(), int32_t(headers.size())));
    EXPECT_FALSE(CH264Decoder::HasPicture(headers.data(), int32_t(headers.size())));
    EXPECT_TRUE(CH264Decoder::HasPicture(unit.data(), int32_t(unit.size())));
    CH264Decoder decoder;
    ASSERT_TRUE(decoder.Open());
    int32_t w = 1, h = 1;
    EXPECT_FALSE(decoder.Decode(1, pool.GetWorkBuffer(1), kFrameBufferSize, &w, &h, headers.data(),
                                int32_t(headers.size()), TRUE));
    // Missing picture data is reported as -2, unlike the -3 of a decoder waiting for a key
    // picture.
    EXPECT_EQ(LastCode(), -2);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// The real H.264 library, counting how often a decoder is made.
int g_creates = 0;
// The table takes a plain function without a context argument, so the count lives in a global. A
// test has to reset it before it makes its decoder.
void* CountingCreate() {
    ++g_creates;
    return Elvane_create_decoder();
}
// Creation alone is intercepted; deletion and decoding go straight to the real library, so the
// pictures can still be compared with the reference.
const tagVideoLibrary kCountingElvane{
    &CountingCreate, &Elvane_delete_decoder, &Elvane_decode_frame, nullptr, nullptr, nullptr, nullptr};

TEST_F(Decoders, H264SizeChangeRecreatesTheLibraryDecoder) {
    const auto small = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 4, 2);
    const auto large = test_media::EncodeVideo(VideoCodec::H264, 1920, 1080, 2, 2);
    const auto smallRef = test_media::ReferenceDecode(VideoCodec::H264, small);
    const auto largeRef = test_media::ReferenceDecode(VideoCodec::H264, large);
    g_creates = 0;
    CH264Decoder decoder(kCountingElvane);
    ASSERT_TRUE(decoder.Open());
    uint8_t* out = pool.GetWorkBuffer(1);
    int32_t w = 0, h = 0;
    auto decode = [&](const Bytes& unit) {
        // The stream key stays 7 throughout, so the changed picture size is the one reason for a
        // new library decoder.
        return decoder.Decode(7, out, kFrameBufferSize, &w, &h, unit.data(), int32_t(unit.size()), TRUE) != 0;
    };
    ASSERT_TRUE(decode(small.units[0]));
    // Taken as a baseline, so the test does not depend on how many creations Open and the first
    // picture need.
    const int afterFirst = g_creates;
    ASSERT_TRUE(decode(small.units[1]));
    ASSERT_TRUE(decode(small.units[2]));  // same size announced again: kept
    EXPECT_EQ(g_creates, afterFirst);
    ASSERT_TRUE(decode(large.units[0]));  // 1088 coded lines, 1080 shown
    EXPECT_EQ(g_creates, afterFirst + 1);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    EXPECT_TRUE(Unpack(out, w, h) == largeRef[0]);
    ASSERT_TRUE(decode(large.units[1]));
    EXPECT_TRUE(Unpack(out, w, h) == largeRef[1]);
    // Unit 2 is the second key picture of the small stream, so decoding can start there after the
    // switch back. A total rise of 2 also shows that the second large picture made no decoder of
    // its own.
    ASSERT_TRUE(decode(small.units[2]));
    EXPECT_EQ(g_creates, afterFirst + 2);
    EXPECT_TRUE(Unpack(out, w, h) == smallRef[2]);
}

// A stand-in library that "decodes" every slice to a flat 352 x 240 picture
// carrying the slice's frame_num, so that the wrapper's own rules show.
struct FakeH264 {
    // One 4:2:0 picture of 126720 bytes. FakeDecode points U at 352 * 240 and V at 352 * 300,
    // because U takes 176 * 120 = 352 * 60 bytes. The memory belongs to the handle, so the plane
    // pointers are valid until FakeDelete.
    Bytes planes = Bytes(352 * 240 * 3 / 2, 0x80);
};
void* FakeCreate() { return new FakeH264; }
void FakeDelete(void* h) { delete static_cast<FakeH264*>(h); }
int FakeDecode(void* h, tagDecodedPicture* p, const uint8_t* data, int32_t size) {
    auto* d = static_cast<FakeH264*>(h);
    const int32_t slice = FindH264Slice(data, size);
    // Without a slice there is no picture, and p is left untouched.
    if (slice < 0) return 0;
    // The payload position is that of the NAL header byte; one more byte leads to the slice
    // header. The 4 bits given to ParseSliceFrameNum must match the SPS and SliceBody calls of the
    // test that uses this library.
    const int32_t body = H264NalPayload(data, size, slice) + 1;
    *p = tagDecodedPicture{352,
                           240,
                           d->planes.data(),
                           d->planes.data() + 352 * 240,
                           d->planes.data() + 352 * 300,
                           0,
                           352,
                           176,
                           176,
                           ParseSliceFrameNum(data + body, size - body, 4)};
    return 1;
}
const tagVideoLibrary kFakeH264{&FakeCreate, &FakeDelete, &FakeDecode, nullptr, nullptr, nullptr, nullptr};

TEST_F(Decoders, H264FrameNumWrapsAtItsLength) {
    using namespace media_test;
    // The default SPS sets log2FrameNumMinus4 to 0, so frame_num is 4 bits long and counts from 0
    // to 15. The slices below pass the same length of 4.
    const Bytes idr = Concat({Nal(7, SpsBody(SpsFields{})), Nal(5, SliceBody(7, 0, 4))});
    CH264Decoder decoder(kFakeH264);
    ASSERT_TRUE(decoder.Open());
    uint8_t* out = pool.GetWorkBuffer(1);
    int32_t w = 0, h = 0;
    auto decode = [&](const Bytes& unit) {
        return decoder.Decode(1, out, kFrameBufferSize, &w, &h, unit.data(), int32_t(unit.size()), TRUE) ? 0
                                                                                                         : LastCode();
    };
    ASSERT_EQ(decode(idr), 0);
    for (uint32_t n = 1; n < 16; ++n) ASSERT_EQ(decode(Nal(1, SliceBody(0, n, 4))), 0) << n;
    EXPECT_EQ(decode(Nal(1, SliceBody(0, 0, 4))), 0);   // 15 -> 0
    EXPECT_EQ(decode(Nal(1, SliceBody(0, 2, 4))), -3);  // 0 -> 2
    // 3 would follow 2, but 2 was refused, and the decoder now waits for an IDR picture, which the
    // last call supplies.
    EXPECT_EQ(decode(Nal(1, SliceBody(0, 3, 4))), -3);
    EXPECT_EQ(decode(idr), 0);
}

TEST_F(Decoders, PicturesThatDoNotFitAreRefusedBeforeAnyWrite) {
    const auto video = test_media::EncodeVideo(VideoCodec::H264, 704, 480, 1, 1);
    CH264Decoder decoder;
    ASSERT_TRUE(decoder.Open());
    // One byte less than the 506880 that the picture needs, filled with a pattern so that a
    // partial write would show in the count below.
    Bytes out(704 * 480 * 3 / 2 - 1, 0xA5);
    int32_t w = 1, h = 1;
    const Bytes& unit = video.units[0];
    EXPECT_FALSE(decoder.Decode(1, out.data(), uint32_t(out.size()), &w, &h, unit.data(), int32_t(unit.size()), TRUE));
    EXPECT_EQ(LastCode(), -2);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0xA5), ptrdiff_t(out.size()));
    // An SPS announcing more than the largest picture is refused outright.
    using namespace media_test;
    // 170 macroblocks make a width of 2720 pixels.
    const Bytes huge = Concat({Nal(7, SpsBody(SpsFields{66, 0, 2, 1, 170, 15})), Nal(5, SliceBody(7, 0, 4))});
    EXPECT_FALSE(decoder.Decode(1, out.data(), uint32_t(out.size()), &w, &h, huge.data(), int32_t(huge.size()), TRUE));
    EXPECT_EQ(LastCode(), -2);
}

TEST_F(Decoders, GarbageNeverDecodesAndNeverBreaksTheDecoders) {
    // Empty input, a lone start code, H.264 headers cut short or filled with ones, a P slice
    // without parameter sets, and MPEG-4 start codes with next to no data behind them.
    std::vector<Bytes> inputs = {{},
                                 {0},
                                 {0, 0, 1},
                                 {0, 0, 1, 0x67},
                                 {0, 0, 1, 0x67, 0xFF, 0xFF, 0xFF, 0xFF},
                                 {0, 0, 1, 0x41, 0xFF},
                                 {0, 0, 1, 0xB6, 0x10},
                                 {0, 0, 1, 0x20, 0, 0, 1, 0xB6}};
    uint32_t x = 99;
    for (size_t len : {17u, 300u, 5000u}) {
        Bytes noise(len);
        // A fixed seed makes the noise the same on each run, so a failure can be repeated.
        for (auto& b : noise) b = uint8_t((x = x * 1103515245 + 12345) >> 24);
        // Puts an SPS start code at offset 3, so the H.264 parser goes into the noise instead of
        // finding no NAL there. The shortest length, 17, leaves room for these four bytes.
        noise[3] = 0;
        noise[4] = 0;
        noise[5] = 1;
        noise[6] = 0x67;
        inputs.push_back(noise);
    }
    // The same decoders take the inputs one after the other, so state damaged by one input could
    // show up in a later one.
    CH264Decoder h264;
    CH264Decoder wrapped;
    CMpeg4Decoder mpeg4;
    CMjpegDecoder mjpeg;
    ASSERT_TRUE(h264.Open());
    ASSERT_TRUE(wrapped.Open());
    wrapped.SetStuffing(1);
    ASSERT_TRUE(mpeg4.Open());
    ASSERT_TRUE(mjpeg.Open());
    uint8_t* out = pool.GetWorkBuffer(1);
    Bytes scratch(kQuadScratchSize);
    for (const auto& in : inputs) {
        int32_t w = 0, h = 0;
        const int32_t n = int32_t(in.size());
        EXPECT_FALSE(h264.Decode(1, out, kFrameBufferSize, &w, &h, in.data(), n, TRUE));
        EXPECT_FALSE(wrapped.Decode(1, out, kFrameBufferSize, &w, &h, in.data(), n, TRUE));
        EXPECT_FALSE(mpeg4.Decode(out, kFrameBufferSize, &w, &h, in.data(), n, 352, 240));
        EXPECT_FALSE(mjpeg.Decode(out, kFrameBufferSize, &w, &h, in.data(), n));
        EXPECT_FALSE(
            mpeg4.DecodePrefixed(out, kFrameBufferSize, in.data(), n, scratch.data(), uint32_t(scratch.size()), TRUE));
        // Reads the code left by the last call above, DecodePrefixed.
        EXPECT_NE(LastCode(), 0);
    }
    // After the whole run of garbage the decoder must still accept a good key picture, without
    // being reopened.
    const auto video = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 1, 1);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(
        h264.Decode(1, out, kFrameBufferSize, &w, &h, video.units[0].data(), int32_t(video.units[0].size()), TRUE));
}

TEST_F(Decoders, Mpeg4SamplesDecodeIntoThePool) {
    for (const auto& size : test_media::SampleSizes()) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const auto video = test_media::EncodeVideo(VideoCodec::Mpeg4, size.width, size.height, 6, 3);
        const auto reference = test_media::ReferenceDecode(VideoCodec::Mpeg4, video);
        // Deblocking changes the pixels on purpose, so that pass allows a mean luma difference
        // below 3.0, while the plain pass must match the reference exactly.
        for (bool deblock : {false, true}) {
            CMpeg4Decoder decoder;
            ASSERT_TRUE(decoder.Open());
            decoder.SetOption(2);
            decoder.SetDeblocking(deblock ? TRUE : FALSE);
            DecodeIntoPool(
                pool, video, reference,
                [&](uint8_t* out, const Bytes& unit, int32_t* w, int32_t* h) {
                    return decoder.Decode(out, kFrameBufferSize, w, h, unit.data(), int32_t(unit.size()), video.width,
                                          video.height);
                },
                deblock ? 3.0 : 0.0);
        }
    }
}

TEST_F(Decoders, Mpeg4WithoutAVolNeedsARememberedSize) {
    const auto video = test_media::EncodeVideo(VideoCodec::Mpeg4, 352, 240, 6, 3);
    const auto reference = test_media::ReferenceDecode(VideoCodec::Mpeg4, video);
    const auto bare = test_media::EncodeVideo(VideoCodec::Mpeg4NoVol, 352, 240, 2, 2);
    CMpeg4Decoder decoder;
    ASSERT_TRUE(decoder.Open());
    decoder.SetDeblocking(FALSE);
    uint8_t* out = pool.GetWorkBuffer(1);
    int32_t w = 0, h = 0;
    auto decode = [&](const Bytes& unit, int32_t ew, int32_t eh) {
        return decoder.Decode(out, kFrameBufferSize, &w, &h, unit.data(), int32_t(unit.size()), ew, eh) ? 0
                                                                                                        : LastCode();
    };
    EXPECT_EQ(decode(bare.units[0], 352, 240), -3);  // no size seen yet
    // These two checks show that the refused unit does hold an intra VOP, so the refusal comes
    // from the unknown size and not from the kind of picture.
    EXPECT_EQ(decoder.HasVop(bare.units[0].data(), int32_t(bare.units[0].size())), TRUE);
    EXPECT_EQ(decoder.IsIntraVop(bare.units[0].data(), int32_t(bare.units[0].size())), TRUE);
    EXPECT_EQ(decoder.IsIntraVop(video.units[1].data(), int32_t(video.units[1].size())), FALSE);
    ASSERT_EQ(decode(video.units[0], 352, 240), 0);
    EXPECT_EQ(decode(video.units[1], 704, 480), -3);  // info block disagrees
    // The same unit decodes right after its refusal and matches the reference, so a size mismatch
    // neither loses sync nor uses up the unit.
    ASSERT_EQ(decode(video.units[1], 0, 0), 0);       // no size given: in sync, decoded
    EXPECT_TRUE(Unpack(out, w, h) == reference[1]);
    // The size given next is the right one and the unit is complete, so the dropped sync alone
    // makes the P-VOP fail.
    decoder.ResetSync(FALSE);
    EXPECT_EQ(decode(video.units[2], 352, 240), -3);  // P-VOP while out of sync
    const Bytes noVop(video.units[0].begin(), video.units[0].begin() + 20);
    EXPECT_EQ(decode(noVop, 352, 240), -3);
}

TEST_F(Decoders, MjpegSamplesDecodeIntoThePoolAndIntoPackedFormats) {
    for (const auto& size : test_media::SampleSizes()) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const auto video = test_media::EncodeVideo(VideoCodec::Mjpeg, size.width, size.height, 3);
        const auto reference = test_media::ReferenceDecode(VideoCodec::Mjpeg, video);
        CMjpegDecoder decoder;
        ASSERT_TRUE(decoder.Open());
        decoder.SetOption(0);
        DecodeIntoPool(pool, video, reference, [&](uint8_t* out, const Bytes& unit, int32_t* w, int32_t* h) {
            return decoder.Decode(out, kFrameBufferSize, w, h, unit.data(), int32_t(unit.size()));
        });
    }
    const auto video = test_media::EncodeVideo(VideoCodec::Mjpeg, 352, 240, 1);
    auto reference = test_media::ReferenceDecode(VideoCodec::Mjpeg, video)[0];
    // The option selects the output format: 0 above gives planar pictures, 1 gives YUY2 and 3
    // gives BGR24.
    for (const auto& [option, format] :
         {std::pair{1, media::PackedFormat::YUY2}, std::pair{3, media::PackedFormat::BGR24}}) {
        CMjpegDecoder decoder;
        ASSERT_TRUE(decoder.Open());
        decoder.SetOption(option);
        const int bpp = media::BytesPerPixel(format);
        // Sized to the exact picture: 168960 bytes for YUY2 and 253440 for BGR24.
        Bytes got(size_t(352 * 240 * bpp)), want(got.size());
        int32_t w = 0, h = 0;
        ASSERT_TRUE(decoder.Decode(got.data(), uint32_t(got.size()), &w, &h, video.units[0].data(),
                                   int32_t(video.units[0].size())));
        const media::PlanarPicture planes{reference.y.data(), reference.u.data(), reference.v.data(), 352, 176};
        // The expected bytes come from converting the planar reference, so decoder and converter
        // have to agree to the byte.
        ASSERT_TRUE(media::ConvertFromPlanar(planes, want.data(), 352 * bpp, format, 352, 240, false));
        EXPECT_TRUE(got == want) << option;
        // With one byte less than the picture needs, the same unit must be refused.
        EXPECT_FALSE(decoder.Decode(got.data(), uint32_t(got.size() - 1), &w, &h, video.units[0].data(),
                                    int32_t(video.units[0].size())));
    }
}

}  // namespace
}  // namespace media
