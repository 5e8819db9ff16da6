/*
 * Checks the media frame parser, the prefix writer and the lookup functions around them with
 * tables of inputs and expected results. MakeFrame lays frames out byte by byte through Put32
 * without calling the code under test, so a mistake shared by parser and writer cannot hide. Each
 * valid frame in the word order test is parsed and its prefix written back, which must give the
 * same 36 bytes. The other tests need no shared state and can run in any order.
 */
#include "common/media/frame_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace media;

namespace {

// Byte i of the value, counted from the lowest, goes to position i, or to 3 - i for big-endian.
// 0x01020304 is stored as 04 03 02 01 or as 01 02 03 04.
void Put32(uint8_t* p, uint32_t v, bool be) {
    for (int i = 0; i < 4; ++i) p[be ? 3 - i : i] = static_cast<uint8_t>(v >> (8 * i));
}

// A frame laid out by hand: head little-endian, the rest in the given order.
std::vector<uint8_t> MakeFrame(uint8_t codec, bool wordsBigEndian, uint32_t length, size_t payloadBytes) {
    // The prefix is 12 bytes of head, 8 of stamp and 16 of info, 36 in total. The payload keeps
    // the 0xA5 fill.
    std::vector<uint8_t> f(36 + payloadBytes, 0xA5);
    Put32(f.data(), 0x5F000000u, false);
    f[4] = 0x77;
    f[5] = 3;
    f[6] = codec;
    f[7] = 1;
    // The length counts the bytes behind the 12-byte head: 24 for stamp and info plus the payload.
    // It is passed separately from payloadBytes so that a test can make the two disagree.
    Put32(f.data() + 8, length, false);
    Put32(f.data() + 12, 0x01020304u, wordsBigEndian);
    Put32(f.data() + 16, 0x0A0B0C0Du, wordsBigEndian);
    const uint32_t info[4] = {0x11, 704, 576, 2};
    for (int i = 0; i < 4; ++i) Put32(f.data() + 20 + 4 * i, info[i], wordsBigEndian);
    return f;
}

}  // namespace

TEST(FrameFormat, RecordSizes) {
    // The records mirror the bytes of a frame, so padding added by a new field would shift what
    // comes behind it. The three sizes add up to the payload offset: 12 + 8 + 16 = 36.
    EXPECT_EQ(sizeof(tagFrameHeader), 12u);
    EXPECT_EQ(sizeof(tagFrameStamp), 8u);
    EXPECT_EQ(sizeof(tagFrameInfo), 16u);
    EXPECT_EQ(FRAME_PAYLOAD_OFFSET, 36u);
}

TEST(FrameFormat, WordOrderPerCodecAndSiteFlag) {
    struct Case {
        uint8_t codec;
        bool audio;
        bool siteLittleEndian;
        bool bigEndian;
    } cases[] = {
        {2, false, false, true},  {2, false, true, true},   // word-reversed MPEG-4: always big
        {4, false, false, false}, {4, false, true, false},  // wrapped H.264: always little
        {5, false, false, true},  {5, false, true, false}, {6, false, false, true}, {6, false, true, false},
        {7, false, false, true},  {7, false, true, false}, {8, false, false, true}, {8, false, true, false},
        {2, true, false, true},   {2, true, true, false},  // audio follows the flag for every codec
        {4, true, false, true},   {4, true, true, false},  {5, true, true, false},  {9, true, false, true},
        {10, true, true, false},  {12, true, false, true}, {13, true, true, false}, {14, true, false, true},
        {17, true, true, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << "codec " << int(tc.codec) << " audio " << tc.audio << " LE "
                                        << tc.siteLittleEndian);
        // The order is checked directly first; the frame below is then built in the expected
        // order, so a wrong choice by the parser would also show as swapped words.
        EXPECT_EQ(FrameWordsBigEndian(tc.codec, tc.audio, tc.siteLittleEndian), tc.bigEndian);

        const std::vector<uint8_t> frame = MakeFrame(tc.codec, tc.bigEndian, 24 + 4, 4);
        MediaFrameView v{};
        ASSERT_EQ(ParseMediaFrame(frame.data(), frame.size(), tc.audio, tc.siteLittleEndian, &v), FrameParseResult::Ok);
        EXPECT_EQ(v.head.time, 0x5F000000u);
        EXPECT_EQ(v.head.reserved, 0x77);
        EXPECT_EQ(v.head.camera, 3);
        EXPECT_EQ(v.head.codec, tc.codec);
        EXPECT_EQ(v.head.kind, 1);
        EXPECT_EQ(v.stamp.word0, 0x01020304u);
        EXPECT_EQ(v.stamp.word1, 0x0A0B0C0Du);
        EXPECT_EQ(v.info.words[1], 704u);
        EXPECT_EQ(v.info.words[2], 576u);
        EXPECT_EQ(v.info.words[3], 2u);
        // The payload is a pointer into the caller's buffer, not a copy, so the frame has to
        // outlive the view.
        EXPECT_EQ(v.payload, frame.data() + 36);
        EXPECT_EQ(v.payloadSize, 4u);

        // Our writer lays the prefix out the same way.
        uint8_t prefix[36];
        StoreFramePrefix(v.head, v.stamp, v.info, tc.audio, tc.siteLittleEndian, prefix);
        // The comparison includes the length field, so the writer has to store the length from the
        // head as it was parsed.
        EXPECT_EQ(0, std::memcmp(prefix, frame.data(), 36));
    }
}

