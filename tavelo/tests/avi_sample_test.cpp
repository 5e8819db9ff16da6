/*
 * Builds samples byte by byte as the recorders' exports hold them, has the two parsers split them,
 * and compares the picture, the frame details and the status. The private half covers samples with
 * their own header, by level and flags; the standard half covers MPEG-4, H.264 and JPEG samples
 * with a metadata block. Where a sample carries a digest or check word, the test computes it over
 * the bytes as the recorder stored them, and RunCheck then verifies it from what the parser
 * returned. A Buffer owns the bytes a parsed sample points into, so it has to outlive that sample.
 */
#include "tavelo/core/avi_sample.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/frame_metadata/frame_metadata.h"
#include "platform/media/avi_file.h"
#include "tavelo/core/exp_record_check.h"
#include "testing/avi_fixture/avi_fixture.h"

namespace tavelo {
namespace {

using avi_fixture::Bytes;
using avi_fixture::Concat;
using avi_fixture::Container;
using avi_fixture::FrameRecord;
using avi_fixture::PrivateHeader;
using media::AviFourCC;

// A sample in a buffer with the room the parser is promised around it.
struct Buffer {
    // The filler is 0xCC and not zero, so bytes taken from outside the sample do not pass for
    // padding or an empty field. The sample is copied in, which leaves the caller's bytes
    // unchanged whatever a parser writes into the buffer.
    explicit Buffer(const Bytes& sample)
        : bytes(kAviSampleFront + sample.size() + kAviSampleBack, 0xCC),
          reversed(sample.size() + 4),
          length(uint32_t(sample.size())) {
        std::copy(sample.begin(), sample.end(), bytes.begin() + kAviSampleFront);
    }
    uint8_t* Sample() { return bytes.data() + kAviSampleFront; }
    // The parser gets `reversed` as a second buffer because level 1 needs two views at once: the
    // data with its words reversed, and the covered bytes still in stored order for the check. The
    // digest size is a parameter since a digest field can be wider than the 16 bytes of an MD5.
    AviSample Private(int level, uint32_t digestSize = 16) {
        AviStreamFacts f;
        f.level = level;
        f.digestSize = digestSize;
        AviSample s;
        ParsePrivateSample(f, Sample(), length, reversed.data(), &s);
        return s;
    }
    // Passes the level beside the handler, because the same container holds frames of different
    // recorders, and the level decides, for example, whether an H.264 frame gets a wrapper.
    AviSample Standard(const char (&handler)[5], int level) {
        AviStreamFacts f;
        f.level = level;
        f.standardHandler = AviFourCC(handler);
        AviSample s;
        ParseStandardSample(f, Sample(), length, &s);
        return s;
    }
    Bytes bytes, reversed;
    uint32_t length;
};

Bytes Data(const AviSample& s) { return Bytes(s.data, s.data + s.length); }
Bytes Covered(const AviSample& s) { return Bytes(s.covered, s.covered + s.coveredLength); }

// The check the sample calls for, run as the viewer runs it.
ExpCheckResult RunCheck(const AviSample& s) {
    // Only the payload is handed over as one run. The raw record's head and trailer come from
    // s.raw, and only when it is marked valid; without them the check runs over the payload alone.
    // Anything but Digest is run as a check word, so call this only for samples whose check is not
    // None.
    ExpCheckedBytes bytes;
    bytes.payload = s.covered;
    bytes.payloadSize = s.coveredLength;
    if (s.raw.dwValid) {
        bytes.stored = s.raw.header;
        bytes.trailer = s.raw.trailer;
    }
    return CheckExpRecordBytes(s.check == AviCheckKind::Digest ? ExpCheckElement::Digest : ExpCheckElement::CheckWord,
                               bytes, s.digest, s.checkWord);
}

Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    // Steps of 7 modulo 256 do not repeat within 256 bytes, so data that starts at a wrong offset
    // compares unequal. Pattern(4, 1) is 1, 8, 15, 22.
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7);
    return b;
}

Bytes Digest(const Bytes& covered) {
    const auto d = avi_fixture::Md5Of({covered});
    return Bytes(d.begin(), d.end());
}

Bytes Word(uint16_t v, bool bigEndian) {
    // The order depends on the recorder's level: 0x1234 is stored as 12 34 in big-endian form and
    // as 34 12 otherwise.
    return bigEndian ? Bytes{uint8_t(v >> 8), uint8_t(v)} : Bytes{uint8_t(v), uint8_t(v >> 8)};
}

// A raw record head whose length field at 28 holds `l` in either order.
Bytes RawHead(uint32_t l, bool bigEndian) {
    // The other 60 bytes are a pattern because the head is itself covered by the digest or check
    // word, so its content has to arrive intact.
    Bytes h = Pattern(64, 0x40);
    if (bigEndian) avi_fixture::PutBE32(h, 28, l);
    else avi_fixture::Put32(h, 28, l);
    return h;
}

