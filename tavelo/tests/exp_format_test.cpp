#include "tavelo/core/exp_format.h"

#include "common/md5/md5.h"
#include "platform/win/byte_order.h"
#include "testing/exp_writer/exp_test_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace tavelo;
using exp_writer::CExpTestWriter;

const ExpModel* Find(const char* name, size_t len) {
    uint8_t bytes[8] = {};
    std::memcpy(bytes, name, len);
    return FindExpModel(bytes);
}

TEST(ExpModels, TableRows) {
    struct Row {
        const char* name;
        uint32_t kind;
        bool bigEndian;
        uint32_t header;
        E_EXP_TIME_RULE rule;
        bool ip;
        bool noStandard;
    } rows[] = {
        {"TWNS255", 2, true, 48, EXP_TIME_FRAME_COUNTER, false, false},
        {"TK6855", 4, false, 48, EXP_TIME_FRAME_COUNTER, false, false},
        {"TK6857F", 4, false, 64, EXP_TIME_FRAME_COUNTER, false, false},
        {"TK9855F", 2, true, 64, EXP_TIME_FRAME_COUNTER, false, false},
        {"TK2555", 5, true, 64, EXP_TIME_SECONDS_MICROS, true, false},
        {"TK9855", 2, true, 48, EXP_TIME_FRAME_COUNTER, false, false},
        {"TK7555", 5, true, 64, EXP_TIME_SECONDS_MICROS, true, false},
        {"TPS4555", 5, false, 64, EXP_TIME_SECONDS_MICROS, false, false},
        {"TPM2555", 5, false, 64, EXP_TIME_SECONDS_MICROS, false, false},
        {"TPW3555", 5, false, 64, EXP_TIME_SECONDS_MICROS, false, true},
        {"TPW9555", 5, false, 64, EXP_TIME_SECONDS_MICROS, false, true},
        {"QM7455", 5, true, 64, EXP_TIME_SECONDS_MICROS, true, false},
        {"QM7355", 5, true, 64, EXP_TIME_SECONDS_MICROS, true, false},
        {"QM7855", 4, false, 48, EXP_TIME_FRAME_COUNTER, false, false},
    };
    ASSERT_EQ(ExpModels().size(), std::size(rows));
    for (const auto& r : rows) {
        const ExpModel* m = Find(r.name, std::strlen(r.name));
        ASSERT_NE(m, nullptr) << r.name;
        EXPECT_STREQ(m->name, r.name);
        EXPECT_EQ(m->kind, r.kind) << r.name;
        EXPECT_EQ(m->bigEndian, r.bigEndian) << r.name;
        EXPECT_EQ(m->headerSize, r.header) << r.name;
        EXPECT_EQ(m->timeRule, r.rule) << r.name;
        EXPECT_EQ(m->ipCameraChannels, r.ip) << r.name;
        EXPECT_EQ(m->standardHidden, r.noStandard) << r.name;
        EXPECT_EQ(m->hasInfo, std::strcmp(r.name, "TWNS255") != 0) << r.name;
    }
}

TEST(ExpModels, NamesCompareAsEightWholeBytes) {
    EXPECT_NE(Find("TK9855\0\0", 8), nullptr);
    EXPECT_EQ(Find("TK9855\0X", 8), nullptr);
    EXPECT_EQ(Find("TK9855 ", 7), nullptr);
    EXPECT_EQ(Find("tk9855", 6), nullptr);
    EXPECT_EQ(Find("TK9855FF", 8), nullptr);
    EXPECT_EQ(Find("", 0), nullptr);
}

TEST(ExpFormat, VideoStandardFromPictureSize) {
    struct Case {
        uint32_t w, h;
        int standard;
    } cases[] = {
        {704, 576, 1},    {720, 288, 1},   {640, 576, 1},   {352, 288, 1},    {360, 288, 1},   {320, 288, 1},
        {704, 480, 0},    {720, 240, 0},   {352, 240, 0},   {1280, 720, 0},   {1920, 1080, 0}, {2592, 1952, 0},
        {2592, 1953, -1}, {2592, 1951, 0}, {2593, 100, -1}, {3000, 2000, -1}, {0, 480, -1},    {704, 0, -1},
        {800, 600, 0},    {352, 576, 0},  // not a listed PAL pair: falls into the generic rule
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyVideoStandard(c.w, c.h), c.standard) << c.w << "x" << c.h;
}