TEST(FrameFormat, LengthAndBodyChecks) {
    struct Case {
        uint32_t length;
        size_t payloadBytes;  // bytes actually behind the 36-byte prefix
        FrameParseResult result;
    } cases[] = {
        {0, 0, FrameParseResult::BadLength},
        {1, 0, FrameParseResult::BadLength},
        {23, 0, FrameParseResult::BadLength},
        {24, 0, FrameParseResult::Ok},  // empty payload is still a frame
        {100, 76, FrameParseResult::Ok},
        {100, 75, FrameParseResult::Truncated},
        {100, 200, FrameParseResult::Ok},  // more bytes than the frame: the rest is not its
        {0x200000, 0x200000 - 24, FrameParseResult::Ok},
        {0x200001, 0x200001 - 24, FrameParseResult::BadLength},
        {0xFFFFFFFF, 0, FrameParseResult::BadLength},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.length);
        const std::vector<uint8_t> frame = MakeFrame(6, true, tc.length, tc.payloadBytes);
        MediaFrameView v{};
        // A marker value: a refused frame must leave the view's payload size as it was.
        v.payloadSize = 0xDEAD;
        // Valid lengths run from 24 to 0x200000, both included. The range is judged before the
        // available bytes: 0xFFFFFFFF with no payload gives BadLength, not Truncated, while 100
        // with 75 of its 76 payload bytes gives Truncated.
        EXPECT_EQ(ParseMediaFrame(frame.data(), frame.size(), false, false, &v), tc.result);
        if (tc.result == FrameParseResult::Ok) EXPECT_EQ(v.payloadSize, tc.length - 24);
        else EXPECT_EQ(v.payloadSize, 0xDEADu);
    }
    const std::vector<uint8_t> frame = MakeFrame(6, true, 24, 0);
    MediaFrameView v{};
    // The frame is complete, but one byte of its prefix is withheld by the size argument.
    EXPECT_EQ(ParseMediaFrame(frame.data(), 35, false, false, &v), FrameParseResult::TooShort);
    EXPECT_EQ(ParseMediaFrame(nullptr, 100, false, false, &v), FrameParseResult::TooShort);
}

TEST(FrameFormat, ResolutionCodesFromPictureSizes) {
    // A code is one high bit for the size group plus a low part: 2 for heights of 288 and 576, and
    // 1 for the others in the table. So 704 x 576 is 16 + 2 = 18 and 704 x 480 is 16 + 1 = 17.
    // Near sizes can share a code, as 320 and 352 wide do. An unlisted size within 2592 x 1952
    // gets 262144 + 1, and one outside it, or not positive, gets 0.
    struct Case {
        int width, height;
        uint32_t code;
    } cases[] = {
        {704, 576, 18},
        {704, 480, 17},
        {704, 288, 10},
        {704, 240, 9},
        {352, 288, 6},
        {352, 240, 5},
        {320, 288, 6},
        {320, 240, 5},
        {640, 576, 66},
        {640, 480, 65},
        {640, 288, 34},
        {640, 240, 33},
        {720, 576, 514},
        {720, 480, 513},
        {720, 288, 258},
        {720, 240, 257},
        {360, 288, 130},
        {360, 240, 129},
        {800, 600, 1025},
        {800, 608, 1025},
        {1024, 768, 2049},
        {1280, 720, 4097},
        {1280, 1024, 8193},
        {1600, 1200, 16385},
        {1920, 1080, 32769},
        {1920, 1072, 32769},
        {2040, 1536, 65537},
        {2048, 1536, 65537},
        {2592, 1952, 131073},
        // listed width, unlisted height, and unlisted sizes: the general rule
        {704, 500, 262145},
        {1, 1, 262145},
        {2592, 1952 - 1, 262145},
        {1280, 768, 262145},
        // outside the pipeline's picture
        {2600, 100, 0},
        {0, 576, 0},
        {704, 0, 0},
        {-704, 576, 0},
        {704, 1953, 0},
        {2593, 1952, 0},
    };
    for (const auto& tc : cases)
        EXPECT_EQ(GetResolutionCode(tc.width, tc.height), tc.code) << tc.width << "x" << tc.height;
}

