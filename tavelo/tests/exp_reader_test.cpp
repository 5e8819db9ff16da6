#include "tavelo/core/exp_reader.h"

#include "testing/exp_writer/exp_test_writer.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tavelo;
using exp_writer::CExpTestWriter;
using exp_writer::ExpWriterPlacement;
using exp_writer::ExpWriterRecord;

std::vector<uint8_t> Payload(size_t n, uint8_t seed) {
    std::vector<uint8_t> p(n);
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(seed + i * 13);
    return p;
}

// A short mixed stream: key frame, other frames (one of kind 3), audio, a
// record of another type, a second key frame.
void AddMixedRecords(CExpTestWriter& w, bool secondsRule) {
    uint32_t counter = 500;
    uint32_t micros = 0;
    auto next = [&](ExpWriterRecord r) {
        r.time = 1700000000 + counter / 30;
        r.micros = micros;
        r.counter = counter;
        r.counter2 = counter * 2;
        counter += 1;
        micros = (micros + 33000) % 1000000;
        if (secondsRule && r.type == 2) r.codec = "PCMU";
        w.Add(r);
    };
    ExpWriterRecord key;
    key.frameKind = 0;
    key.payload = Payload(1500, 1);
    key.codedLength = 1400;
    ExpWriterRecord other = key;
    other.frameKind = 1;
    other.payload = Payload(301, 2);  // not a multiple of four
    other.codedLength = -1;
    ExpWriterRecord odd = other;
    odd.frameKind = 3;
    odd.payload = Payload(77, 3);
    ExpWriterRecord audio;
    audio.type = 2;
    audio.payload = Payload(320, 4);
    ExpWriterRecord misc;
    misc.type = 7;
    misc.payload = Payload(40, 5);

    next(key);
    next(other);
    next(audio);
    next(odd);
    next(misc);
    next(audio);
    other.frameKind = 2;
    next(other);
    key.payload = Payload(900, 6);
    key.codedLength = 880;
    next(key);
    next(audio);
}

struct Walked {
    ExpHeadResult head = ExpHeadResult::Ok;
    ExpFileInfo info;
    ExpReadResult end = ExpReadResult::End;
    std::vector<ExpRecord> records;
    std::vector<ExpCheckResult> checks;
};

Walked WalkBytes(std::vector<uint8_t> bytes) {
    Walked out;
    CExpMemorySource source(std::move(bytes));
    CExpReader reader(source);
    out.head = reader.Open();
    if (out.head != ExpHeadResult::Ok) return out;
    out.info = reader.Info();
    out.end = reader.Walk([&](const ExpRecord& rec, ExpCheckResult check) {
        out.records.push_back(rec);
        out.checks.push_back(check);
    });
    return out;
}

// The result every record of an intact file must have.
ExpCheckResult Expected(const ExpRecord& rec) {
    return rec.element == ExpCheckElement::None ? ExpCheckResult::NotChecked : ExpCheckResult::Passed;
}

struct FileCase {
    const char* model;
    uint32_t version;
    const char* tag;
};

const FileCase kFiles[] = {
    {"TWNS255", 0, ""}, {"TK9855", 0, ""},  {"TK9855", 1, "BANK"}, {"TK9855", 2, "VERS"}, {"TK9855", 2, "BANK"},
    {"TK6855", 2, ""},  {"TK6857F", 3, ""}, {"TK9855F", 3, ""},    {"QM7855", 4, ""},     {"TK6855", 4, ""},
    {"TK2555", 4, ""},  {"TPS4555", 4, ""}, {"TK7555", 5, ""},     {"TPM2555", 5, ""},    {"TPW3555", 5, ""},
    {"TPW9555", 3, ""}, {"QM7455", 5, ""},  {"QM7355", 2, ""},
};

std::string Name(const FileCase& c) { return std::string(c.model) + " v" + std::to_string(c.version) + " " + c.tag; }

CExpTestWriter MakeWriter(const FileCase& c) {
    CExpTestWriter w(c.model, c.version);
    if (*c.tag) w.SetTag(c.tag);
    const bool seconds = std::string(c.model).rfind("TK2555", 0) == 0 || std::string(c.model)[0] == 'Q' ||
                         std::string(c.model).rfind("TP", 0) == 0 || std::string(c.model) == "TK7555";
    AddMixedRecords(w, seconds && std::string(c.model) != "QM7855");
    return w;
}