TEST(AviPrivateSample, HeaderVersionsAndFrameRecords) {
    const Bytes picture = Pattern(40, 1);
    // Each version adds to what is reported: frame details from 2, the codec from 3, the zone from
    // 5. Below 3 the codec must read 0 although the header was given 6, and version 1 alone asks
    // for the panel to be cleared. Flags 0x04 announce neither digest nor check word at level 4,
    // so the data are the picture as it stands.
    for (uint32_t v = 0; v <= 7; ++v) {
        PrivateHeader h;
        h.version = v;
        h.codec = 6;
        FrameRecord r{1700000000, 2, 3, 0, 0x04};
        Buffer b(avi_fixture::PrivateSample(h, r, picture));
        const AviSample s = b.Private(4);
        ASSERT_EQ(s.status, AviSampleStatus::Ok) << v;
        EXPECT_EQ(Data(s), picture) << v;
        EXPECT_EQ(s.hasInfo, v >= 2) << v;
        EXPECT_EQ(s.clearPanel, v == 1) << v;
        EXPECT_EQ(s.codec, v >= 3 ? 6 : 0) << v;
        EXPECT_EQ(s.hasZone, v >= 5) << v;
        if (v >= 2) {
            EXPECT_EQ(s.info.dwTime, 1700000000u);
            EXPECT_EQ(s.info.byCamera, 2);
            EXPECT_EQ(s.info.byMode, 3);
            EXPECT_EQ(s.info.byFlags, 0x04);
        }
    }
    PrivateHeader eight;
    // The first version above the accepted range. The sample is refused as a whole and not read as
    // if it were version 7.
    eight.version = 8;
    EXPECT_EQ(Buffer(avi_fixture::PrivateSample(eight, {}, picture)).Private(4).status, AviSampleStatus::Malformed);
}

// Level 1: digest or check word over what follows it as stored, then the
// words reversed and the 48- or 56-byte prefix dropped; neither flag leaves
// the data as they are.
TEST(AviPrivateSample, LevelOneChecksAndWordReversal) {
    // 64 bytes are whole four-byte words, which the reversal below needs. The first word, 9 16 23
    // 30, becomes 30 23 16 9.
    const Bytes rest = Pattern(64, 9);
    Bytes reversedRest = rest;
    for (size_t i = 0; i < reversedRest.size(); i += 4)
        std::reverse(reversedRest.begin() + long(i), reversedRest.begin() + long(i) + 4);
    PrivateHeader h;
    h.version = 2;
    struct Case {
        const char* name;
        uint8_t flags;
        uint32_t digestSize;
        Bytes element;
        AviCheckKind check;
        Bytes data;
    };
    // Level 1 stores its check word big-endian, and it is computed over the bytes before their
    // words are reversed.
    const uint16_t crc = avi_fixture::CrcArcOf({rest});
    // Flag 0x02 announces a digest and 0x08 a check word. Bit 0x01 lengthens the prefix from 48 to
    // 56 bytes, which leaves 8 of the 64 bytes as picture instead of 16. In the wider digest the
    // MD5 fills the first 16 bytes, and the four 0xAA bytes behind it must be skipped without
    // being compared or taken for data.
    const Case cases[] = {
        {"digest", 0x02, 16, Digest(rest), AviCheckKind::Digest, Bytes(reversedRest.begin() + 48, reversedRest.end())},
        {"digest PAL", 0x03, 16, Digest(rest), AviCheckKind::Digest,
         Bytes(reversedRest.begin() + 56, reversedRest.end())},
        {"wider digest", 0x02, 20, Concat({Digest(rest), Bytes(4, 0xAA)}), AviCheckKind::Digest,
         Bytes(reversedRest.begin() + 48, reversedRest.end())},
        {"check word", 0x08, 16, Word(crc, true), AviCheckKind::CheckWord,
         Bytes(reversedRest.begin() + 48, reversedRest.end())},
        {"neither", 0x00, 16, {}, AviCheckKind::None, rest},
    };
    for (const Case& c : cases) {
        Buffer b(avi_fixture::PrivateSample(h, FrameRecord{1, 0, 1, 0, c.flags}, Concat({c.element, rest})));
        const AviSample s = b.Private(1, c.digestSize);
        ASSERT_EQ(s.status, AviSampleStatus::Ok) << c.name;
        EXPECT_EQ(s.check, c.check) << c.name;
        EXPECT_EQ(s.key, c.check == AviCheckKind::Digest) << c.name;
        EXPECT_EQ(Data(s), c.data) << c.name;
        if (c.check != AviCheckKind::None) {
            // Covered bytes stay in stored order and keep the prefix, while the data above are
            // reversed and shortened. Mixing up the two would make every level 1 check fail.
            EXPECT_EQ(Covered(s), rest) << c.name;
            EXPECT_EQ(RunCheck(s), ExpCheckResult::Passed) << c.name;
        }
    }
    // Less than the prefix behind the digest.
    Buffer shortSample(
        avi_fixture::PrivateSample(h, FrameRecord{1, 0, 1, 0, 0x02}, Concat({Digest({}), Pattern(20, 0)})));
    // 20 bytes remain behind the 16 of the digest, fewer than the 48 of the shorter prefix, so
    // there is nothing left to call a picture.
    EXPECT_EQ(shortSample.Private(1).status, AviSampleStatus::Malformed);
}

