/*
 * Tests how a metadata block in front of a picture is recognised, removed and turned into
 * on-screen text. ParseFrameMetadata moves the caller's pointer and length past the block and
 * updates a tagOsdTextState; on a miss it changes none of them. The state carries over from sample
 * to sample, so a record's effect can depend on those before it. TimeZoneFromRecord and
 * FormatOsdTime then turn stored zone bytes and times into the displayed text. Most tests are
 * tables of records with the state, remaining bytes or text expected of each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/frame_metadata/frame_metadata.h"
#include "filters/common/frame_metadata_reader.h"
#include "metadata_samples.h"
#include "testing/support/scoped_env.h"

namespace zr_filters {
namespace {

using namespace zr_filters_test;
using frame_metadata::kRecordFrameOld;
using frame_metadata::kRecordFrameV4;
using frame_metadata::kRecordKeyFrameOld;
using frame_metadata::kRecordKeyFrameV4;
using frame_metadata::kRecordTime;
using frame_metadata::kRecordTimeAlt;
using frame_metadata::kRecordTimeTitle;

// Eight bytes that stand behind the block, also in samples of the other stream codes; the tests
// using it check the block and not the picture.
const Bytes kPicture = {0, 0, 1, 0x65, 0x88, 0x84, 0x21, 0xA0};

bool Read(const Bytes& sample, uint32_t code, tagOsdTextState* state, Bytes* rest = nullptr) {
    const uint8_t* p = sample.data();
    int32_t length = int32_t(sample.size());
    const bool found = ParseFrameMetadata(&p, &length, code, state);
    // The parser moved p and length, so together they span what the decoder would get; on a miss
    // that is the whole sample.
    if (rest) rest->assign(p, p + length);
    return found;
}

// Records one after another, as a stream carries them: which switch the
// text on, which only move the time, which leave everything alone.
TEST(FrameMetadataReader, RecordsUpdateTheTextState) {
    struct Step {
        uint16_t type;
        Bytes record;
        bool osdOn;
        uint32_t time;
        int kind;
    };
    // The order matters, as one state runs through the table. Nothing moves the time until the key
    // record with flag 0x04 switches the text on at 200. The key record at 400 carries only 0x10
    // and leaves 300 standing. Both plain time records move the time, but kRecordTimeAlt keeps the
    // time kind while kRecordTime sets it back to as stored.
    const Step steps[] = {
        {kRecordFrameV4, FrameRecordV4(100), false, 0, kOsdTimeAsStored},  // text not on yet
        {kRecordFrameOld, FrameRecordOld(110), false, 0, kOsdTimeAsStored},
        {kRecordTimeAlt, TimeRecord(120), false, 0, kOsdTimeAsStored},
        {kRecordKeyFrameV4, KeyRecordV4(200, 0x04, "Gate 4"), true, 200, kOsdTimeFromUtc},
        {kRecordFrameV4, FrameRecordV4(300), true, 300, kOsdTimeFromUtc},
        {kRecordKeyFrameV4, KeyRecordV4(400, 0x10, "Other"), true, 300, kOsdTimeFromUtc},      // no 0x04: nothing
        {kRecordTimeTitle, TitleRecordUtf16(500, u"Ignored", 1), true, 300, kOsdTimeFromUtc},  // bit 0: nothing
        {kRecordTimeTitle, TitleRecordUtf16(600, u"Hall", 0), true, 600, kOsdTimeFromUtcUtf16Title},
        {kRecordTimeAlt, TimeRecord(700), true, 700, kOsdTimeFromUtcUtf16Title},
        {kRecordTime, TimeRecord(800), true, 800, kOsdTimeAsStored},
    };
    tagOsdTextState state;
    int i = 0;
    for (const Step& s : steps) {
        Bytes rest;
        // Stops at the first miss, because the later steps build on the state this one leaves.
        ASSERT_TRUE(Read(SampleWithRecord(kCodeH264, s.type, s.record, kPicture), kCodeH264, &state, &rest)) << i;
        EXPECT_EQ(rest, kPicture) << i;
        EXPECT_EQ(state.osdOn, s.osdOn) << i;
        EXPECT_EQ(state.time, s.time) << i;
        EXPECT_EQ(state.timeKind, s.kind) << i;
        ++i;
    }
    // The two titles live in separate fields, so the UTF-16 one does not replace the UTF-8 one.
    // "Other" and "Ignored" came in records that were not applied.
    EXPECT_STREQ(state.titleUtf8, "Gate 4");
    EXPECT_EQ(std::u16string(state.titleUtf16), u"Hall");
}

TEST(FrameMetadataReader, KeyRecordsTakeTheZoneOnlyWhenFlagged) {
    Bytes zone(28, 0);
    win::StoreLE32(zone.data(), uint32_t(540));  // UTC+9
    // Both records contain the same zone bytes and differ only in flag 0x10 (0x14 is 0x10 with
    // 0x04), so the flag alone decides whether they are taken.
    for (const auto& [type, record, flags] : {std::tuple{kRecordKeyFrameV4, KeyRecordV4(5, 0x14, "A", zone), 0x14},
                                              std::tuple{kRecordKeyFrameV4, KeyRecordV4(5, 0x04, "A", zone), 0x04}}) {
        tagOsdTextState state;
        ASSERT_TRUE(Read(SampleWithRecord(kCodeFmp4, type, record, kPicture), kCodeFmp4, &state));
        EXPECT_EQ(state.zonePresent, (flags & 0x10) != 0);
        // The record counts minutes east of UTC, while Bias is what is added to local time to
        // reach UTC, hence 540 becomes -540.
        EXPECT_EQ(state.zone.Bias, (flags & 0x10) ? -540 : 0);
    }
    // The older key record: time at 0, flags at 7, title at 40, zone at 76.
    Bytes old(104, 0);
    win::StoreLE32(old.data(), 77);
    old[7] = 0x14;
    // Four letters are copied without a terminator; the zero fill behind them ends the title.
    std::memcpy(old.data() + 40, "Dock", 4);
    std::memcpy(old.data() + 76, zone.data(), 28);
    tagOsdTextState state;
    ASSERT_TRUE(Read(SampleWithRecord(kCodeMjpg, kRecordKeyFrameOld, old, kPicture), kCodeMjpg, &state));
    EXPECT_EQ(state.time, 77u);
    EXPECT_STREQ(state.titleUtf8, "Dock");
    EXPECT_EQ(state.zone.Bias, -540);
}

// What each container leaves for the decoder.
TEST(FrameMetadataReader, BlockIsStrippedFromTheData) {
    const Bytes jpegRest = {0xFF, 0xDB, 0x00, 0x43, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                            0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11};
    Bytes longPicture(40);
    // The values 1 to 40 are distinct and nonzero, so the picture's end cannot match a zero-filled
    // field of a record by accident.
    for (size_t i = 0; i < longPicture.size(); ++i) longPicture[i] = uint8_t(i + 1);
    struct Case {
        const char* name;
        uint32_t code;
        uint16_t type;
        Bytes record;
        Bytes picture;
        size_t kept;  // bytes of the picture the decoder gets
    };
    // A record whose check element copy at `at` equals the picture's last bytes.
    const auto withCopy = [&](Bytes record, size_t at, size_t size) {
        // With at 76 and size 16 the picture's last bytes, 25 to 40, land in record bytes 76 to
        // 91. The record is passed by value, so key4 and keyOld4 stay unchanged for the cases that
        // expect no match.
        std::copy(longPicture.end() - long(size), longPicture.end(), record.begin() + long(at));
        return record;
    };
    const Bytes key4 = KeyRecordV4(1, 4, "x", Bytes(28, 0), 4);
    const Bytes keyOld4 = [] {
        Bytes r = FrameRecordOld(1, 0x04, 4);
        // Brings the record to the 104 bytes of an older key record, whose zone at 76 takes the
        // last 28.
        r.resize(104, 0);
        return r;
    }();
    // Trailing bytes go only if four things agree: the stream is FMP4, the codec word is 4, the
    // record carries a digest or a check word flagged by 0x08, and that value equals the end of
    // the picture. Key records then drop 16 bytes (40 to 24) and frame records 2 (40 to 38). A
    // 10-byte picture cannot hold the digest and stays whole.
    const Case cases[] = {
        {"jpeg without its start marker", kCodeMjpg, kRecordKeyFrameV4, KeyRecordV4(1, 4, "x"), jpegRest,
         jpegRest.size()},
        {"h264", kCodeH264, kRecordFrameV4, FrameRecordV4(1), longPicture, 40},
        // Codec word 4: the digest or check word goes only when the writer left it behind the picture.
        {"fmp4 key record, digest behind the picture", kCodeFmp4, kRecordKeyFrameV4, withCopy(key4, 76, 16),
         longPicture, 24},
        {"fmp4 key record, picture kept exact", kCodeFmp4, kRecordKeyFrameV4, key4, longPicture, 40},
        {"fmp4 older key record, digest behind the picture", kCodeFmp4, kRecordKeyFrameOld, withCopy(keyOld4, 12, 16),
         longPicture, 24},
        {"fmp4 older key record, picture kept exact", kCodeFmp4, kRecordKeyFrameOld, keyOld4, longPicture, 40},
        {"fmp4 key record of codec word 3", kCodeFmp4, kRecordKeyFrameV4, withCopy(KeyRecordV4(1, 4, "x"), 76, 16),
         longPicture, 40},
        {"fmp4 frame record, check word behind the picture", kCodeFmp4, kRecordFrameV4,
         withCopy(FrameRecordV4(1, 0x08, 4), 76, 2), longPicture, 38},
        {"fmp4 frame record, picture kept exact", kCodeFmp4, kRecordFrameV4, FrameRecordV4(1, 0x08, 4), longPicture,
         40},
        {"fmp4 frame record without check word", kCodeFmp4, kRecordFrameV4, withCopy(FrameRecordV4(1, 0, 4), 76, 2),
         longPicture, 40},
        {"fmp4 older frame record, check word behind the picture", kCodeFmp4, kRecordFrameOld,
         withCopy(FrameRecordOld(1, 0x08, 4), 10, 2), longPicture, 38},
        {"fmp4 older frame record, picture kept exact", kCodeFmp4, kRecordFrameOld, FrameRecordOld(1, 0x08, 4),
         longPicture, 40},
        {"fmp4 picture shorter than the digest", kCodeFmp4, kRecordKeyFrameV4, key4,
         Bytes(longPicture.begin(), longPicture.begin() + 10), 10},
        {"h264 keeps trailing bytes of codec word 4", kCodeH264, kRecordKeyFrameV4, withCopy(key4, 76, 16), longPicture,
         40},
    };
    for (const Case& c : cases) {
        tagOsdTextState state;
        Bytes rest;
        ASSERT_TRUE(Read(SampleWithRecord(c.code, c.type, c.record, c.picture), c.code, &state, &rest)) << c.name;
        // Bytes are taken from the end only, so what is left has to be a prefix of the picture.
        EXPECT_EQ(rest, Bytes(c.picture.begin(), c.picture.begin() + long(c.kept))) << c.name;
    }
}

// Anything that does not match exactly is no block: the sample is decoded
// whole and the state stays.
TEST(FrameMetadataReader, NearMissesAreNoBlock) {
    // A sample that parses as it is; each altered copy differs from it in one byte, so that byte
    // alone accounts for the refusal.
    const Bytes good = SampleWithRecord(kCodeH264, kRecordTime, TimeRecord(9), kPicture);
    auto changed = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* name;
        Bytes sample;
        uint32_t code;
    };
    // In this H.264 layout the payload type is at byte 4, its size at 5, the origin tag from 6,
    // the record type at 18 and the length field at 20. A complete block with no picture behind it
    // is refused as well.
    const Case cases[] = {
        {"origin tag differs", changed(6, 'z'), kCodeH264},
        {"length field differs", changed(20, 5), kCodeH264},
        {"payload size byte differs", changed(5, 21), kCodeH264},
        {"no payload-type 5", changed(4, 6), kCodeH264},
        {"unknown record type", changed(18, 0x12), kCodeH264},
        {"nothing behind the block", Bytes(good.begin(), good.end() - long(kPicture.size())), kCodeH264},
        {"raw title record in user data",
         SampleWithRecord(kCodeFmp4, kRecordTimeTitle, TitleRecordUtf16(1, u"x", 0), kPicture), kCodeFmp4},
        {"jpeg segment longer than 255",
         [] {
             Bytes b = SampleWithRecord(kCodeMjpg, kRecordTime, TimeRecord(9), kPicture);
             // Byte 4 is the high byte of the big-endian segment length, so setting it to 1 adds
             // 256.
             b[4] = 1;
             return b;
         }(),
         kCodeMjpg},
        {"user data of another stream code", SampleWithRecord(kCodeFmp4, kRecordTime, TimeRecord(9), kPicture),
         kCodeMjpg},
        {"short sample", Bytes{0, 0, 1}, kCodeFmp4},
    };
    for (const Case& c : cases) {
        tagOsdTextState state;
        const uint8_t* p = c.sample.data();
        int32_t length = int32_t(c.sample.size());
        EXPECT_FALSE(ParseFrameMetadata(&p, &length, c.code, &state)) << c.name;
        // Compared as a pointer and not by content, since the caller goes on to decode from
        // wherever it points.
        EXPECT_EQ(p, c.sample.data()) << c.name;
        EXPECT_EQ(length, int32_t(c.sample.size())) << c.name;
        EXPECT_FALSE(state.osdOn) << c.name;
    }
}

// A Base64 payload with a foreign character is applied as far as it decoded.
TEST(FrameMetadataReader, PartlyDecodedRecordIsApplied) {
    Bytes sample = SampleWithRecord(kCodeH264, kRecordKeyFrameV4, KeyRecordV4(0x01020304, 0x04, "T"), kPicture);
    // The Base64 text starts at byte 22. Its first 200 characters are 50 whole groups and give 150
    // bytes, which already include the time and the flags.
    sample[22 + 200] = '*';  // far behind the time and flags
    tagOsdTextState state;
    ASSERT_TRUE(Read(sample, kCodeH264, &state));
    EXPECT_TRUE(state.osdOn);
    // Four different bytes, so a wrong byte order would show.
    EXPECT_EQ(state.time, 0x01020304u);
}

TEST(FrameMetadataReader, TimeText) {
    // The case with a UTC kind and no zone falls back to the computer's zone, which is pinned here
    // so that the text does not depend on the machine.
    testutil::ScopedTz tz("UTC");
    Bytes plus9(28, 0);
    win::StoreLE32(plus9.data(), uint32_t(540));
    // A northern zone: daylight time from the last Sunday of March 02:00 to
    // the last Sunday of October 03:00 (months and weeks 0-based, weekday as stored).
    Bytes europe(28, 0);
    win::StoreLE32(europe.data(), uint32_t(60));
    const uint8_t daylight[5] = {2, 4, 0, 2, 0}, standard[5] = {9, 4, 0, 3, 0};
    std::memcpy(europe.data() + 4, daylight, 5);
    std::memcpy(europe.data() + 16, standard, 5);
    // Daylight time has its own bias of -60 on top of the zone's 60 minutes, so summer is two
    // hours ahead of UTC: 04:26:40 becomes 06:26:40. In November only the one hour applies.
    win::StoreLE32(europe.data() + 24, uint32_t(-60));
    struct Case {
        uint32_t time;
        int kind;
        const Bytes* zone;
        const char* text;
    };
    // A stored time of 0xFFFFFFFF has to come out in 2106, which holds only if it is treated as
    // unsigned; as a signed value it would fall before 1970.
    const Case cases[] = {
        {0, kOsdTimeAsStored, nullptr, "1970.01.01 00:00:00"},
        {1700000000, kOsdTimeAsStored, nullptr, "2023.11.14 22:13:20"},
        {1700000000, kOsdTimeFromUtc, &plus9, "2023.11.15 07:13:20"},
        {1700000000, kOsdTimeFromUtc, &europe, "2023.11.14 23:13:20"},
        {1690000000, kOsdTimeFromUtc, &europe, "2023.07.22 06:26:40"},            // daylight time
        {1690000000, kOsdTimeFromUtcUtf16Title, nullptr, "2023.07.22 04:26:40"},  // the computer's zone (UTC here)
        {0xFFFFFFFFu, kOsdTimeAsStored, nullptr, "2106.02.07 06:28:15"},
    };
    for (const Case& c : cases) {
        tagOsdTextState state;
        state.time = c.time;
        state.timeKind = c.kind;
        state.zonePresent = c.zone != nullptr;
        if (c.zone) TimeZoneFromRecord(&state.zone, c.zone->data());
        char text[64];
        // The result counts characters without the terminator: "1970.01.01 00:00:00" has 19.
        EXPECT_EQ(FormatOsdTime(state, text, sizeof text), 19) << c.time;
        EXPECT_STREQ(text, c.text) << c.time << " kind " << c.kind;
        // A buffer too small for the text takes its start, terminated.
        char shortText[11];
        // Eleven bytes take ten characters and the terminator, which leaves just the date. The
        // result is the length written and not the length wanted.
        EXPECT_EQ(FormatOsdTime(state, shortText, sizeof shortText), 10) << c.time;
        EXPECT_EQ(std::string(shortText), std::string(c.text, 10)) << c.time;
    }
}

// The weekday of both rules is taken as stored, as everywhere else in the suite.
TEST(FrameMetadataReader, ZoneRecordKeepsTheStoredWeekday) {
    Bytes record(28, 0);
    win::StoreLE32(record.data(), uint32_t(-300));
    // Month, week, weekday and hour lead each rule. Months and weeks count from 0, so 2 and 1
    // become March and the second week, and 10 and 0 become November and the first.
    const uint8_t daylight[5] = {2, 1, 0, 2, 0}, standard[5] = {10, 0, 0, 2, 0};
    std::memcpy(record.data() + 4, daylight, 5);
    std::memcpy(record.data() + 16, standard, 5);
    win::StoreLE32(record.data() + 24, uint32_t(-60));
    win::TIME_ZONE_INFORMATION zone;
    TimeZoneFromRecord(&zone, record.data());
    // The zone offset changes sign on the way, from -300 to 300, whereas the daylight bias of -60
    // is taken over as it is.
    EXPECT_EQ(zone.Bias, 300);
    EXPECT_EQ(zone.DaylightDate.wMonth, 3);
    EXPECT_EQ(zone.DaylightDate.wDay, 2);
    EXPECT_EQ(zone.DaylightDate.wDayOfWeek, 0);
    EXPECT_EQ(zone.StandardDate.wMonth, 11);
    EXPECT_EQ(zone.StandardDate.wDay, 1);
    EXPECT_EQ(zone.StandardDate.wDayOfWeek, 0);
    EXPECT_EQ(zone.DaylightBias, -60);
    // A year of 0 marks a rule that recurs every year, in which wDay is the week of the month and
    // not a date.
    EXPECT_EQ(zone.StandardDate.wYear, 0);
}

}  // namespace
}  // namespace zr_filters