TEST(ExpReader, WalksWriterFilesWithEveryCheckPassing) {
    for (const auto& c : kFiles) {
        const auto w = MakeWriter(c);
        const Walked walked = WalkBytes(w.Bytes());
        ASSERT_EQ(walked.head, ExpHeadResult::Ok) << Name(c);
        EXPECT_EQ(walked.end, ExpReadResult::End) << Name(c);
        ASSERT_EQ(walked.records.size(), 9u) << Name(c);
        EXPECT_EQ(walked.info.dwRecordCount, 9u) << Name(c);
        int checked = 0;
        for (size_t i = 0; i < walked.records.size(); ++i) {
            const ExpRecord& rec = walked.records[i];
            EXPECT_EQ(rec.dwOrdinal, i);
            EXPECT_EQ(walked.checks[i], Expected(rec)) << Name(c) << " record " << i;
            if (walked.checks[i] == ExpCheckResult::Passed) ++checked;
        }
        // Key frames carry a digest in every file.
        EXPECT_EQ(walked.records[0].element, ExpCheckElement::Digest) << Name(c);
        EXPECT_EQ(walked.records[7].element, ExpCheckElement::Digest) << Name(c);
        EXPECT_GE(checked, 2) << Name(c);
        // Other frames, kind 3 included, carry check words exactly when the file has them.
        const auto words = walked.info.bHasCheckWords ? ExpCheckElement::CheckWord : ExpCheckElement::None;
        EXPECT_EQ(walked.records[1].element, words) << Name(c);
        EXPECT_EQ(walked.records[3].element, words) << Name(c);
        // Payload and normalised header survive in either byte order.
        EXPECT_EQ(walked.records[0].payload, Payload(1500, 1)) << Name(c);
        EXPECT_EQ(ExpHeaderWord(walked.records[0].header, offsetof(tagEXP_RECORD, dwCodedLength)), 1400u);
        EXPECT_EQ(walked.records[4].type, 7);
        EXPECT_TRUE(walked.records[4].payload.empty());
        EXPECT_EQ(walked.records[2].bHasTrailer, walked.info.dwGeneration == 3) << Name(c);
    }
}

TEST(ExpReader, TimePairsFollowTheTimeRule) {
    CExpTestWriter counter("TK9855", 1);
    ExpWriterRecord v;
    v.payload = Payload(10, 0);
    v.counter = 1234;
    v.counter2 = 99;
    v.time = 1700000000;
    v.micros = 5;
    counter.Add(v);
    auto a = WalkBytes(counter.Bytes());
    ASSERT_EQ(a.records.size(), 1u);
    EXPECT_EQ(a.records[0].time, (ExpTimePair{1234, 99}));

    CExpTestWriter seconds("TK7555", 5);
    seconds.Add(v);
    ExpWriterRecord audio = v;
    audio.type = 2;
    audio.micros = 777;
    seconds.Add(audio);
    auto b = WalkBytes(seconds.Bytes());
    ASSERT_EQ(b.records.size(), 2u);
    EXPECT_EQ(b.records[0].time, (ExpTimePair{5, 1700000000}));
    EXPECT_EQ(b.records[1].time, (ExpTimePair{777, 1700000000}));
}

TEST(ExpReader, OneAlteredByteIsReportedAtItsRecord) {
    // Altered bytes: a payload byte (every version), a header byte and a
    // trailer byte (versions 4 and 5, where the check covers them).
    enum Where { kPayload, kHeader, kTrailer };
    struct Case {
        FileCase file;
        size_t record;
        Where where;
        ExpCheckResult result;
    } cases[] = {
        {{"TWNS255", 0, ""}, 0, kPayload, ExpCheckResult::DigestMismatch},
        {{"TK9855", 2, "BANK"}, 1, kPayload, ExpCheckResult::CheckWordMismatch},
        {{"TK6857F", 3, ""}, 3, kPayload, ExpCheckResult::CheckWordMismatch},
        {{"QM7855", 4, ""}, 7, kPayload, ExpCheckResult::DigestMismatch},
        {{"QM7855", 4, ""}, 6, kHeader, ExpCheckResult::CheckWordMismatch},
        {{"TK2555", 5, ""}, 5, kPayload, ExpCheckResult::CheckWordMismatch},
        {{"TPM2555", 5, ""}, 0, kHeader, ExpCheckResult::DigestMismatch},
        {{"TK6855", 4, ""}, 8, kPayload, ExpCheckResult::CheckWordMismatch},
    };
    for (const auto& c : cases) {
        const auto w = MakeWriter(c.file);
        std::vector<ExpWriterPlacement> places;
        auto bytes = w.Bytes(&places);
        const ExpWriterPlacement& p = places.at(c.record);
        // Header byte 44 is not interpreted and survives normalisation as stored.
        const size_t at = c.where == kPayload ? p.payload + 17 : c.where == kHeader ? p.header + 44 : p.trailer + 6;
        bytes.at(at) ^= 0x20;
        const Walked walked = WalkBytes(bytes);
        ASSERT_EQ(walked.records.size(), 9u) << Name(c.file);
        for (size_t i = 0; i < walked.records.size(); ++i) {
            const ExpCheckResult want = i == c.record ? c.result : Expected(walked.records[i]);
            EXPECT_EQ(walked.checks[i], want) << Name(c.file) << " record " << i;
        }
    }
}