// Levels 3 and 4: the raw record head with L in the level's byte order
// (little-endian when that does not fit), the payload, trailer and digest
// or check word; the checks cover head, payload and trailer.
TEST(AviPrivateSample, RawRecordsOfLevelsThreeAndFour) {
    const Bytes payload = Pattern(50, 3), trailer = Pattern(8, 0x90);
    struct Case {
        const char* name;
        int level;
        bool storedBigEndian;
        bool key;
    };
    for (const Case& c : {Case{"level 3 big-endian key", 3, true, true},
                          Case{"level 3 little-endian key", 3, false, true}, Case{"level 4 key", 4, false, true},
                          Case{"level 3 check word", 3, true, false}, Case{"level 4 check word", 4, false, false}}) {
        const Bytes head = RawHead(uint32_t(payload.size()), c.storedBigEndian);
        Bytes element;
        // The order in which the recorder computed its check: 64 bytes of head, 50 of payload, 8
        // of trailer. The digest or check word stands behind them and is not part of it.
        const Bytes covered = Concat({head, payload, trailer});
        if (c.key) element = Digest(covered);
        else element = Word(avi_fixture::CrcArcOf({covered}), c.level == 3);
        PrivateHeader h;
        h.version = 7;
        h.codec = 5;
        // 47 of the 50 payload bytes. The data must stop there, but the check still has to cover
        // all 50, so the data length and the covered length differ in this test.
        h.dataLength = uint32_t(payload.size() - 3);  // the picture without its pad bytes
        // 0x40 announces the raw record and is combined with the digest or the check word flag,
        // giving 0x42 or 0x48.
        const uint8_t flags = uint8_t((c.key ? 0x02 : 0x08) | 0x40);
        Buffer b(
            avi_fixture::PrivateSample(h, FrameRecord{5, 0, 1, 0, flags}, Concat({head, payload, trailer, element})));
        AviSample s = b.Private(c.level);
        ASSERT_EQ(s.status, AviSampleStatus::Ok) << c.name;
        EXPECT_EQ(s.key, c.key) << c.name;
        EXPECT_EQ(s.raw.dwValid, 1u) << c.name;
        // Head and trailer are missing here because they travel in s.raw, where RunCheck picks
        // them up.
        EXPECT_EQ(Covered(s), payload) << c.name;
        EXPECT_EQ(RunCheck(s), ExpCheckResult::Passed) << c.name;
        EXPECT_EQ(Data(s), Bytes(payload.begin(), payload.end() - 3)) << c.name;
        // One altered payload byte fails the check.
        b.Sample()[b.length - element.size() - trailer.size() - 10] ^= 1;
        // The index counts back over element and trailer and then ten bytes, which hits byte 40 of
        // the 50 in the payload. The sample is parsed again so that the check works from the
        // changed bytes.
        s = b.Private(c.level);
        EXPECT_NE(RunCheck(s), ExpCheckResult::Passed) << c.name;
    }
    // A length that fits in neither order.
    PrivateHeader h;
    // The stored bytes are 01 00 01 00, which read as 16,777,472 in big-endian and 65,537 in
    // little-endian order. Both are far longer than the sample, so trying the other order does not
    // rescue it.
    Buffer b(avi_fixture::PrivateSample(h, FrameRecord{5, 0, 1, 0, 0x42},
                                        Concat({RawHead(0x01000100, true), payload, trailer, Bytes(16, 0)})));
    EXPECT_EQ(b.Private(3).status, AviSampleStatus::Malformed);
}

TEST(AviPrivateSample, DigestAndCheckWordWithoutRawRecord) {
    const Bytes rest = Pattern(30, 5);
    PrivateHeader h;
    h.version = 4;
    h.dataLength = 0;  // the whole rest
    struct Case {
        int level;
        uint8_t flags;
        Bytes element;
    };
    for (const Case& c : {Case{3, 0x02, Digest(rest)}, Case{4, 0x08, Word(avi_fixture::CrcArcOf({rest}), false)},
                          Case{3, 0x08, Word(avi_fixture::CrcArcOf({rest}), true)}}) {
        // Without flag 0x40 the digest or check word stands in front of the data, not behind it as
        // in the raw records above. The check word is big-endian at level 3 and little-endian at
        // level 4.
        Buffer b(avi_fixture::PrivateSample(h, FrameRecord{5, 0, 1, 0, c.flags}, Concat({c.element, rest})));
        const AviSample s = b.Private(c.level);
        ASSERT_EQ(s.status, AviSampleStatus::Ok) << c.level;
        EXPECT_EQ(Data(s), rest) << c.level;
        EXPECT_EQ(RunCheck(s), ExpCheckResult::Passed) << c.level << " flags " << int(c.flags);
    }
}

