/*
 * Drives the H.264, MPEG-4 and Motion JPEG decoder wrappers with freshly encoded streams, along
 * with the start code searches, the aligned allocator and the recursive lock they are kept with.
 * Most decoder tests look at when a wrapper refuses a unit: after a loss it waits for a picture
 * that needs no earlier one. A failed Decode leaves its reason in the last-error value, which has
 * to be read before another call replaces it. Each test opens its own wrapper, while several H.264
 * tests share one encoded stream.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/h264_syntax/h264_syntax.h"
#include "filters/common/aligned_memory.h"
#include "filters/common/filter_h264_decoder.h"
#include "filters/common/filter_mjpeg_decoder.h"
#include "filters/common/filter_mpeg4_decoder.h"
#include "filters/common/mpeg4_syntax.h"
#include "filters/common/recursive_event_lock.h"
#include "h264_frame_num_rewrite.h"
#include "platform/win/last_error.h"
#include "testing/media/test_media.h"

namespace zr_filters {
namespace {

using test_media::VideoCodec;
using Bytes = std::vector<uint8_t>;

const test_media::EncodedVideo& H264Stream() {
    // Encoded once on first use and then shared read-only: 24 units with an IDR picture every 12,
    // so units 0 and 12 are the entry points the tests count on.
    static const auto video = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 24, 12);
    return video;
}

// Decodes unit `i`; returns 0 for a picture, else the wrapper's code.
int32_t DecodeUnit(CFilterH264Decoder& d, const Bytes& unit, tagDecodedPicture* picture = nullptr) {
    tagDecodedPicture local{};
    const win::BOOL ok = d.Decode(picture ? picture : &local, unit.data(), int32_t(unit.size()));
    // Zero can stand for success because the refusal codes compared in these tests come from the
    // last-error value, read directly after the call.
    return ok ? 0 : int32_t(win::GetLastError());
}

TEST(FilterH264Decoder, NothingBeforeTheFirstIdrPicture) {
    const auto& video = H264Stream();
    CFilterH264Decoder d;
    ASSERT_TRUE(d.Open());
    // Starting at unit 3 skips the IDR picture at 0, so the nine units up to 11 are refused until
    // the one at 12 opens the stream.
    for (size_t i = 3; i < 12; ++i) EXPECT_EQ(DecodeUnit(d, video.units[i]), int32_t(kWrapperH264Refused)) << i;
    for (size_t i = 12; i < 24; ++i) EXPECT_EQ(DecodeUnit(d, video.units[i]), 0) << i;
}

TEST(FilterH264Decoder, FrameNumberGapRefusesUpToTheNextIdrPicture) {
    const auto& video = H264Stream();
    CFilterH264Decoder d;
    ASSERT_TRUE(d.Open());
    for (size_t i = 0; i < 24; ++i) {
        if (i == 5) continue;  // lost on the way
        // Without unit 5 the frame number jumps at unit 6, so 6 to 11 are refused and the IDR
        // picture at 12 ends the wait.
        const bool refused = i > 5 && i < 12;
        EXPECT_EQ(DecodeUnit(d, video.units[i]), refused ? int32_t(kWrapperH264Refused) : 0) << i;
        EXPECT_EQ(d.IsWaiting(), refused) << i;
    }
}

TEST(FilterH264Decoder, PlainModeHandsEverythingToTheLibrary) {
    const auto& video = H264Stream();
    CFilterH264Decoder d;
    ASSERT_TRUE(d.Open());
    ASSERT_TRUE(d.SetPlainMode(TRUE));
    for (size_t i = 0; i < 12; ++i) {
        if (i == 5) continue;
        EXPECT_EQ(DecodeUnit(d, video.units[i]), 0) << i;  // the gap goes unnoticed
    }
}

TEST(FilterH264Decoder, FrameNumberWrapIsAccepted) {
    // A CAVLC stream rewritten to 4-bit frame numbers: 0 .. 15, 0 .. 15, ...
    auto video = test_media::EncodeVideo(VideoCodec::H264, 176, 144, 40, 40, "cabac=0");
    // Four bits count 0 to 15, so units 16 and 32 go back to 0. With a key interval of 40 no
    // second IDR picture intervenes, and the step from 15 to 0 must pass as the next number and
    // not as a gap.
    ASSERT_TRUE(zr_filters_test::RewriteFrameNumBits(&video, 4));
    CFilterH264Decoder d;
    ASSERT_TRUE(d.Open());
    for (size_t i = 0; i < video.units.size(); ++i) {
        tagDecodedPicture picture{};
        ASSERT_EQ(DecodeUnit(d, video.units[i], &picture), 0) << i;
        EXPECT_EQ(picture.frameNum, int32_t(i % 16)) << i;
    }
}

TEST(FilterH264Decoder, NewSequenceSizeRecreatesTheDecoder) {
    const auto small = test_media::EncodeVideo(VideoCodec::H264, 352, 240, 3, 12);
    const auto large = test_media::EncodeVideo(VideoCodec::H264, 704, 480, 3, 12);
    CFilterH264Decoder d;
    ASSERT_TRUE(d.Open());
    tagDecodedPicture picture{};
    // One wrapper takes all three streams without being reopened, so the size has to follow the
    // stream both when it grows and when it shrinks.
    for (const auto* video : {&small, &large, &small}) {
        for (const Bytes& unit : video->units) {
            ASSERT_EQ(DecodeUnit(d, unit, &picture), 0);
            EXPECT_EQ(picture.width, video->width);
            EXPECT_EQ(picture.height, video->height);
        }
    }
}

TEST(FilterH264Decoder, ClosedWrapperHasNoDecoder) {
    CFilterH264Decoder d;
    // The mode can be set before Open; it does not stand in for a decoder, so the next Decode
    // still fails.
    ASSERT_TRUE(d.SetPlainMode(TRUE));
    EXPECT_EQ(DecodeUnit(d, H264Stream().units[0]), int32_t(kWrapperNoDecoder));
    ASSERT_TRUE(d.Open());
    ASSERT_TRUE(d.Close());
    EXPECT_TRUE(d.IsWaiting());
}

TEST(H264Search, SliceAndCodedUnit) {
    const struct {
        Bytes data;
        int32_t slice, coded;
    } cases[] = {
        {{0, 0, 1, 0x67, 1, 0, 0, 1, 0x68, 2, 0, 0, 0, 1, 0x65, 3}, 11, 0},
        {{0, 0, 1, 0x06, 5, 0, 0, 1, 0x67, 1, 0, 0, 1, 0x65, 3}, 10, 5},  // SEI in front is not coded
        {{0, 0, 1, 0x41, 9, 9}, 0, 0},
        {{0, 0, 1, 0x09, 0x10, 0, 0}, -1, -1},
        {{0, 0, 1, 0xC5, 0x10, 0, 0}, -1, -1},  // forbidden bit set
        {{0, 1}, -1, -1},
    };
    // Offsets point at the first zero of the three-byte start code. In the first case the slice is
    // preceded by zeros at 10, 11 and 12 and a one at 13, which gives 11 and not 10. The low five
    // bits of the byte after the code are the unit type, so 0x41 is type 1, a slice, and 0x09 is
    // type 9, which neither search accepts.
    for (const auto& c : cases) {
        EXPECT_EQ(FindFirstSlice(c.data.data(), int32_t(c.data.size())), c.slice);
        EXPECT_EQ(FindFirstCodedUnit(c.data.data(), int32_t(c.data.size())), c.coded);
    }
}

Bytes Join(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

TEST(FilterMpeg4Decoder, LastOfTwoPicturesDecides) {
    const auto video = test_media::EncodeVideo(VideoCodec::Mpeg4NoVol, 352, 240, 3, 12);
    const Bytes& intra = video.units[0];
    const Bytes& predicted = video.units[1];
    CFilterMpeg4Decoder d;
    ASSERT_TRUE(d.Open(FALSE));
    tagDecodedPicture picture{};
    std::vector<uint8_t> copy(kFilterPictureBytes);
    // No layer header seen yet: no size, nothing decoded.
    EXPECT_FALSE(d.Decode(&picture, copy.data(), intra.data(), int32_t(intra.size())));
    EXPECT_EQ(win::GetLastError(), kWrapperMpeg4Refused);
    // This codec choice keeps the layer header out of the units, so the extradata has to go in
    // front of the first picture to supply the size.
    const Bytes first = Join(video.extradata, intra);
    ASSERT_TRUE(d.Decode(&picture, copy.data(), first.data(), int32_t(first.size())));
    // A broken picture leaves the wrapper waiting for an intra one.
    const Bytes broken = {0, 0, 1, 0xB6, 0x55, 0xFF, 0xFF, 0xFF};
    // The two top bits of 0x55 are 01, which marks a predicted picture; the bytes after it do not
    // decode.
    EXPECT_FALSE(d.Decode(&picture, copy.data(), broken.data(), int32_t(broken.size())));
    ASSERT_TRUE(d.IsWaiting());
    const Bytes intraLast = Join(predicted, intra);
    const Bytes predictedLast = Join(intra, predicted);
    // The intra picture in front does not end the wait, because the predicted one behind it is the
    // last in the buffer.
    EXPECT_FALSE(d.Decode(&picture, copy.data(), predictedLast.data(), int32_t(predictedLast.size())));
    EXPECT_EQ(win::GetLastError(), kWrapperMpeg4Refused);
    d.Decode(&picture, copy.data(), intraLast.data(), int32_t(intraLast.size()));
    // Decode's own result is left open here. The last error still held the refusal code from the
    // call before, so this passes only if the new call replaced it with something else.
    EXPECT_NE(win::GetLastError(), kWrapperMpeg4Refused);
}

TEST(FilterMpeg4Decoder, LayerSizeChangeAndDeblockedCopy) {
    const auto small = test_media::EncodeVideo(VideoCodec::Mpeg4, 352, 240, 2, 12);
    const auto large = test_media::EncodeVideo(VideoCodec::Mpeg4, 704, 480, 2, 12);
    CFilterMpeg4Decoder d;
    ASSERT_TRUE(d.Open(FALSE));
    std::vector<uint8_t> copy(kFilterPictureBytes);
    for (const auto* video : {&small, &large}) {
        for (const Bytes& unit : video->units) {
            tagDecodedPicture picture{};
            ASSERT_TRUE(d.Decode(&picture, copy.data(), unit.data(), int32_t(unit.size())));
            EXPECT_EQ(picture.width, video->width);
            // The planes lie packed in the caller's buffer without row padding. For 352x240 the u
            // plane begins at byte 84480 with a stride of 176.
            EXPECT_EQ(picture.y, copy.data());
            EXPECT_EQ(picture.yStride, video->width);
            EXPECT_EQ(picture.u, copy.data() + video->width * video->height);
            EXPECT_EQ(picture.uStride, video->width / 2);
        }
    }
}

TEST(FilterMpeg4Decoder, SimpleModeDecodesWithoutChecks) {
    const auto video = test_media::EncodeVideo(VideoCodec::Mpeg4NoVol, 352, 240, 2, 12);
    CFilterMpeg4Decoder d;
    ASSERT_TRUE(d.Open(TRUE));
    const Bytes first = Join(video.extradata, video.units[0]);
    tagDecodedPicture picture{};
    // Simple mode accepts a null copy buffer, so the planes and their stride do not come from the
    // caller's memory.
    ASSERT_TRUE(d.Decode(&picture, nullptr, first.data(), int32_t(first.size())));
    EXPECT_EQ(picture.width, 352);
    EXPECT_NE(picture.yStride, 0);
}

TEST(Mpeg4Syntax, LayerSizeAndSearches) {
    for (const auto& size : {test_media::Size{352, 240}, test_media::Size{720, 576}}) {
        const auto video = test_media::EncodeVideo(VideoCodec::Mpeg4, size.width, size.height, 1, 12);
        const Bytes& unit = video.units[0];
        const int32_t vol = FindLastVol(unit.data(), int32_t(unit.size()));
        ASSERT_GE(vol, 0);
        int32_t w = 0, h = 0;
        ASSERT_TRUE(ParseVolSize(unit.data() + vol, int32_t(unit.size()) - vol, &w, &h));
        EXPECT_EQ(w, size.width);
        EXPECT_EQ(h, size.height);
        // Eight bytes, start code included, end before the size fields, and the parser has to
        // report that instead of reading on.
        EXPECT_FALSE(ParseVolSize(unit.data() + vol, 8, &w, &h));  // cut short
        const int32_t vop = FindLastVop(unit.data(), int32_t(unit.size()));
        ASSERT_GT(vop, vol);
        // Type 0 is an intra picture, which the only picture of a one-picture stream has to be.
        EXPECT_EQ(VopCodingType(unit.data(), int32_t(unit.size()), vop), 0);
    }
    const Bytes two = {0, 0, 1, 0xB6, 0x40, 0, 0, 1, 0xB6, 0x80, 0, 0, 1, 0x21};
    // The second picture's start code begins at 5 and the layer's, with 0x21, at 10. A length of
    // one byte cannot hold a start code and gives -1.
    EXPECT_EQ(FindLastVop(two.data(), int32_t(two.size())), 5);
    EXPECT_EQ(FindLastVol(two.data(), int32_t(two.size())), 10);
    EXPECT_EQ(FindLastVop(two.data(), 1), -1);
}

TEST(FilterMjpegDecoder, DecodesOrFails) {
    const auto video = test_media::EncodeVideo(VideoCodec::Mjpeg, 352, 240, 1, 1);
    CFilterMjpegDecoder d;
    ASSERT_TRUE(d.Open());
    tagDecodedPicture picture{};
    ASSERT_TRUE(d.Decode(&picture, video.units[0].data(), int32_t(video.units[0].size())));
    EXPECT_EQ(picture.width, 352);
    // 64 bytes of 0x5A contain no JPEG marker, so the library finds no picture to decode.
    const Bytes junk(64, 0x5A);
    EXPECT_FALSE(d.Decode(&picture, junk.data(), int32_t(junk.size())));
    EXPECT_EQ(win::GetLastError(), kWrapperLibraryError);
}

TEST(AlignedMemory, DistanceKeptInTheByteBefore) {
    for (unsigned alignment : {0u, 1u, 2u, 16u, 32u, 255u}) {
        uint8_t* block = AlignedAlloc(100, alignment);
        ASSERT_NE(block, nullptr) << alignment;
        if (alignment > 0) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << alignment;
            // The distance is at least 1 because the byte before the block has to exist. Memory
            // already on a multiple of 16 is therefore moved on by a full 16.
            EXPECT_GE(block[-1], 1);
            EXPECT_LE(block[-1], alignment);
        } else {
            EXPECT_EQ(block[-1], 1);
        }
        // The last requested byte must still lie inside the allocation after the block was
        // shifted.
        block[99] = 1;
        AlignedFree(block);
    }
    // A distance of 256 would not fit into the single byte, so 255 is the largest alignment
    // served.
    EXPECT_EQ(AlignedAlloc(100, 256), nullptr);
}

// Two threads that each take the lock twice over never interleave their
// critical sections.
TEST(RecursiveEventLock, OwnerReentersOthersWait) {
    CRecursiveEventLock lock;
    ASSERT_EQ(lock.ConstructionError(), 0u);
    // A plain int on purpose, as the lock is what guards it; the overlap count is atomic so that
    // it stays right even if the lock lets both threads in.
    int inside = 0;
    std::atomic<int> overlaps{0};
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            lock.Lock();
            lock.Lock();
            if (++inside != 1) ++overlaps;
            --inside;
            lock.Unlock();
            // One Unlock of two leaves the lock with this thread, so the other cannot have raised
            // the counter yet.
            if (inside != 0) ++overlaps;
            lock.Unlock();
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(overlaps.load(), 0);
}

}  // namespace
}  // namespace zr_filters