TEST(ExpFormat, TimeDifferences) {
    struct Case {
        E_EXP_TIME_RULE rule;
        ExpTimePair earlier, later;
        uint32_t period;
        int64_t ms, signedMs;
    } cases[] = {
        {EXP_TIME_FRAME_COUNTER, {100, 0}, {102, 0}, 33, 66, 66},
        {EXP_TIME_FRAME_COUNTER, {100, 0}, {101, 9}, 40, 40, 40},
        {EXP_TIME_FRAME_COUNTER, {0, 5}, {101, 0}, 33, 0, 0},
        {EXP_TIME_FRAME_COUNTER, {100, 0}, {0, 0}, 33, 0, 0},
        {EXP_TIME_FRAME_COUNTER, {0xFFFFFFFF, 0}, {1, 0}, 40, 80, 80},                     // 32-bit counters wrap
        {EXP_TIME_FRAME_COUNTER, {102, 0}, {100, 0}, 33, int64_t(0xFFFFFFFEu) * 33, -66},  // behind
        {EXP_TIME_SECONDS_MICROS, {500000, 1000}, {250000, 1001}, 33, 750, 750},
        {EXP_TIME_SECONDS_MICROS, {0, 1000}, {0, 1010}, 33, 10000, 10000},
        {EXP_TIME_SECONDS_MICROS, {0, 1000}, {0, 1011}, 33, 0, 0},  // 11 s apart
        {EXP_TIME_SECONDS_MICROS, {0, 1011}, {0, 1000}, 33, 0, 0},
        {EXP_TIME_SECONDS_MICROS, {900000, 1001}, {100000, 1000}, 33, -1800, -1800},
        {EXP_TIME_SECONDS_MICROS, {1999, 5}, {0, 5}, 33, -1, -1},  // toward zero
        {EXP_TIME_SECONDS_MICROS, {0, 0}, {5, 5}, 33, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpTimeDifference(c.rule, c.earlier, c.later, c.period), c.ms)
            << c.earlier.dwSecond << "." << c.earlier.dwFirst << " -> " << c.later.dwSecond << "." << c.later.dwFirst;
        EXPECT_EQ(ExpSignedTimeDifference(c.rule, c.earlier, c.later, c.period), c.signedMs)
            << c.earlier.dwSecond << "." << c.earlier.dwFirst << " -> " << c.later.dwSecond << "." << c.later.dwFirst;
    }
}

// A stored header built by offsets in the given byte order.
struct RawHeader {
    uint8_t b[64] = {};
    bool be;
    explicit RawHeader(bool bigEndian) : be(bigEndian) {}
    RawHeader& W(size_t off, uint32_t v) {
        win::Store32(b + off, v, be);
        return *this;
    }
    RawHeader& B(size_t off, uint8_t v) {
        b[off] = v;
        return *this;
    }
};

RawHeader Video(bool be, uint32_t counter, uint32_t w = 352, uint32_t h = 240) {
    return RawHeader(be).B(8, EXP_RECORD_VIDEO).W(20, counter).W(36, w).W(40, h);
}
RawHeader Audio(bool be, uint32_t counter) { return RawHeader(be).B(8, EXP_RECORD_AUDIO).W(20, counter); }

TEST(ExpHeaderNormaliser, KindFourVideoRepeatsPlayOnePeriodLater) {
    // Each repeat of the kept counter moves one period on; any other value is kept as it is.
    CExpHeaderNormaliser n(Find("TK6855", 6));
    const uint32_t stored[] = {100, 100, 101, 101, 105};
    const uint32_t played[] = {100, 101, 102, 101, 105};
    for (size_t i = 0; i < std::size(stored); ++i) {
        RawHeader h = Video(false, stored[i]);
        n.Normalise(h.b);
        EXPECT_EQ(ExpHeaderWord(h.b, 20), played[i]) << "record " << i;
    }
}