// A frame of the wrapped H.264 recorders: its wrapper gives its length.
Bytes WrappedFrame(size_t n, uint8_t seed) {
    Bytes frame = Pattern(n, seed);
    // The first word holds the length times four, so a frame of 40 bytes starts with 160. The
    // count includes the wrapper itself.
    avi_fixture::Put32(frame, 0, uint32_t(n) * 4);
    return frame;
}

// Level 2: the wrapped frame comes first (behind the digest of key frames),
// so the check word, and from version 4 trailer, check word and record head
// (flag 0x40), lie behind it; every form checks against the frame as the
// recorder stored it.
TEST(AviPrivateSample, LevelTwoElementsLieBehindTheWrappedFrame) {
    const Bytes frame = WrappedFrame(40, 0x51), trailer = Pattern(8, 0x61);
    const Bytes head = RawHead(uint32_t(frame.size()), false);
    const Bytes word = Word(avi_fixture::CrcArcOf({frame}), false);
    // The check takes the head first, although this form stores it last: 40 bytes of frame, 8 of
    // trailer, 2 of check word, then the 64 of the head. The parser has to find the head from the
    // end of the frame before the check can run in the recorder's order.
    const Bytes rawWord = Word(avi_fixture::CrcArcOf({head, frame, trailer}), false);
    const auto rawDigest = avi_fixture::Md5Of({head, frame, trailer});
    PrivateHeader h;
    h.version = 2;
    struct Case {
        const char* name;
        uint8_t flags;
        Bytes body;
        bool key, raw;
        AviCheckKind check;
    } cases[] = {
        {"key frame", 0x06, Concat({Digest(frame), frame}), true, false, AviCheckKind::Digest},
        {"older frame", 0x04, frame, false, false, AviCheckKind::None},
        {"check word", 0x0C, Concat({frame, word}), false, false, AviCheckKind::CheckWord},
        {"raw key frame", 0x4E, Concat({Bytes(rawDigest.begin(), rawDigest.end()), frame, trailer, head}), true, true,
         AviCheckKind::Digest},
        {"raw check word", 0x4C, Concat({frame, trailer, rawWord, head}), false, true, AviCheckKind::CheckWord},
    };
    // The flags 0x4E carry both the digest bit and the check word bit. The digest is expected to
    // win, and that body holds no check word. The older frame announces neither, so it must come
    // back with check None and is kept out of RunCheck.
    for (const Case& c : cases) {
        Buffer b(avi_fixture::PrivateSample(h, FrameRecord{5, 0, 1, 0, c.flags}, c.body));
        const AviSample s = b.Private(2);
        ASSERT_EQ(s.status, AviSampleStatus::Ok) << c.name;
        // The data keep the eight wrapper bytes, because the frame is handed on as stored; digest,
        // trailer, check word and head are cut away.
        EXPECT_EQ(Data(s), frame) << c.name;
        EXPECT_EQ(s.key, c.key) << c.name;
        EXPECT_EQ(s.raw.dwValid != 0, c.raw) << c.name;
        EXPECT_EQ(s.check, c.check) << c.name;
        if (c.check != AviCheckKind::None) {
            EXPECT_EQ(RunCheck(s), ExpCheckResult::Passed) << c.name;
        }
    }
}

// Level-2 samples too short for their digest, their wrapper or the record
// head they announce are refused as damaged.
TEST(AviPrivateSample, LevelTwoSamplesThatDoNotHoldTogetherAreRefused) {
    const Bytes frame = WrappedFrame(40, 0x51);
    Bytes longer = frame;
    // The wrapper says 44 bytes where 40 follow, so going by it would run past the end of the
    // sample.
    avi_fixture::Put32(longer, 0, 44 * 4);  // four bytes more than there are
    PrivateHeader h;
    h.version = 2;
    // Each body breaks one promise made by its flags or its wrapper. The digest has 12 bytes
    // instead of 16, the wrapper 6 instead of 8, and the check word stands alone with no frame
    // before it. In the record head of another length the head says 41 while the wrapper says 40:
    // both lengths must agree, even though each part is present in full.
    const struct {
        const char* name;
        uint8_t flags;
        Bytes body;
    } cases[] = {
        {"digest cut short", 0x06, Pattern(12, 1)},
        {"no room for the wrapper", 0x04, Pattern(6, 1)},
        {"wrapper longer than the frame", 0x04, longer},
        {"check word without a frame", 0x0C, Bytes{1, 2}},
        {"record head of another length", 0x4C,
         Concat({frame, Pattern(8, 2), Bytes{0, 0}, RawHead(uint32_t(frame.size()) + 1, false)})},
        {"record head cut short", 0x4E, Concat({Pattern(16, 3), Pattern(20, 4)})},
    };
    for (const auto& c : cases) {
        Buffer b(avi_fixture::PrivateSample(h, FrameRecord{5, 0, 1, 0, c.flags}, c.body));
        EXPECT_EQ(b.Private(2).status, AviSampleStatus::Malformed) << c.name;
    }
}

