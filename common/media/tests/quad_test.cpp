/*
 * Feeds quad containers to CMpeg4Decoder on top of a fake codec library whose pictures have known
 * values. A container holds one to eight sub-pictures, and the fixture links three more decoders
 * to the channel's so that up to four can be joined. A pair is lifted to double width, and two
 * pairs are interleaved to double height and deinterlaced. A refused frame leaves its reason in
 * the last error: -1 when the library decodes nothing, -2 for a malformed container, -3 for a
 * missing reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/media/frame_pool.h"
#include "common/media/mpeg4_decoder.h"
#include "common/media/quad_container.h"
#include "platform/win/last_error.h"
#include "testing/media/quad_stand_in.h"

namespace media {
namespace {

using Bytes = std::vector<uint8_t>;

using test_media::QuadContainer;
using Sub = test_media::QuadSub;
const tagVideoLibrary& kFakeMpeg4 = test_media::QuadStandInLibrary();

class Quad : public ::testing::Test {
protected:
    Quad() : channel(kFakeMpeg4), b(kFakeMpeg4), c(kFakeMpeg4), d(kFakeMpeg4) {
        for (auto* dec : {&channel, &b, &c, &d}) {
            // The gtest ASSERT checks cannot be used in a constructor, hence EXPECT.
            EXPECT_TRUE(dec->Open());
            dec->SetDeblocking(FALSE);
        }
        channel.LinkSubDecoders(&b, &c, &d);
    }
    // Gives 0 on success and the last error otherwise. whole asks for the joined picture; without
    // it the first sub-picture comes out alone.
    int32_t Decode(const Bytes& container, bool whole) {
        return channel.DecodePrefixed(out.data(), uint32_t(out.size()), container.data(), int32_t(container.size()),
                                      scratch.data(), uint32_t(scratch.size()), whole ? TRUE : FALSE)
                   ? 0
                   : int32_t(win::GetLastError());
    }
    // The offset uses the channel's current width, so Y and U fit the contents of out only after a
    // Decode that worked.
    uint8_t Y(int x, int row) const { return out[size_t(row) * size_t(channel.GetWidth()) + size_t(x)]; }
    uint8_t U(int x, int row) const {
        // The U plane starts behind width * height luma bytes, and its rows are half as wide.
        const size_t ySize = size_t(channel.GetWidth()) * size_t(channel.GetHeight());
        return out[ySize + size_t(row) * size_t(channel.GetWidth() / 2) + size_t(x)];
    }
    CMpeg4Decoder channel, b, c, d;
    Bytes out = Bytes(kFrameBufferSize);
    Bytes scratch = Bytes(kQuadScratchSize);
};

// The low half of the tag is the picture's own id, here 5, and the high half the id it refers to.
// Sub-pictures 0 and 2 are the low bands, 100 and 50; 1 and 3 are the high bands, where 128 is the
// middle and means almost no detail.
const std::vector<Sub> kKeySubs{
    {0x00000005, 100, 100, 0}, {0x00000005, 128, 128, 0}, {0x00000005, 50, 50, 0}, {0x00000005, 128, 128, 0}};

TEST_F(Quad, PicksOrJoinsSubPicturesBySizeModeAndCount) {
    struct Case {
        const char* name;
        uint8_t mode, log2;
        bool whole;
        int32_t width, height;
    };
    for (const Case k :
         {Case{"first only unless shown alone", 0, 2, false, 352, 240}, Case{"two side by side", 0, 1, true, 704, 240},
          Case{"four", 0, 2, true, 704, 480}, Case{"four of 288 lines", 1, 2, true, 704, 576},
          Case{"mode 2 is 288 too", 2, 0, true, 352, 288}, Case{"eight are cut to four", 0, 3, true, 704, 480}}) {
        SCOPED_TRACE(k.name);
        std::vector<Sub> subs = kKeySubs;
        // There are 1 << log2 sub-pictures: 1 keeps the first two, 3 makes eight by adding copies
        // of the first.
        subs.resize(size_t(1) << k.log2, kKeySubs[0]);
        ASSERT_EQ(Decode(QuadContainer(k.mode, k.log2, 0, 4, subs), k.whole), 0);
        EXPECT_EQ(channel.GetWidth(), k.width);
        EXPECT_EQ(channel.GetHeight(), k.height);
        EXPECT_EQ(CMpeg4Decoder::GetPrefixFrameType(QuadContainer(k.mode, k.log2, 0, 4, subs).data()), 0);
    }
}

TEST_F(Quad, FourSubPicturesAreLiftedInterleavedAndDeinterlaced) {
    // Sub-pictures 0 and 1 make the even lines and 2 and 3 the odd ones, so lines based on 100 and
    // on 50 alternate until the luma is deinterlaced.
    ASSERT_EQ(Decode(QuadContainer(0, 2, 0, 4, kKeySubs), true), 0);
    ASSERT_EQ(channel.GetWidth(), 704);
    ASSERT_EQ(channel.GetHeight(), 480);
    // Low band 100 / high band 128 lifts to 99, 100; 50 / 128 to 49, 50.
    EXPECT_EQ(Y(0, 0), 99);
    EXPECT_EQ(Y(1, 0), 100);
    EXPECT_EQ(Y(702, 100), 99);  // odd luma lines take the median of their neighbours
    EXPECT_EQ(Y(703, 101), 100);
    EXPECT_EQ(Y(0, 479), 49);  // the last line has none below
    EXPECT_EQ(U(0, 0), 99);
    EXPECT_EQ(U(1, 1), 50);  // chroma keeps its own lines
    ASSERT_EQ(Decode(QuadContainer(0, 2, 0, 4, kKeySubs), false), 0);
    // Taken alone, the first sub-picture is not lifted and keeps its 100.
    EXPECT_EQ(Y(0, 0), 100);
}

TEST(QuadLifting, RowsFollowTheInverseLifting) {
    struct Case {
        Bytes low, high, out;
    };
    // The rows agree with d = 2 * high - 255, even = low - ((d before + d + 2) >> 2) and odd = d +
    // the mean of the even neighbours, an edge repeating its one neighbour. In the first row d is
    // 1 and 145: 100 - 1 = 99, 50 - 37 = 13, 1 + 56 = 57 and 145 + 13 = 158. Clamping comes last:
    // 255 with high 0 gives 382, stored as 255, yet the odd byte is 382 - 255 = 127.
    for (const auto& c :
         {Case{{100, 50}, {128, 200}, {99, 57, 13, 158}}, Case{{255}, {0}, {255, 127}}, Case{{0}, {255}, {0, 127}},
          Case{{100, 100, 100}, {128, 128, 128}, {99, 100, 99, 100, 99, 100}}}) {
        Bytes out(c.out.size());
        InverseLiftRow(c.low.data(), c.high.data(), int32_t(c.low.size()), out.data());
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(Quad, ReferencesMustMatchTheLastDecodedId) {
    ASSERT_EQ(Decode(QuadContainer(0, 2, 0, 4, kKeySubs), true), 0);
    // Predicted frame: sub-pictures 0..2 refer to id 5, sub-picture 3 to 9.
    std::vector<Sub> predicted = kKeySubs;
    // Own id 6, referring to 5, which the decoders have just decoded.
    for (auto& s : predicted) s.tag = 0x00050006;
    predicted[3].tag = 0x00090006;
    ASSERT_EQ(Decode(QuadContainer(0, 2, 1, 4, predicted), true), 0);
    EXPECT_EQ(channel.GetWidth(), 704);  // three decoded count as two
    EXPECT_EQ(channel.GetHeight(), 240);
    // A broken first sub-picture refuses the frame.
    predicted[0].tag = 0x00070008;
    // Sub-picture 0 last decoded id 6 and now asks for 7, so the whole frame fails, whereas the
    // bad reference of sub-picture 3 above only cost the lower half.
    EXPECT_EQ(Decode(QuadContainer(0, 2, 1, 4, predicted), true), -3);
    // Sub-pictures past the typed ones are not checked.
    EXPECT_EQ(Decode(QuadContainer(0, 2, 1, 0, predicted), true), 0);
    // All four came out, although sub-pictures 0 and 3 still refer to ids their decoders never
    // had.
    EXPECT_EQ(channel.GetHeight(), 480);
}

TEST_F(Quad, BadContainersAreRefused) {
    const Bytes good = QuadContainer(0, 1, 0, 2, {kKeySubs[0], kKeySubs[1]});
    struct Case {
        const char* name;
        Bytes container;
        int32_t code;
    };
    Bytes zeroLength = good;
    ASSERT_GE(zeroLength.size(), 8u);
    // Bytes 0 to 3 are the container's head, and bytes 4 to 7 the length of the first sub-picture.
    std::fill(zeroLength.begin() + 4, zeroLength.begin() + 8, uint8_t(0));
    Bytes overlong = good;
    // Still positive as a signed 32-bit number, but a position of 16 or more added to it no longer
    // fits one.
    const uint32_t big = 0x7FFFFFF0;
    std::memcpy(overlong.data() + 4, &big, 4);
    // The 0xFF makes the fake library decode nothing, so the container is well formed and the
    // error is -1 and not -2.
    Bytes failing = QuadContainer(0, 0, 0, 1, {Sub{5, 0xFF, 0, 0}});
    const Case cases[] = {
        {"size mode 3", QuadContainer(3, 0, 0, 1, {kKeySubs[0]}), -2},
        {"log2 count 4", QuadContainer(0, 4, 0, 1, {kKeySubs[0]}), -2},
        {"picture type 4", QuadContainer(0, 0, 4, 1, {kKeySubs[0]}), -2},
        {"head only", Bytes(good.begin(), good.begin() + 4), -2},
        {"three bytes", Bytes(good.begin(), good.begin() + 3), -2},
        {"zero-length sub-picture", zeroLength, -2},
        {"sub-picture longer than the frame", overlong, -2},
        {"second sub-picture cut short", Bytes(good.begin(), good.end() - 6), -2},
        {"library decodes nothing", failing, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.container, true), c.code);
    }
    // 1000 bytes are too few for the scratch space here, and for the output in the call after it.
    EXPECT_EQ(channel.DecodePrefixed(out.data(), uint32_t(out.size()), good.data(), int32_t(good.size()),
                                     scratch.data(), 1000, TRUE),
              FALSE);
    EXPECT_EQ(channel.DecodePrefixed(out.data(), 1000, good.data(), int32_t(good.size()), scratch.data(),
                                     uint32_t(scratch.size()), TRUE),
              FALSE);
    // After all these refusals the same decoders must still take a good container.
    EXPECT_EQ(Decode(good, true), 0);
}

TEST_F(Quad, SizeModeChangeFeedsTheBuiltInHeaderAgain) {
    // Going back to 1 tests the switch in both directions on the same decoders.
    for (uint8_t mode : {1, 0, 1}) {
        ASSERT_EQ(Decode(QuadContainer(mode, 1, 0, 2, {kKeySubs[0], kKeySubs[1]}), true), 0) << int(mode);
        EXPECT_EQ(channel.GetHeight(), mode == 0 ? 240 : 288);
    }
}

// Size mode 2 is a sub-picture size, not the ordinary stream of codec 7:
// either way round, the library decoder is made anew for the other.
TEST_F(Quad, SizeModeTwoAndOrdinaryStreamsNeverShareADecoder) {
    const Bytes vop{0x00, 0x00, 0x01, 0xB6, 0x10, 0x20, 0x30};
    int32_t w = 0, h = 0;
    // The result is dropped, as the call only serves to put the library decoder to ordinary use.
    // Its 352 x 288 is also the size of mode 2, so the size alone cannot tell the two uses apart.
    const auto ordinary = [&] {
        (void)channel.Decode(out.data(), uint32_t(out.size()), &w, &h, vop.data(), int32_t(vop.size()), 352, 288);
    };
    ordinary();
    ASSERT_EQ(Decode(QuadContainer(2, 0, 0, 1, {kKeySubs[0]}), true), 0);  // fed the built-in header
    EXPECT_EQ(channel.GetHeight(), 288);
    EXPECT_EQ(Y(0, 0), 100);

    // Read after the mode 2 frame, so that the difference counts what the next ordinary call
    // creates and nothing else.
    const int before = test_media::QuadStandInCreated();
    ordinary();
    EXPECT_EQ(test_media::QuadStandInCreated(), before + 1);  // the built-in header no longer applies
    ASSERT_EQ(Decode(QuadContainer(1, 0, 0, 1, {kKeySubs[2]}), true), 0);
    // 50 and not the 100 decoded before, so the picture is the new one and not what was left in
    // out.
    EXPECT_EQ(Y(0, 0), 50);
}

}  // namespace
}  // namespace media