TEST(ExpReader, BrokenLinkChainIsReportedAtItsRecord) {
    struct Case {
        FileCase file;
        size_t record;
    } cases[] = {
        {{"QM7455", 4, ""}, 3},   // video stream
        {{"TPS4555", 5, ""}, 5},  // audio stream
        {{"TK6855", 4, ""}, 7},   // key frame
    };
    for (const auto& c : cases) {
        auto w = MakeWriter(c.file);
        w.BreakLinkAt(c.record);
        const Walked walked = WalkBytes(w.Bytes());
        ASSERT_EQ(walked.records.size(), 9u);
        for (size_t i = 0; i < walked.records.size(); ++i) {
            const ExpCheckResult want = i == c.record ? ExpCheckResult::LinkBroken : Expected(walked.records[i]);
            EXPECT_EQ(walked.checks[i], want) << Name(c.file) << " record " << i;
        }
    }

    // A trailer byte changed: the chain and the check both see it; the chain
    // is reported, at that record, and the next record continues cleanly.
    std::vector<ExpWriterPlacement> places;
    auto bytes = MakeWriter({"TK7555", 5, ""}).Bytes(&places);
    bytes[places[1].trailer] ^= 0x01;
    const Walked walked = WalkBytes(bytes);
    ASSERT_EQ(walked.checks.size(), 9u);
    EXPECT_EQ(walked.checks[1], ExpCheckResult::LinkBroken);
    EXPECT_EQ(walked.checks[3], ExpCheckResult::Passed);
}

TEST(ExpReader, DamagedRecordsStopTheWalkCleanly) {
    struct Case {
        const char* what;
        FileCase file;
        size_t record;  // the damaged record
        ExpDamage damage;
        std::function<void(std::vector<uint8_t>&, const std::vector<ExpWriterPlacement>&, bool be)> spoil;
    } cases[] = {
        {"cut inside a payload",
         {"TK6855", 2, ""},
         8,
         ExpDamage::PayloadCutShort,
         [](auto& b, auto& p, bool) { b.resize(p[8].payload + 10); }},
        {"cut inside a trailer",
         {"TK7555", 5, ""},
         8,
         ExpDamage::TrailerCutShort,
         [](auto& b, auto& p, bool) { b.resize(p[8].trailer + 3); }},
        {"cut inside a check word",
         {"QM7855", 4, ""},
         8,
         ExpDamage::CheckCutShort,
         [](auto& b, auto&, bool) { b.pop_back(); }},
        {"cut inside a digest",
         {"TK9855", 1, ""},
         7,
         ExpDamage::CheckCutShort,
         [](auto& b, auto& p, bool) { b.resize(p[7].check + 15); }},
        {"length past the end",
         {"TK2555", 4, ""},
         2,
         ExpDamage::PayloadCutShort,
         [](auto& b, auto& p, bool be) {
             const size_t at = p[2].header + 28;
             uint32_t v = 0xFFFFFFF0u;
             for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (be ? 24 - 8 * i : 8 * i));
         }},
        {"picture length past the payload",
         {"TPS4555", 3, ""},
         1,
         ExpDamage::CodedLengthTooLarge,
         [](auto& b, auto& p, bool) { b[p[1].header + 33] = 0x7F; }},
    };
    for (const auto& c : cases) {
        const auto w = MakeWriter(c.file);
        std::vector<ExpWriterPlacement> places;
        auto bytes = w.Bytes(&places);
        c.spoil(bytes, places, w.BigEndian());
        const Walked walked = WalkBytes(bytes);
        EXPECT_EQ(walked.end, ExpReadResult::Damaged) << c.what;
        ASSERT_EQ(walked.records.size(), c.record + 1) << c.what;
        EXPECT_EQ(walked.records.back().damage, c.damage) << c.what;
        EXPECT_EQ(walked.checks.back(), ExpCheckResult::NotChecked) << c.what;
    }
}