// ---- Standard samples ----------------------------------------------------------------

Bytes Record(size_t size, std::initializer_list<std::pair<size_t, Bytes>> fields) {
    // Bytes that are not named stay zero, so a test lists just the fields it depends on, each by
    // its offset in the record.
    Bytes r(size, 0);
    for (const auto& [at, v] : fields) avi_fixture::PutBytes(r, at, v);
    return r;
}

Bytes U32(uint32_t v) {
    Bytes b;
    // Relies on Put32 growing the empty vector to the four bytes of the value.
    avi_fixture::Put32(b, 0, v);
    return b;
}

TEST(AviStandardSample, Mpeg4V4FrameHandsOnTheDataFromByte140) {
    const Bytes picture = Pattern(60, 0x11), tail = {0xE1, 0xE2};
    const Bytes head = Pattern(64, 0x21), trailer = Pattern(8, 0x31);
    // The tail bytes belong between picture and trailer in the check, although the sample carries
    // them inside the record, at 64 as a count followed by the bytes.
    const uint16_t crc = avi_fixture::CrcArcOf({head, picture, tail, trailer});
    // Offsets in the 88 bytes: raw head at 0, tail count and bytes at 64, trailer at 68, check
    // word at 76, time at 80, then camera, mode and flags from 84. Flag 0x08 announces the check
    // word, which is big-endian for this level 3 frame.
    const Bytes rec = Record(88, {{0, head},
                                  {64, {2, 0xE1, 0xE2}},
                                  {68, trailer},
                                  {76, Word(crc, true)},
                                  {78, {3, 0}},
                                  {80, U32(1700000123)},
                                  {84, {1, 2, 0, 0x08}}});
    const Bytes sample = avi_fixture::MetadataSample(Container::Mpeg4, 0xEFFC, rec, picture);
    Buffer b(sample);
    const AviSample s = b.Standard("FMP4", 3);
    ASSERT_EQ(s.status, AviSampleStatus::Ok);
    EXPECT_EQ(s.data - b.Sample(), 140);
    EXPECT_EQ(Data(s), picture);
    EXPECT_FALSE(s.key);
    EXPECT_EQ(s.codec, 7);
    // The covered bytes are one unbroken run, so the tail has to end up directly behind the
    // picture. The data length leaves it out, since it is no part of what is decoded.
    EXPECT_EQ(Covered(s), Concat({picture, tail}));
    EXPECT_EQ(RunCheck(s), ExpCheckResult::Passed);
    EXPECT_EQ(s.info.dwTime, 1700000123u);
    EXPECT_EQ(s.info.byCamera, 1);
    EXPECT_EQ(s.info.byFlags, 0x08);
}

TEST(AviStandardSample, H264V4KeyFrameChecksTheRawRecord) {
    const Bytes picture = Pattern(90, 0x12), tail = {0x77};
    const Bytes head = Pattern(64, 0x22), trailer = Pattern(8, 0x32);
    Bytes zone(28, 0);
    avi_fixture::Put32(zone, 0, uint32_t(-300));
    Bytes title(32, 0);
    // Six letters without their terminating zero. The zeros that fill the rest of the 32 bytes end
    // the string, which the string comparison below depends on.
    for (size_t i = 0; i < 6; ++i) title[i] = uint8_t("Gate 4"[i]);
    // A key frame's record needs 16 bytes for the digest at 76 where the other one has a two-byte
    // check word, so the fields behind it move: the IP camera number is at 94, the time at 96 and
    // the camera at 100. The title at 104 and the 28 zone bytes at 136 fill the record up to 164.
    const Bytes rec = Record(164, {{0, head},
                                   {64, {1, 0x77}},
                                   {68, trailer},
                                   {76, Digest(Concat({head, picture, tail, trailer}))},
                                   {92, {3, 0}},
                                   {94, {2, 0}},
                                   {96, U32(1700000000)},
                                   {100, {4, 1, 0, 0x16}},
                                   {104, title},
                                   {136, zone}});
    Buffer b(avi_fixture::MetadataSample(Container::H264, 0xEFFD, rec, picture));
    const AviSample s = b.Standard("H264", 3);
    ASSERT_EQ(s.status, AviSampleStatus::Ok);
    EXPECT_TRUE(s.key);
    EXPECT_EQ(Data(s), picture);
    EXPECT_EQ(RunCheck(s), ExpCheckResult::Passed);
    EXPECT_TRUE(s.hasZone);
    EXPECT_EQ(Bytes(s.zone, s.zone + 28), zone);
    EXPECT_STREQ(s.title, "Gate 4");
    EXPECT_EQ(s.ipCamera, 2);
    EXPECT_EQ(s.info.byCamera, 4);
}

