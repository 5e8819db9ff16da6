/*
 * Feeds two decoders with short encoded streams, each unit wrapped the way its stream type carries
 * it, and checks what they accept, refuse and remember. The H.264 tests concern the counter in the
 * wrapper and the bounds of the data; the MPEG-4 tests concern the group header, the sub-picture
 * headers and the layer header chosen by the standard. The streams are encoded once and shared,
 * while each test opens its own decoder. Units must go in from the first one in stream order,
 * because the later ones are predicted from earlier pictures.
 */
#include <gtest/gtest.h>

#include <vector>

#include "filters/common/tkv1_mpeg4_decoder.h"
#include "filters/common/wrapped_h264_decoder.h"
#include "platform/win/last_error.h"
#include "testing/avi_fixture/avi_fixture.h"
#include "testing/media/test_media.h"

namespace zr_filters {
namespace {

using avi_fixture::Bytes;
using test_media::VideoCodec;

// Turns a decoder's result into one comparable number: 0 for success, otherwise the last error.
// The decode call is evaluated as the argument, so the error is read directly after it, before
// another call can replace it.
int32_t Code(win::BOOL ok) { return ok ? 0 : int32_t(win::GetLastError()); }

// The static is encoded at the first call and then shared by the tests. Unit 12 has to be an IDR
// picture, since CounterSteps uses it to end a wait.
const test_media::EncodedVideo& H264Stream() {
    static const auto video = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 24, 12);
    return video;
}

// Wraps one unit with the given counter and returns only the result code. The picture record and
// the wrapped bytes end with the call, so this helper suits checks of acceptance, not of pixels.
int32_t DecodeWrapped(CWrappedH264Decoder& d, size_t unit, uint32_t counter) {
    const Bytes wrapped = avi_fixture::Tkv2Wrapped(H264Stream().units[unit], counter);
    tagDecodedPicture picture{};
    return Code(d.DecodeWrapped(&picture, wrapped.data(), int32_t(wrapped.size())));
}

// A predicted picture more than 15 counts after the last picture waits for
// the next IDR picture; the counter runs over 24 bits.
TEST(WrappedH264Decoder, CounterSteps) {
    const int32_t refused = int32_t(kWrapperH264Refused);
    // Steps are taken modulo 2^24: from 0xFFFFFE to 0x000002 is a step of 4 and passes, while from
    // 100 to 99 is a step of 0xFFFFFF and is refused. After the step of 16, counter 117 is refused
    // too, although it follows 116 directly, because the wait has already begun.
    const struct {
        const char* name;
        std::vector<uint32_t> counters;  // of units 0, 1, 2, ...
        std::vector<int32_t> results;
    } cases[] = {
        {"steps of 15", {100, 115, 130}, {0, 0, 0}},
        {"a step of 16", {100, 116, 117}, {0, refused, refused}},
        {"over the wrap", {0xFFFFFE, 0x000002, 0x000003}, {0, 0, 0}},
        {"a counter going back", {100, 99}, {0, refused}},
    };
    for (const auto& c : cases) {
        // A new decoder for each case, so that no counter or wait is carried over from the case
        // before.
        CWrappedH264Decoder d;
        ASSERT_TRUE(d.Open());
        for (size_t i = 0; i < c.counters.size(); ++i)
            EXPECT_EQ(DecodeWrapped(d, i, c.counters[i]), c.results[i]) << c.name << " " << i;
        // The next IDR picture ends any wait, whatever its counter.
        EXPECT_EQ(DecodeWrapped(d, 12, 5), 0) << c.name;
        // The IDR picture also sets the counter from which the next step is measured, here 5, even
        // after much higher counters.
        EXPECT_EQ(d.LastCounter(), 5u) << c.name;
    }
}

// Both short lengths are refused before the full data is given to the same decoder, so the last
// check also shows that a refusal leaves it able to decode.
TEST(WrappedH264Decoder, WrapperBeyondTheDataIsRefused) {
    CWrappedH264Decoder d;
    ASSERT_TRUE(d.Open());
    Bytes wrapped = avi_fixture::Tkv2Wrapped(H264Stream().units[0], 1);
    tagDecodedPicture picture{};
    // Only the length passed in shrinks; the wrapper itself still describes the whole frame, which
    // now ends 4 bytes past the data.
    EXPECT_EQ(Code(d.DecodeWrapped(&picture, wrapped.data(), int32_t(wrapped.size()) - 4)), int32_t(kWrapperMalformed));
    EXPECT_EQ(Code(d.DecodeWrapped(&picture, wrapped.data(), 7)), int32_t(kWrapperMalformed));
    // Bytes behind the wrapped frame are not the decoder's.
    wrapped.insert(wrapped.end(), 16, 0xEE);
    EXPECT_EQ(Code(d.DecodeWrapped(&picture, wrapped.data(), int32_t(wrapped.size()))), 0);
}

TEST(Tkv1Mpeg4Decoder, SyntheticLayerHeaders) {
    const Bytes v240 = {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x21, 0x00, 0xC4,
                        0x8D, 0x88, 0x00, 0xF5, 0x0B, 0x04, 0x1E, 0x14, 0x63};
    Bytes v288 = v240;
    // The headers for the two standards differ in this byte alone.
    v288[16] = 0x24;
    EXPECT_EQ(Bytes(SyntheticVol(0), SyntheticVol(0) + kSyntheticVolBytes), v240);
    EXPECT_EQ(Bytes(SyntheticVol(1), SyntheticVol(1) + kSyntheticVolBytes), v288);
}

// Any height other than 288 gives the 240-line stream. Both streams are encoded at the first call,
// whichever is asked for.
const test_media::EncodedVideo& Mpeg4Stream(int height) {
    static const auto v240 = test_media::EncodeVideo(VideoCodec::Mpeg4NoVol, 352, 240, 6, 6);
    static const auto v288 = test_media::EncodeVideo(VideoCodec::Mpeg4NoVol, 352, 288, 6, 6);
    return height == 288 ? v288 : v240;
}

// Builds a group with a single sub-picture. With the default check value 0 the reference is not
// compared, so successive units can all carry sequence 0 and reference 0.
Bytes Group(int standard, const Bytes& data, uint16_t sequence = 0, uint8_t checkValue = 0, uint16_t reference = 0) {
    return avi_fixture::Tkv1Group(uint8_t(standard), checkValue, checkValue ? 1 : 0, {{sequence, reference, data}});
}

// Streams without layer headers decode through the header made for their
// standard, given once at each switch: the predicted pictures after it
// still find their references.
TEST(Tkv1Mpeg4Decoder, StandardSwitchGivesTheLayerHeaderOnce) {
    // One decoder serves both heights, so the change from 240 to 288 lines happens inside a
    // running decoder.
    CTkv1Mpeg4Decoder d;
    ASSERT_TRUE(d.Open());
    for (const int height : {240, 288}) {
        const auto& video = Mpeg4Stream(height);
        const auto reference = test_media::ReferenceDecode(VideoCodec::Mpeg4NoVol, video);
        ASSERT_EQ(reference.size(), video.units.size());
        for (size_t i = 0; i < video.units.size(); ++i) {
            const Bytes group = Group(height == 288 ? 1 : 0, video.units[i]);
            tagDecodedPicture picture{};
            ASSERT_TRUE(d.DecodeGroup(nullptr, group.data(), int32_t(group.size()), &picture)) << height << " " << i;
            EXPECT_EQ(d.Standard(), height == 288 ? 1 : 0);
            // Packing removes the strides, which may be wider than the picture, so the bytes can
            // be compared with the reference decode.
            const auto got = test_media::PackPlanes(picture.width, picture.height, picture.y, picture.yStride,
                                                    picture.u, picture.uStride, picture.v, picture.vStride);
            EXPECT_TRUE(got == reference[i]) << height << " picture " << i;
        }
    }
}

TEST(Tkv1Mpeg4Decoder, FirstOfFourSubPicturesIsShown) {
    const auto& video = Mpeg4Stream(240);
    const auto reference = test_media::ReferenceDecode(VideoCodec::Mpeg4NoVol, video);
    CTkv1Mpeg4Decoder d;
    ASSERT_TRUE(d.Open());
    // The second and fourth sub-pictures hold filler that is no picture data, and the third is a
    // real later picture. Success with sequence 3 shows that just the first one was decoded.
    const Bytes group = avi_fixture::Tkv1Group(
        0, 0, 0, {{3, 0, video.units[0]}, {4, 3, Bytes(40, 0xAB)}, {5, 4, video.units[1]}, {6, 5, Bytes(9, 1)}});
    ASSERT_EQ(group[1], 2);  // the count code of four
    // Room for 352 x 288, more than the 240 lines need. Given a destination, the decoder returns
    // planes inside it instead of its own.
    std::vector<uint8_t> copy(size_t(352) * 288 * 3 / 2);
    tagDecodedPicture picture{};
    ASSERT_TRUE(d.DecodeGroup(copy.data(), group.data(), int32_t(group.size()), &picture));
    EXPECT_EQ(d.LastSequence(), 3);
    EXPECT_EQ(picture.y, copy.data());
    EXPECT_EQ(picture.yStride, 352);
    EXPECT_EQ(picture.width, 352);
    EXPECT_EQ(picture.height, 240);
}

// A sub-picture that names another reference than the last picture is
// refused; the state stays, so the next that names it decodes.
TEST(Tkv1Mpeg4Decoder, ReferenceMustBeTheLastPicture) {
    const auto& video = Mpeg4Stream(240);
    CTkv1Mpeg4Decoder d;
    ASSERT_TRUE(d.Open());
    tagDecodedPicture picture{};
    // Check value 0 skips the comparison but still records the sequence, so 10 is the reference
    // the next group has to name.
    const Bytes first = Group(0, video.units[0], 10);
    ASSERT_TRUE(d.DecodeGroup(nullptr, first.data(), int32_t(first.size()), &picture));
    // Names 9 while the last picture is 10. The same unit is sent again below with the right
    // reference, which works only if the refused one never changed the decoder's state.
    const Bytes wrong = Group(0, video.units[1], 11, 1, 9);
    EXPECT_EQ(Code(d.DecodeGroup(nullptr, wrong.data(), int32_t(wrong.size()), &picture)),
              int32_t(kWrapperReferenceRefused));
    EXPECT_EQ(d.LastSequence(), 10);
    const Bytes right = Group(0, video.units[1], 11, 1, 10);
    EXPECT_TRUE(d.DecodeGroup(nullptr, right.data(), int32_t(right.size()), &picture));
    EXPECT_EQ(d.LastSequence(), 11);
    // A check value above 1 checks the reference but does not move on.
    const Bytes checked = Group(0, video.units[2], 12, 2, 11);
    EXPECT_TRUE(d.DecodeGroup(nullptr, checked.data(), int32_t(checked.size()), &picture));
    EXPECT_EQ(d.LastSequence(), 11);
}

TEST(Tkv1Mpeg4Decoder, MalformedGroupsAreRefused) {
    const Bytes unit = Mpeg4Stream(240).units[0];
    Bytes beyond = Group(0, unit);
    // The length field of the first sub-picture lies at byte 4 of the group; one more than the
    // unit's size reaches a single byte past the end.
    avi_fixture::Put32(beyond, 4, uint32_t(unit.size() + 1));  // the length field past the sample
    Bytes empty = Group(0, unit);
    avi_fixture::Put32(empty, 4, 0);
    Bytes standard = Group(0, unit);
    standard[0] = 2;
    Bytes count = Group(0, unit);
    // The count is a code and not a number: 2 already stands for four sub-pictures, and 3 has no
    // meaning.
    count[1] = 3;
    const struct {
        const char* name;
        Bytes group;
        // The number of bytes to pass, or -1 for the whole group.
        int32_t length;
    } cases[] = {
        {"shorter than its header", Group(0, unit), 3},
        {"no sub-picture header", Group(0, unit), 12},
        {"length beyond the sample", beyond, -1},
        {"length 0", empty, -1},
        {"standard above 1", standard, -1},
        {"count code above 2", count, -1},
    };
    CTkv1Mpeg4Decoder d;
    ASSERT_TRUE(d.Open());
    for (const auto& c : cases) {
        tagDecodedPicture picture{};
        const int32_t length = c.length < 0 ? int32_t(c.group.size()) : c.length;
        EXPECT_EQ(Code(d.DecodeGroup(nullptr, c.group.data(), length, &picture)), int32_t(kWrapperMalformed)) << c.name;
    }
    // Still the value from before any picture: none of the refused groups left its sequence
    // behind.
    EXPECT_EQ(d.LastSequence(), -1);
}

}  // namespace
}  // namespace zr_filters