TEST(ExpHeaderNormaliser, KindFourAudioRetiming) {
    // Step 6 at 33 ms; behind the expected value re-times, ahead starts a new base.
    CExpHeaderNormaliser n(Find("QM7855", 6));
    const uint32_t stored[] = {1000, 1003, 1010, 1020, 1021, 1040};
    const uint32_t played[] = {1000, 1006, 1012, 1020, 1026, 1040};
    for (size_t i = 0; i < std::size(stored); ++i) {
        RawHeader h = Audio(false, stored[i]);
        n.Normalise(h.b);
        EXPECT_EQ(ExpHeaderWord(h.b, 20), played[i]) << "record " << i;
    }
    // After a PAL-type picture the step is 5.
    RawHeader pal = Video(false, 1, 704, 576);
    n.Normalise(pal.b);
    EXPECT_EQ(n.FramePeriodMs(), 40u);
    RawHeader a = Audio(false, 1000);
    n.Normalise(a.b);
    EXPECT_EQ(ExpHeaderWord(a.b, 20), 1045u);  // base 1040, count 1, step 5
}

TEST(ExpHeaderNormaliser, KindFiveConvertsAndMovesAudioPair) {
    CExpHeaderNormaliser n(Find("TK2555", 6));
    RawHeader a = RawHeader(true).B(8, EXP_RECORD_AUDIO).W(0, 1700000000).W(4, 250000).W(28, 320).W(12, 3);
    n.Normalise(a.b);
    EXPECT_EQ(ExpHeaderWord(a.b, 0), 1700000000u);
    EXPECT_EQ(ExpHeaderWord(a.b, 12), 3u);
    EXPECT_EQ(ExpHeaderLength(a.b), 320u);
    EXPECT_EQ(ExpRecordTime(EXP_TIME_SECONDS_MICROS, a.b), (ExpTimePair{250000, 1700000000}));

    RawHeader v = RawHeader(true).B(8, EXP_RECORD_VIDEO).W(0, 1700000001).W(4, 40000).W(36, 1280).W(40, 720);
    n.Normalise(v.b);
    EXPECT_EQ(ExpRecordTime(EXP_TIME_SECONDS_MICROS, v.b), (ExpTimePair{40000, 1700000001}));
    EXPECT_EQ(ExpHeaderWord(v.b, 36), 1280u);
}

TEST(ExpHeaderNormaliser, FramePeriodFollowsPictureSize) {
    CExpHeaderNormaliser n(Find("TK9855", 6));
    EXPECT_EQ(n.FramePeriodMs(), 33u);
    struct Step {
        uint32_t w, h, period;
        uint8_t standard;
    } steps[] = {{704, 576, 40, 1}, {3000, 2000, 40, 0xEE}, {1280, 720, 33, 0}, {3000, 2000, 33, 0xEE}};
    for (const auto& s : steps) {
        RawHeader h = Video(true, 5, s.w, s.h).B(9, 0xEE);
        n.Normalise(h.b);
        EXPECT_EQ(n.FramePeriodMs(), s.period) << s.w << "x" << s.h;
        EXPECT_EQ(ExpHeaderStandard(h.b), s.standard) << s.w << "x" << s.h;
        EXPECT_EQ(ExpHeaderWord(h.b, 36), s.w);  // converted from big-endian
    }
}

TEST(ExpHead, RecordOffsetsAndVersions) {
    struct Case {
        const char* model;
        uint32_t version;
        uint64_t recordsAt;
        uint32_t generation;
        bool checkWords;
    } cases[] = {
        {"TWNS255", 0, 16, 0, false}, {"TK9855", 0, 64, 1, false},  {"TK6855", 1, 64, 1, false},
        {"TK6855", 2, 64, 1, true},   {"TPS4555", 3, 928, 2, true}, {"QM7455", 4, 928, 3, true},
        {"TK2555", 5, 932, 3, true},
    };
    for (const auto& c : cases) {
        CExpTestWriter w(c.model, c.version);
        const auto bytes = w.Bytes();
        ExpFileInfo info;
        ASSERT_EQ(ParseExpHead(bytes.data(), bytes.size(), info), ExpHeadResult::Ok) << c.model;
        EXPECT_EQ(info.qwRecordsOffset, c.recordsAt) << c.model << " v" << c.version;
        EXPECT_EQ(info.dwGeneration, c.generation) << c.model << " v" << c.version;
        EXPECT_EQ(info.bHasCheckWords, c.checkWords) << c.model << " v" << c.version;
        EXPECT_STREQ(info.model->name, c.model);
        EXPECT_EQ(info.bHeadDigestOk, c.version >= 4) << c.model;
    }
}