TEST(AviStandardSample, JpegOldKeyFramePutsBackDisplacedBytesAndMarker) {
    const Bytes jpeg = Concat({{0xFF, 0xD8}, Pattern(40, 0x13)});
    const Bytes digestless = Pattern(0, 0), tail = {0xA1, 0xA2, 0xA3};
    // The recorder's frame: 16 digest bytes, the picture, 3 tail bytes.
    const Bytes digest = Digest(Concat({jpeg, tail}));
    // The count at 10 says how many bytes of the recorder's frame were displaced into the record
    // from 12 on; here it is 16, exactly the digest. The tail count at 36 is followed by its three
    // bytes.
    const Bytes rec = Record(104, {{0, U32(1600000000)},
                                   {4, {7, 2, 0, 0x02}},
                                   {8, {3, 0}},
                                   {10, {16, 0}},
                                   {12, digest},
                                   {36, {3, 0xA1, 0xA2, 0xA3}}});
    Buffer b(avi_fixture::MetadataSample(Container::Jpeg, 0xEFFF, rec, jpeg));
    const AviSample s = b.Standard("MJPG", 3);
    ASSERT_EQ(s.status, AviSampleStatus::Ok);
    EXPECT_TRUE(s.key);
    // The picture must come back in one run beginning with the JPEG start marker FF D8. The digest
    // was computed over marker, picture and tail together, so a missing marker would also fail the
    // check.
    EXPECT_EQ(Data(s), jpeg);
    EXPECT_EQ(Covered(s), Concat({jpeg, tail}));
    EXPECT_EQ(RunCheck(s), ExpCheckResult::Passed);
    EXPECT_FALSE(s.hasZone);  // no recorder time in the flags
    EXPECT_EQ(s.info.dwTime, 1600000000u);
}

TEST(AviStandardSample, OldFrameCheckWordAndTimeOnlyRecords) {
    const Bytes picture = Pattern(33, 0x14), tail = {0x55, 0x66};
    // Records of this older form have no raw head or trailer, so the check word covers just
    // picture and tail. At level 4 it is stored little-endian.
    const uint16_t crc = avi_fixture::CrcArcOf({picture, tail});
    const Bytes rec = Record(
        16, {{0, U32(1500000000)}, {4, {1, 1, 0, 0x08}}, {8, {4, 0}}, {10, Word(crc, false)}, {12, {2, 0x55, 0x66}}});
    Buffer b(avi_fixture::MetadataSample(Container::H264, 0xEFFE, rec, picture));
    AviSample s = b.Standard("H264", 4);
    ASSERT_EQ(s.status, AviSampleStatus::Ok);
    EXPECT_EQ(s.check, AviCheckKind::CheckWord);
    EXPECT_EQ(RunCheck(s), ExpCheckResult::Passed);
    EXPECT_EQ(Data(s), picture);

    // Type 0xFFFF carries four bytes of time and nothing else. The time is reported and the
    // picture is separated from the block, but there is no element to check.
    Buffer t(avi_fixture::MetadataSample(Container::H264, 0xFFFF, U32(1400000000), picture));
    s = t.Standard("H264", 3);
    ASSERT_EQ(s.status, AviSampleStatus::Ok);
    EXPECT_TRUE(s.timeOnly);
    EXPECT_EQ(s.info.dwTime, 1400000000u);
    EXPECT_EQ(Data(s), picture);
    EXPECT_EQ(s.check, AviCheckKind::None);
}

// Samples without a block the viewer accepts are decoded whole, unchecked.
TEST(AviStandardSample, WithoutAcceptedBlockTheSampleIsWhole) {
    const Bytes picture = Pattern(80, 0x15);
    // Flag 0x08 announces a check word. If a refused block were still evaluated, its flags would
    // show in the result.
    const Bytes rec16 = Record(16, {{4, {0, 1, 0, 0x08}}});
    struct Case {
        const char* name;
        std::function<Bytes()> build;
    };
    // A block is taken only if its origin tag, its type and the record length belonging to that
    // type all match and a picture follows. One flipped bit in the tag, or 19 bytes where 16 are
    // due, is enough to refuse it.
    const Case cases[] = {
        {"no block", [&] { return picture; }},
        {"other origin tag",
         [&] {
             Bytes s = avi_fixture::MetadataSample(Container::H264, 0xEFFE, rec16, picture);
             s[7] ^= 1;
             return s;
         }},
        {"length not of its type",
         [&] { return avi_fixture::MetadataSample(Container::H264, 0xEFFE, Record(19, {}), picture); }},
        {"raw type the viewer does not take",
         [&] { return avi_fixture::MetadataSample(Container::H264, 0xDFFE, U32(5), picture); }},
        {"block without picture", [&] { return avi_fixture::MetadataSample(Container::H264, 0xEFFE, rec16, {}); }},
    };
    for (const Case& c : cases) {
        const Bytes sample = c.build();
        Buffer b(sample);
        const AviSample s = b.Standard("H264", 3);
        ASSERT_EQ(s.status, AviSampleStatus::Ok) << c.name;
        EXPECT_FALSE(s.hasBlock) << c.name;
        EXPECT_FALSE(s.key) << c.name;
        EXPECT_FALSE(s.hasInfo) << c.name;
        // The whole sample includes the refused block, which goes to the decoder with the rest.
        // The status stays Ok, unlike records that are accepted but contradict themselves.
        EXPECT_EQ(Data(s), sample) << c.name;
    }
}