TEST(FrameFormat, FrameIntervalFromCode) {
    // The low part of the code decides: 2 means 40 ms and 1 means 33 ms. Code 0, for a size
    // outside the limits, gives 0, so a caller must not divide by the interval unchecked.
    struct Case {
        int width, height;
        double interval;
    } cases[] = {{704, 576, 40.0},   {704, 480, 33.0}, {352, 288, 40.0}, {1280, 720, 33.0},
                 {1920, 1080, 33.0}, {704, 500, 33.0}, {2600, 100, 0.0}};
    for (const auto& tc : cases)
        EXPECT_EQ(FrameIntervalMs(GetResolutionCode(tc.width, tc.height)), tc.interval) << tc.width << "x" << tc.height;
}

TEST(FrameFormat, StampDifferences) {
    // For the clock kind word1 holds seconds and word0 microseconds: 100.9 to 101.1 is 1000 - 800
    // = 200 ms. Beyond 10 seconds the microseconds are dropped, so 100.0 to 111.999999 gives
    // 11000. For the counter kind the difference of word0 is multiplied by the interval and word1
    // is ignored: 10 to 13 at 40 ms is 120. That difference is taken modulo 2^32, so 0xFFFFFFFE to
    // 1 counts as 3 steps forward.
    struct Case {
        int kind;
        tagFrameStamp a, b;
        double interval;
        int64_t ms;
    } cases[] = {
        {STAMP_KIND_CLOCK, {0, 100}, {300000, 105}, 40.0, 5300},
        {STAMP_KIND_CLOCK, {999999, 100}, {0, 111}, 40.0, 11000},  // more than 10 s: whole seconds
        {STAMP_KIND_CLOCK, {0, 100}, {999999, 111}, 40.0, 11000},
        {STAMP_KIND_CLOCK, {900000, 100}, {100000, 101}, 40.0, 200},  // micro words go back within a second
        {STAMP_KIND_CLOCK, {500000, 100}, {0, 100}, 33.0, -500},
        {STAMP_KIND_CLOCK, {0, 120}, {0, 100}, 33.0, -20000},
        {STAMP_KIND_CLOCK, {0, 100}, {1500, 100}, 33.0, 1},  // truncated toward zero
        {STAMP_KIND_CLOCK, {1500, 100}, {0, 100}, 33.0, -1},
        {STAMP_KIND_COUNTER, {10, 7}, {13, 9}, 40.0, 120},
        {STAMP_KIND_COUNTER, {10, 0}, {13, 0}, 33.0, 99},
        {STAMP_KIND_COUNTER, {0xFFFFFFFE, 0}, {1, 0}, 40.0, 120},  // wrapped counter: forward distance
        {STAMP_KIND_COUNTER, {5, 0}, {5, 0}, 40.0, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.kind << ": " << tc.a.word1 << "." << tc.a.word0 << " -> " << tc.b.word1
                                        << "." << tc.b.word0);
        EXPECT_EQ(StampDiffMs(tc.a, tc.b, tc.kind, tc.interval), tc.ms);
    }
}

TEST(FrameFormat, CodecNames) {
    const std::pair<uint8_t, const char*> cases[] = {{6, "H264"},   {7, "MPEG4"},    {8, "MJPEG"}, {9, "PCM"},
                                                     {10, "ADPCM"}, {11, "UNKNOWN"}, {12, "G726"}, {13, "PCMU"},
                                                     {14, "PCMA"},  {15, "AAC"},     {16, "MPA"},  {17, "I_ADPCM"}};
    for (auto [codec, name] : cases) EXPECT_STREQ(CodecName(codec), name);
    // These codes have no name and give a null pointer, unlike 11, which has the text UNKNOWN.
    // Callers must test for null before they print the result.
    for (uint8_t codec : {0, 2, 4, 5, 18, 255}) EXPECT_EQ(CodecName(codec), nullptr) << int(codec);
}