TEST(ExpHead, InvalidHeads) {
    CExpTestWriter v4("TK7555", 4);
    const auto good = v4.Bytes();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        ExpHeadResult result;
    } cases[] = {
        {"empty", {}, ExpHeadResult::ShortHead},
        {"15 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 15), ExpHeadResult::ShortHead},
        {"head only", std::vector<uint8_t>(good.begin(), good.begin() + 16), ExpHeadResult::ShortInfo},
        {"short extension", std::vector<uint8_t>(good.begin(), good.begin() + 927), ExpHeadResult::ShortExtension},
        {"unknown model", CExpTestWriter("TK9999", 1).Bytes(), ExpHeadResult::UnknownModel},
        {"version 6", CExpTestWriter("TK6855", 6).Bytes(), ExpHeadResult::BadVersion},
        {"v5 without its word",
         [] {
             auto b = CExpTestWriter("TPM2555", 5).Bytes();
             b.resize(930);
             return b;
         }(),
         ExpHeadResult::ShortExtension},
    };
    for (const auto& c : cases) {
        ExpFileInfo info;
        EXPECT_EQ(ParseExpHead(c.bytes.data(), c.bytes.size(), info), c.result) << c.what;
    }
}

TEST(ExpHead, InfoTagsOfEarlyVersions) {
    // "VERS" removes the check words only from version-2 kind-2 files.
    struct Case {
        const char* model;
        uint32_t version;
        const char* tag;
        bool checkWords;
    } cases[] = {
        {"TK9855", 2, "VERS", false}, {"TK9855", 2, "BANK", true},  {"TK9855F", 2, "VERS", false},
        {"TK6855", 2, "VERS", true},  {"TK9855", 1, "BANK", false},
    };
    for (const auto& c : cases) {
        CExpTestWriter w(c.model, c.version);
        w.SetTag(c.tag);
        const auto bytes = w.Bytes();
        ExpFileInfo info;
        ASSERT_EQ(ParseExpHead(bytes.data(), bytes.size(), info), ExpHeadResult::Ok);
        EXPECT_EQ(info.bHasCheckWords, c.checkWords) << c.model << " v" << c.version << " " << c.tag;
        EXPECT_EQ(info.infoTag, c.tag);
    }

    CExpTestWriter bank("TK6855", 1);
    std::vector<uint8_t> texts(24, 0);
    std::memcpy(texts.data(), "FIRST BRANCH 0123", 16);  // exactly 16: no NUL inside
    std::memcpy(texts.data() + 16, "TELLER", 6);
    bank.SetTag("BANK", texts);
    auto bytes = bank.Bytes();
    ExpFileInfo info;
    ASSERT_EQ(ParseExpHead(bytes.data(), bytes.size(), info), ExpHeadResult::Ok);
    EXPECT_EQ(info.bankText1, "FIRST BRANCH 012");
    EXPECT_EQ(info.bankText2, "TELLER");
}

TEST(ExpHead, IpCameraNumberByteOrder) {
    struct Case {
        const char* model;
        uint32_t number;
        uint32_t seen;
    } cases[] = {
        {"TK2555", 2, 2},   // kind 5, big-endian: in the file's order
        {"TPS4555", 1, 1},  // kind 5, little-endian
        {"TK9855", 2, 2},   // kind 2: little-endian whatever the file's order
        {"TK6855", 3, 0},   // only 1 or 2 count
    };
    for (const auto& c : cases) {
        CExpTestWriter w(c.model, 0);
        w.SetIpCameraNumber(c.number);
        const auto bytes = w.Bytes();
        ExpFileInfo info;
        ASSERT_EQ(ParseExpHead(bytes.data(), bytes.size(), info), ExpHeadResult::Ok);
        EXPECT_EQ(info.dwIpCameraNumber, c.seen) << c.model;
    }
}