// Level-2 recorders: emulation-prevention bytes leave the slice, and the
// non-key records get their 8-byte wrapper back.
TEST(AviStandardSample, LevelTwoSliceAndWrapper) {
    const Bytes sps = {0x00, 0x00, 0x01, 0x67, 0x42};
    const Bytes slice = {0x00, 0x00, 0x01, 0x41, 0x9A, 0x00, 0x00, 0x03, 0x01, 0x77, 0x00, 0x00, 0x03};
    // Both 03 bytes that follow two zeros are gone, including the one at the very end, so 13 bytes
    // become 11.
    const Bytes unescaped = {0x00, 0x00, 0x01, 0x41, 0x9A, 0x00, 0x00, 0x01, 0x77, 0x00, 0x00};
    const Bytes rec = Record(16, {{4, {0, 1, 0, 0}}, {8, {2, 0}}});
    Buffer b(avi_fixture::MetadataSample(Container::H264, 0xEFFE, rec, Concat({sps, slice})));
    AviSample s = b.Standard("H264", 2);
    ASSERT_EQ(s.status, AviSampleStatus::Ok);
    const Bytes stream = Concat({sps, unescaped});
    ASSERT_EQ(s.length, stream.size() + 8);
    EXPECT_EQ(Bytes(s.data + 8, s.data + s.length), stream);
    uint32_t word = 0;
    std::memcpy(&word, s.data, 4);
    // The wrapper counts itself: 5 + 11 bytes of stream and 8 of wrapper make 24, stored as 96.
    // The 0x67 parameter set stays in front of the slice and is counted too.
    EXPECT_EQ(word, uint32_t(stream.size() + 8) * 4);

    // A parameter set alone holds no picture. This has a status of its own, so a caller can tell
    // it from a damaged sample.
    Buffer none(avi_fixture::MetadataSample(Container::H264, 0xEFFE, rec, sps));
    EXPECT_EQ(none.Standard("H264", 2).status, AviSampleStatus::NoSlice);
}

// The wrapped recorders' frames as stored (wrapper, slices without
// emulation prevention, the zero bytes that pad them to whole words) come
// back from the carried wrapper, the stream and the tail, and check.
TEST(AviStandardSample, LevelTwoFramesCheckWithTheWrapperTheyCarry) {
    const Bytes raw = {0x00, 0x00, 0x01, 0x41, 0x9A, 0x00, 0x00, 0x01, 0x77, 0x55};
    const Bytes escaped = {0x00, 0x00, 0x01, 0x41, 0x9A, 0x00, 0x00, 0x03, 0x01, 0x77, 0x55};
    const Bytes tail = {0x00, 0x00};
    Bytes wrapper(8, 0);
    // 8 + 10 + 2 = 20 bytes, stored as 80. The ten are counted without the emulation-prevention
    // byte, as the recorder kept the slice before it was exported.
    avi_fixture::Put32(wrapper, 0, uint32_t(8 + raw.size() + tail.size()) * 4);
    // This second word cannot be worked out from the stream, yet the check covers it. That is why
    // the wrapper travels in a block of its own in front of the slice.
    avi_fixture::Put32(wrapper, 4, 0x000123);
    const Bytes stored = Concat({wrapper, raw, tail});
    Bytes block(frame_metadata::kWrapperBlockSize);
    ASSERT_EQ(frame_metadata::WriteWrapperBlock(wrapper.data(), block.data()), block.size());
    const Bytes head = RawHead(uint32_t(stored.size()), false), trailer = Pattern(8, 0x31);
    const Bytes older =
        Record(16, {{7, {0x0C}}, {8, {2, 0}}, {10, Word(avi_fixture::CrcArcOf({stored}), false)}, {12, {2, 0, 0}}});
    // The newer record also covers the raw head and trailer, and the length in that head is the
    // full 20 bytes of the stored frame. Both records carry flags 0x0C, at offset 7 in the older
    // form and at 87 in this one.
    const Bytes v4 = Record(88, {{0, head},
                                 {64, {2, 0, 0}},
                                 {68, trailer},
                                 {76, Word(avi_fixture::CrcArcOf({head, stored, trailer}), false)},
                                 {78, {2, 0}},
                                 {87, {0x0C}}});
    for (const auto& [type, rec] : {std::pair<uint16_t, Bytes>{0xEFFE, older}, {0xEFFC, v4}}) {
        Bytes sample = avi_fixture::MetadataSample(Container::H264, type, rec, Concat({block, escaped}));
        Buffer b(sample);
        AviSample s = b.Standard("H264", 2);
        ASSERT_EQ(s.status, AviSampleStatus::Ok) << std::hex << type;
        // Here the data include wrapper and tail, because the wrapped frame is rebuilt as a whole
        // before it is handed on.
        EXPECT_EQ(Data(s), stored) << std::hex << type;
        EXPECT_EQ(s.check, AviCheckKind::CheckWord) << std::hex << type;
        EXPECT_EQ(RunCheck(s), ExpCheckResult::Passed) << std::hex << type;
        sample[sample.size() - 2] ^= 0x01;  // inside the slice
        // The first Buffer worked on its own copy, so `sample` differs from the good one in a
        // single bit. The expected result is a mismatch and not just any failure, which shows that
        // the damaged frame was still rebuilt and compared.
        Buffer altered(sample);
        EXPECT_EQ(RunCheck(altered.Standard("H264", 2)), ExpCheckResult::CheckWordMismatch) << std::hex << type;
    }
}