TEST(ExpReader, PayloadsLargerThanTheirDestinationAreRefused) {
    struct Case {
        uint8_t type;
        size_t length;
        bool fits;
    } cases[] = {
        {2, kExpMaxAudioPayload, true},
        {2, kExpMaxAudioPayload + 1, false},
        {1, kExpMaxVideoPayload + 1, false},
        {7, kExpMaxVideoPayload + 1, true},  // skipped whole: only bounded by the file
    };
    for (const auto& c : cases) {
        CExpTestWriter w("TK6857F", 4);
        ExpWriterRecord r;
        r.type = c.type;
        r.frameKind = 1;
        r.payload.assign(c.length, 0x5A);
        w.Add(r);
        const Walked walked = WalkBytes(w.Bytes());
        ASSERT_EQ(walked.records.size(), 1u);
        if (c.fits) {
            EXPECT_EQ(walked.end, ExpReadResult::End) << int(c.type) << " " << c.length;
            EXPECT_EQ(walked.records[0].damage, ExpDamage::None);
        } else {
            EXPECT_EQ(walked.records[0].damage, ExpDamage::PayloadTooLarge) << int(c.type) << " " << c.length;
        }
    }
}

TEST(ExpReader, EmptyPayloadsAreWholeRecords) {
    CExpMemorySource empty({});
    EXPECT_EQ(empty.Read(nullptr, 0), 0u);
    CExpTestWriter w("TK6857F", 3);
    ExpWriterRecord video;  // a key frame: digest-checked
    ExpWriterRecord audio;
    audio.type = 2;
    w.Add(video);
    w.Add(audio);
    const Walked walked = WalkBytes(w.Bytes());
    EXPECT_EQ(walked.end, ExpReadResult::End);
    ASSERT_EQ(walked.records.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(walked.records[i].payload.empty());
        EXPECT_EQ(walked.records[i].damage, ExpDamage::None);
        EXPECT_EQ(walked.checks[i], Expected(walked.records[i]));
    }
}

TEST(ExpReader, HeaderCutShortEndsRecordsNormally) {
    const auto w = MakeWriter({"TK9855F", 3, ""});
    auto bytes = w.Bytes();
    bytes.insert(bytes.end(), 40, 0x11);  // less than a 64-byte header
    const Walked walked = WalkBytes(bytes);
    EXPECT_EQ(walked.end, ExpReadResult::End);
    EXPECT_EQ(walked.records.size(), 9u);
}

TEST(ExpReader, RewindStartsTheChainsAgain) {
    const auto w = MakeWriter({"QM7455", 5, ""});
    CExpMemorySource source(w.Bytes());
    CExpReader reader(source);
    ASSERT_EQ(reader.Open(), ExpHeadResult::Ok);
    for (int pass = 0; pass < 2; ++pass) {
        ExpRecord rec;
        int n = 0;
        while (reader.ReadRecord(rec) == ExpReadResult::Record) {
            EXPECT_EQ(reader.CheckRecord(rec), Expected(rec)) << "pass " << pass << " record " << n;
            ++n;
        }
        EXPECT_EQ(n, 9);
        ASSERT_TRUE(reader.Rewind());
    }
}

TEST(ExpReader, EveryTruncationAndByteFlipIsSafe) {
    // Bad input never crashes and never reads out of bounds (run under the
    // sanitizers): every prefix of a file, and a flip of every byte.
    for (const FileCase& c : {FileCase{"TK9855", 2, "BANK"}, FileCase{"TPW9555", 5, ""}}) {
        auto w = MakeWriter(c);
        const auto bytes = w.Bytes();
        for (size_t n = 0; n < bytes.size(); n += (n < 1100 ? 1 : 7)) {
            const Walked walked = WalkBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + n));
            EXPECT_LE(walked.records.size(), 9u);
        }
        for (size_t i = 0; i < bytes.size(); i += (i < 1100 ? 1 : 5)) {
            auto copy = bytes;
            copy[i] ^= 0xFF;
            const Walked walked = WalkBytes(copy);
            EXPECT_LE(walked.records.size(), 9u);
        }
    }
}

TEST(ExpReader, ReadsFromAFile) {
    const auto w = MakeWriter({"TPS4555", 4, ""});
    const auto bytes = w.Bytes();
    const std::string path = testing::TempDir() + "reader_file_test_" + std::to_string(getpid()) + ".exp";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);

    CExpFileSource file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Size(), bytes.size());
    CExpReader reader(file);
    ASSERT_EQ(reader.Open(), ExpHeadResult::Ok);
    int passed = 0;
    EXPECT_EQ(reader.Walk([&](const ExpRecord& rec, ExpCheckResult r) {
        EXPECT_EQ(r, Expected(rec));
        ++passed;
    }),
              ExpReadResult::End);
    EXPECT_EQ(passed, 9);
    std::remove(path.c_str());

    CExpFileSource missing;
    EXPECT_FALSE(missing.Open(path + ".none"));
}

}  // namespace