TEST(ExpHead, ExtensionFieldsDigestAndPassword) {
    CExpTestWriter w("QM7355", 5);
    w.SetTitle(0, "Entrance");
    w.SetTitle(23, std::string(40, 'x'));  // longer than its field
    std::array<uint8_t, 28> tz{};
    tz[0] = 0x1C;  // +540 minutes
    tz[1] = 0x02;
    w.SetTimeZone(1, tz);
    w.SetSecondText("LANE 4");
    w.SetFirstIpChannel(16);
    w.SetPassword("secret12");
    auto bytes = w.Bytes();

    ExpFileInfo info;
    ASSERT_EQ(ParseExpHead(bytes.data(), bytes.size(), info), ExpHeadResult::Ok);
    EXPECT_EQ(info.titles.size(), 24u);
    EXPECT_EQ(info.titles[0], "Entrance");
    EXPECT_EQ(info.titles[23], std::string(31, 'x'));
    EXPECT_EQ(info.dwTimeZoneFlag, 1u);
    EXPECT_EQ(info.timeZone.utcOffsetMinutes, 540);
    EXPECT_EQ(info.secondText, "LANE 4");
    EXPECT_EQ(info.dwFirstIpChannel, 16u);
    EXPECT_TRUE(info.PasswordProtected());
    EXPECT_TRUE(info.bHeadDigestOk);
    EXPECT_TRUE(ExpPasswordMatches(info, "secret12"));
    EXPECT_FALSE(ExpPasswordMatches(info, "secret1"));
    EXPECT_FALSE(ExpPasswordMatches(info, "Secret12"));

    // Any change to bytes 0-911 breaks the head digest.
    bytes[40] ^= 0x01;
    ASSERT_EQ(ParseExpHead(bytes.data(), bytes.size(), info), ExpHeadResult::Ok);
    EXPECT_FALSE(info.bHeadDigestOk);

    // An all-zero stored digest matches nothing, the empty password included.
    ExpFileInfo zero;
    EXPECT_FALSE(ExpPasswordMatches(zero, ""));
    EXPECT_FALSE(ExpPasswordMatches(zero, "abcd"));
}

TEST(ExpFormat, CheckElementRule) {
    ExpFileInfo words;
    words.bHasCheckWords = true;
    words.dwGeneration = 3;
    ExpFileInfo old;  // no check words, no trailers
    old.dwGeneration = 1;
    struct Case {
        const ExpFileInfo* info;
        uint8_t type, kind;
        ExpCheckElement element;
    } cases[] = {
        {&words, EXP_RECORD_VIDEO, 0, ExpCheckElement::Digest},
        {&old, EXP_RECORD_VIDEO, 0, ExpCheckElement::Digest},
        {&words, EXP_RECORD_VIDEO, 1, ExpCheckElement::CheckWord},
        {&words, EXP_RECORD_VIDEO, 2, ExpCheckElement::CheckWord},
        {&words, EXP_RECORD_VIDEO, 7, ExpCheckElement::CheckWord},  // above 2: another frame
        {&old, EXP_RECORD_VIDEO, 7, ExpCheckElement::None},
        {&words, EXP_RECORD_AUDIO, 0, ExpCheckElement::CheckWord},
        {&old, EXP_RECORD_AUDIO, 0, ExpCheckElement::None},
        {&words, 9, 0, ExpCheckElement::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpCheckElementOf(*c.info, c.type, c.kind), c.element)
            << int(c.type) << "/" << int(c.kind) << " gen " << c.info->dwGeneration;
}

TEST(ExpFormat, ReverseWordsPadsToFour) {
    std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6};
    ExpReverseWords(data);
    EXPECT_EQ(data, (std::vector<uint8_t>{4, 3, 2, 1, 0, 0, 6, 5}));
}

}  // namespace