TEST(AviStandardSample, CountsOutsideTheirRecordsAreRefused) {
    const Bytes picture = Pattern(60, 0x16);
    struct Case {
        const char* name;
        uint16_t type;
        Bytes rec;
    };
    // The limits follow from the record layouts. A tail count at 64 has three bytes before the
    // trailer at 68, so 4 is too many. Displaced bytes run from 12 to the tail count at 36, which
    // is 24 at most, and they must at least hold the 16 of a digest. In the 16-byte record a tail
    // count at 12 leaves room for three.
    const Case cases[] = {
        {"tail count 4", 0xEFFD, Record(164, {{64, {4}}})},
        {"displaced 25", 0xEFFF, Record(104, {{10, {25, 0}}})},
        {"displaced below the digest", 0xEFFF, Record(104, {{10, {8, 0}}})},
        {"checked tail count 9", 0xEFFE, Record(16, {{7, {0x08}}, {12, {9}}})},
    };
    for (const Case& c : cases) {
        Buffer b(avi_fixture::MetadataSample(Container::H264, c.type, c.rec, picture));
        EXPECT_EQ(b.Standard("H264", 3).status, AviSampleStatus::Malformed) << c.name;
    }
}

TEST(AviSliceHelpers, FindSliceStartAndRemoveEmulationBytes) {
    struct Slice {
        Bytes data;
        // The index of the 00 00 01 before the first slice, or -1. A longer start code with three
        // zeros counts from its second zero, hence 2 in the second case. 0x67 and 0x06 are other
        // kinds of unit and are passed over, and 0xE5 is refused because its top bit is set,
        // although its low bits match those of 0x65.
        int32_t expected;
    };
    for (const Slice& c :
         {Slice{{0, 0, 1, 0x65, 1}, 0}, Slice{{9, 0, 0, 0, 1, 0x41, 2}, 2}, Slice{{0, 0, 1, 0x67, 0, 0, 1, 0x25, 3}, 4},
          Slice{{0, 0, 1, 0xE5, 1}, -1}, Slice{{0, 0, 1, 0x06, 1}, -1}, Slice{{0, 1}, -1}}) {
        EXPECT_EQ(FindSliceStart(c.data.data(), int32_t(c.data.size())), c.expected);
    }
    struct Removal {
        // The zeros are counted afresh after each removal. In 0 0 3 0 3 only one zero stands
        // between the two 3s, so the second stays, and in 0 0 3 3 just the first goes.
        Bytes in, out;
    };
    for (const Removal& c : {Removal{{0, 0, 3, 1}, {0, 0, 1}}, Removal{{0, 0, 0, 3, 0, 0, 3}, {0, 0, 0, 0, 0}},
                             Removal{{0, 3, 0, 3}, {0, 3, 0, 3}}, Removal{{0, 0, 3, 3}, {0, 0, 3}},
                             Removal{{0, 0, 3, 0, 3}, {0, 0, 0, 3}}}) {
        Bytes buffer = c.in;
        // Source and destination are the same buffer. The output is never longer than the input,
        // so it can be written over bytes already read, and the returned length tells where it
        // ends.
        const int32_t n = RemoveEmulationBytes(buffer.data(), buffer.data(), int32_t(buffer.size()));
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + n), c.out);
    }
}

}  // namespace
}  // namespace tavelo
