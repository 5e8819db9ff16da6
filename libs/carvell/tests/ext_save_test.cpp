/*
 * Feeds synthetic recordings to a CEXTSave and checks what lands on disk. Most tests build a
 * recording with Sample or by hand, turn it into chunks with CutExport, push those through Feed
 * with a Job that gives name, destination, format and start time, then read the stored file back
 * by the name GetFileName reports. Results are compared byte for byte, by size or name, or by
 * walking the file with the viewer's reader. The fixture opens the writer before each test; the
 * settings file and the recorder-time option live outside the writer, so SetUp sets them afresh
 * every time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "export_stream.h"
#include "imports/yarrik/common_api.h"
#include "libs/carvell/export_names.h"
#include "platform/win/byte_order.h"
#include "platform/win/install_settings.h"
#include "tavelo/core/exp_reader.h"
#include "testing/support/file_bytes.h"
#include "testing/support/scoped_env.h"
#include "testing/support/temp_folder.h"

namespace carvell {
namespace {

using namespace carvell_test;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kStart = 1706702400;  // 2024-01-31 12:00 UTC

// A folder for the exports, UTC as local time, the recorder-time option on,
// and an installation file that names one pseudo disc drive.
class ExportWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tz member is built before SetUp runs, so this makes the C library take up UTC. The
        // day folder 20240131 and the 1200 in the expected names depend on it.
        tzset();
        const std::string ini = dir / "install.ini";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the next call hands its path over.
        std::ofstream(ini) << "[Folders]\nTempExport=" << (dir / "temp")
                           << "\n[Disc]\nDrives=stdio:" << (dir / "disc.iso") << "\n";
        win::SetInstallSettingsFile(ini);
        // A static setting that outlives the fixture. One test below switches it to 0, so it has
        // to be put back to 1 here for whichever test runs next.
        CCommonAPI::SetCheckServerTime(1);
        fs::create_directories(dir / "out");
        ASSERT_EQ(save.OpenFS(), EXPORT_RESULT_OK);
    }
    void TearDown() override {
        save.CloseFS();
        win::SetInstallSettingsFile("");
    }

    std::string Out() const { return dir / "out"; }
    std::string Day() const { return dir / "out/20240131"; }

    // Members are destroyed in reverse order: the writer goes first, then the folder with its
    // files, then the time zone. Keep this order when adding members.
    testutil::ScopedTz tz{"UTC"};
    testutil::TempFolder dir{"carvell-export"};
    CEXTSave save;
};

// Everything derives from n, so a recording can be rebuilt byte for byte. Thirty records share a
// second: n = 31 gives time + 1, micros 31000 and counter 131. Payload byte i is i * 7 + n modulo
// 256, so neighbouring records differ even at equal sizes.
exp_writer::ExpWriterRecord Record(uint8_t type, uint8_t kind, uint32_t n, size_t size) {
    exp_writer::ExpWriterRecord r;
    r.type = type;
    r.frameKind = kind;
    r.time = 1706702400 + n / 30;
    r.micros = n * 1000 % 1000000;
    r.counter = 100 + n;
    r.payload.resize(size);
    for (size_t i = 0; i < size; ++i) r.payload[i] = uint8_t(i * 7 + n);
    return r;
}

// Records repeat in fours: type 1 with kind 0, two of type 1 with kind 1, then one of type 2 with
// 160 bytes. The type 1 sizes grow with n, from 300 at n = 0 to 670 at n = 10, so no two of them
// are alike.
exp_writer::CExpTestWriter Sample(const std::string& model, uint32_t version, uint32_t records = 12) {
    exp_writer::CExpTestWriter w(model, version);
    w.SetKeyFrameExtra(16);
    // The flag is already 1, the value the writer stores when the recorder-time option is on. That
    // is what lets the stored file equal its source for versions 3 and up.
    if (version >= 3) w.SetTimeZone(1, {});
    for (uint32_t n = 0; n < records; ++n)
        w.Add(n % 4 == 3 ? Record(2, 0, n, 160) : Record(1, n % 4 == 0 ? 0 : 1, n, 300 + 37 * n));
    return w;
}

// Needs the working directory to hold the tavelo-expdump program. The quotes keep spaces and
// parentheses, as in "_1200 (2).exp", from being read by the shell. Zero means the tool ran and
// reported success.
int ExpDump(const std::string& file) {
    return std::system(("./tavelo-expdump '" + file + "' > /dev/null 2>&1").c_str());
}

// Walks a file with the viewer's reader: the head digest and every record's
// check must pass.
void ExpectCleanInViewer(const std::string& file) {
    tavelo::CExpFileSource source;
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller carries
    // on after the failure is recorded.
    ASSERT_TRUE(source.Open(file));
    tavelo::CExpReader reader(source);
    ASSERT_EQ(reader.Open(), tavelo::ExpHeadResult::Ok);
    if (reader.Info().bHasHeadDigest) {
        EXPECT_TRUE(reader.Info().bHeadDigestOk);
    }
    size_t records = 0;
    const auto end = reader.Walk([&](const tavelo::ExpRecord& rec, tavelo::ExpCheckResult r) {
        ++records;
        EXPECT_TRUE(r == tavelo::ExpCheckResult::Passed || r == tavelo::ExpCheckResult::NotChecked)
            << "record " << rec.dwOrdinal << ": " << tavelo::ExpCheckResultText(r);
    });
    // Passing checks alone would not show a file cut off between records, so the walk must also
    // reach a proper end and meet as many records as the head claims.
    EXPECT_EQ(end, tavelo::ExpReadResult::End);
    EXPECT_EQ(records, reader.Info().dwRecordCount);
    EXPECT_EQ(ExpDump(file), 0) << file;
}

struct ModelCase {
    const char* model;
    uint32_t version;
};

class ExportModels : public ExportWriterTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ExportModels, StoredFileEqualsItsSourceAndWalksClean) {
    const ModelCase& c = GetParam();
    exp_writer::CExpTestWriter w = Sample(c.model, c.version);
    const Bytes source = w.Bytes();
    ASSERT_EQ(Feed(save, Job("Lobby", Out(), EXPORT_FORMAT_EXP, kStart), CutExport(w)), EXPORT_RESULT_FINISHED);
    const std::string file = Day() + "/Lobby_CH01_D_20240131_1200.exp";
    EXPECT_EQ(win::Utf16ToUtf8(save.GetFileName()), file);
    EXPECT_EQ(testutil::ReadBytes<Bytes>(file), source);
    ExpectCleanInViewer(file);
}

INSTANTIATE_TEST_SUITE_P(Models, ExportModels,
                         ::testing::Values(ModelCase{"TWNS255", 0}, ModelCase{"TK9855", 1}, ModelCase{"TK9855F", 2},
                                           ModelCase{"TK6855", 0}, ModelCase{"QM7855", 2}, ModelCase{"TK2555", 3},
                                           ModelCase{"TK7555", 4}, ModelCase{"TPS4555", 5}, ModelCase{"QM7355", 5},
                                           ModelCase{"TK6857F", 4}),
                         [](const auto& info) {
                             // Gives names such as TK9855F_v2. GoogleTest accepts only letters,
                             // digits and underscores here and needs each name to be unique, so a
                             // model and version pair may be listed once.
                             return std::string(info.param.model) + "_v" + std::to_string(info.param.version);
                         });

TEST_F(ExportWriterTest, CloseFixesTheCountInTheHeadsByteOrderAndRemakesTheDigest) {
    struct Case {
        const char* model;
        uint32_t version;
        // The first four stored bytes after closing. 258 records are 0x0102, so the head reads 0,
        // 0, 1, 2 in big-endian and 2, 1, 0, 0 in little-endian order; a count under 256 would
        // exercise just one byte.
        Bytes count;
    };
    for (const Case& c : {Case{"TK9855", 1, {0, 0, 1, 2}}, Case{"TK6855", 1, {2, 1, 0, 0}},
                          Case{"TK2555", 4, {0, 0, 1, 2}}, Case{"TPM2555", 5, {2, 1, 0, 0}}}) {
        SCOPED_TRACE(c.model);
        exp_writer::CExpTestWriter w(c.model, c.version);
        w.SetKeyFrameExtra(16);
        w.SetRecordCount(0);  // the recorder's head does not know the count yet
        if (c.version >= 3) w.SetTimeZone(0, {});
        for (uint32_t n = 0; n < 258; ++n) w.Add(Record(1, n % 10 ? 1 : 0, n, 20));
        ASSERT_EQ(Feed(save, Job(c.model, Out(), EXPORT_FORMAT_EXP, kStart), CutExport(w)), EXPORT_RESULT_FINISHED);
        const std::string file = win::Utf16ToUtf8(save.GetFileName());
        const Bytes stored = testutil::ReadBytes<Bytes>(file);
        EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 4), c.count);
        if (c.version >= 3) {
            // The recorder-time option goes into the time-zone flag, in the
            // head's byte order, and the viewer reads it back from there.
            EXPECT_EQ(win::Load32(stored.data() + zr_exp::kExpTimeZoneFlagOffset, c.count[0] == 0), 1u);
            tavelo::CExpFileSource source;
            ASSERT_TRUE(source.Open(file));
            tavelo::CExpReader reader(source);
            ASSERT_EQ(reader.Open(), tavelo::ExpHeadResult::Ok);
            EXPECT_EQ(reader.Info().dwTimeZoneFlag, 1u);
        }
        ExpectCleanInViewer(file);
    }
}

TEST_F(ExportWriterTest, VersionTwoLeavesTheTimeZoneFlagAndFilesWithoutInfoKeepTheirRecords) {
    for (const char* model : {"TK9855", "TWNS255"}) {
        SCOPED_TRACE(model);
        exp_writer::CExpTestWriter w = Sample(model, 2, 8);
        const Bytes source = w.Bytes();
        ASSERT_GT(source.size(), 900u);
        ASSERT_EQ(Feed(save, Job(model, Out(), EXPORT_FORMAT_EXP, kStart), CutExport(w)), EXPORT_RESULT_FINISHED);
        // The recorder-time option is on here too, so a flag written into a version 2 file would
        // show up as a difference from the source.
        EXPECT_EQ(testutil::ReadBytes<Bytes>(win::Utf16ToUtf8(save.GetFileName())), source);
    }
}

TEST_F(ExportWriterTest, NamesFollowChannelIpCameraDstAndFormat) {
    struct Case {
        uint32_t channel, mask, dst, format;
        const char* name;
    };
    // The order matters, since all cases write to one folder: the third gets " (2)" because the
    // first took its name, and the seventh because of the sixth. A dst of 0 adds _dston, and the
    // AVI formats add _temp. The IP form needs the channel's own bit in the mask, and a mask with
    // all bits set falls back to CH.
    const Case cases[] = {
        {1, 0x7, 2, EXPORT_FORMAT_EXP, "Gate_IP01_D_20240131_1200.exp"},
        {3, 0x7, 1, EXPORT_FORMAT_EXP, "Gate_IP03_D_20240131_1200.exp"},
        {9, 0xFF00, 2, EXPORT_FORMAT_EXP, "Gate_IP01_D_20240131_1200 (2).exp"},
        {1, 0xFF00, 0, EXPORT_FORMAT_EXP, "Gate_CH01_D_20240131_1200_dston.exp"},
        {2, 0, 0, EXPORT_FORMAT_AVI, "Gate_CH02_D_20240131_1200_dston_temp.exp"},
        {2, 0, 2, EXPORT_FORMAT_AVI_ZR, "Gate_CH02_D_20240131_1200_temp.exp"},
        {2, 0, 2, EXPORT_FORMAT_AVI_ZR, "Gate_CH02_D_20240131_1200_temp (2).exp"},
        {30, 0xFFFFFFFF, 2, EXPORT_FORMAT_EXP, "Gate_CH30_D_20240131_1200.exp"},
    };
    const auto chunks = CutExport(Sample("TK6855", 1, 2), false);
    for (const Case& c : cases) {
        ASSERT_EQ(Feed(save, Job("Gate", Out(), c.format, kStart, c.dst), chunks, c.channel, c.mask), EXPORT_RESULT_OK);
        EXPECT_EQ(fs::path(win::Utf16ToUtf8(save.GetFileName())).filename(), c.name);
    }
    // With the option off the letter before the date turns from D to C. Each character a file name
    // cannot hold becomes an underscore, so the final "?" and the separator give the double one.
    CCommonAPI::SetCheckServerTime(0);
    ASSERT_EQ(Feed(save, Job("a:b*c?", Out(), EXPORT_FORMAT_EXP, kStart), chunks), EXPORT_RESULT_OK);
    EXPECT_EQ(fs::path(win::Utf16ToUtf8(save.GetFileName())).filename(), "a_b_c__CH01_C_20240131_1200.exp");
    // Numbers count from the first channel in the mask: 0xFF00 starts at bit 8, which is channel
    // 9, so channel 16 is camera 8. Zero means the channel is not an IP camera.
    EXPECT_EQ(IpCameraNumber(1, 0xFF00), 0u);
    EXPECT_EQ(IpCameraNumber(16, 0xFF00), 8u);
}

TEST_F(ExportWriterTest, DiscDestinationWritesUnderTheTemporaryDayFolder) {
    // Must match the Drives entry SetUp wrote, as this is how the destination is known to be a
    // disc and not a folder.
    const std::string drive = "stdio:" + (dir / "disc.iso");
    ASSERT_EQ(Feed(save, Job("Yard", drive, EXPORT_FORMAT_EXP, kStart), CutExport(Sample("TK2555", 4))),
              EXPORT_RESULT_FINISHED);
    const std::string day = dir / "temp/20240131";
    EXPECT_EQ(win::Utf16ToUtf8(save.GetTempPathW()), day);
    EXPECT_TRUE(fs::exists(day + "/Yard_CH01_D_20240131_1200.exp"));
    // The export sits one level down in the day folder, so the size has to include subfolders.
    EXPECT_GT(save.GetFolderSize(win::Utf8ToUtf16(dir / "temp/")), 900);
}

TEST_F(ExportWriterTest, AllNumberedNamesTakenRefusesTheStartAndOverwritesNothing) {
    fs::create_directories(Day());
    const std::string base = Day() + "/Gate_CH01_D_20240131_1200";
    testutil::WriteBytes(base + ".exp", "keep");
    for (int n = 2; n <= 99; ++n) testutil::WriteBytes(base + " (" + std::to_string(n) + ").exp", "keep");
    const auto chunks = CutExport(Sample("TK6855", 1, 2));
    // The start chunk alone is enough, because the name is chosen and the file created when it
    // arrives.
    EXPECT_EQ(Feed(save, Job("Gate", Out(), EXPORT_FORMAT_EXP, kStart), {chunks.front()}), EXPORT_RESULT_CREATE_FAILED);
    EXPECT_EQ(testutil::ReadBytes<std::string>(base + " (99).exp"), "keep");
}

TEST_F(ExportWriterTest, StagingFlushesBeforeTheChunkThatFillsItAndWritesLargePayloadsStraight) {
    const auto job = Job("Big", Out(), EXPORT_FORMAT_EXP, kStart);
    Bytes head(64, 0);
    std::memcpy(head.data() + 8, "TK6855", 6);
    // Leaves room for exactly 1000 bytes once the 64-byte head and this block are staged, so b
    // brings the total to kStagingSize and not a byte more.
    const uint32_t first = kStagingSize - 64 - 1000;
    Bytes a(first, 0xA1), b(1000, 0xB2), big(kStagingSize + 5000, 0xC3);
    ASSERT_EQ(Feed(save, job, {{EXPORT_CHUNK_FILE_START, head}, {EXPORT_CHUNK_DATA, a}}), EXPORT_RESULT_OK);
    const std::string file = win::Utf16ToUtf8(save.GetFileName());
    EXPECT_EQ(fs::file_size(file), 0u);
    // Head, a and b reach exactly the buffer size: head and a go first.
    ASSERT_EQ(Feed(save, job, {{EXPORT_CHUNK_DATA, b}}), EXPORT_RESULT_OK);
    EXPECT_EQ(fs::file_size(file), uint64_t(64 + first));
    // The payload is larger than the whole buffer, so b, still staged, has to reach the file
    // before it or the order would break.
    ASSERT_EQ(Feed(save, job, {{EXPORT_CHUNK_DATA, big}, {EXPORT_CHUNK_FILE_CLOSE, {}}}), EXPORT_RESULT_OK);
    Bytes expected = head;
    // Closing stores the number of data chunks, three, over the zero count at the start of the
    // head, little-endian for this model.
    win::StoreLE32(expected.data(), 3);
    for (const Bytes* p : {&a, &b, &big}) expected.insert(expected.end(), p->begin(), p->end());
    EXPECT_EQ(testutil::ReadBytes<Bytes>(file), expected);
}

TEST_F(ExportWriterTest, BadChunksGetTheirResultAndNeverCrash) {
    const auto job = Job("Odd", Out(), EXPORT_FORMAT_EXP, kStart);
    CEXTSave closed;
    // OpenFS was not called on this writer, so even a valid start chunk is turned down.
    EXPECT_EQ(Feed(closed, job, {{EXPORT_CHUNK_FILE_START, Bytes(64, 0)}}), EXPORT_RESULT_NO_DATA);
    EXPECT_EQ(Feed(save, job, {{EXPORT_CHUNK_DATA, Bytes(10, 1)}}), EXPORT_RESULT_WRITE_FAILED);  // no file yet
    EXPECT_EQ(Feed(save, job, {{0x55, Bytes(10, 1)}}), EXPORT_RESULT_OK);
    auto bad = job;
    bad.dwFormat = 7;
    EXPECT_EQ(Feed(save, bad, {{EXPORT_CHUNK_FILE_START, Bytes(64, 0)}}), EXPORT_RESULT_CREATE_FAILED);
    // A null payload that claims a length stores nothing.
    ASSERT_EQ(Feed(save, job, {{EXPORT_CHUNK_FILE_START, Bytes(64, 0)}}), EXPORT_RESULT_OK);
    // Built by hand and passed straight to SaveData, so that the pointer and the claimed length
    // can disagree.
    _tagExportChunk chunk = MakeExportChunk(job, tagEXPORTITEM{1, 0, EXPORT_CHUNK_DATA, nullptr, 5000, 0});
    EXPECT_EQ(save.SaveData(chunk, nullptr, 0), EXPORT_RESULT_OK);
    EXPECT_EQ(save.EnforceCloseFile(1), EXPORT_RESULT_FINISHED);
    EXPECT_EQ(fs::file_size(win::Utf16ToUtf8(save.GetFileName())), 64u);
    // A short head gets no fix-ups past its end.
    ASSERT_EQ(Feed(save, job, {{EXPORT_CHUNK_FILE_START, Bytes(6, 9)}, {EXPORT_CHUNK_FILE_CLOSE, {}}}),
              EXPORT_RESULT_OK);
    // The four count bytes would fit into these six, yet they stay 9 as well: a head this short is
    // left wholly as it came.
    EXPECT_EQ(testutil::ReadBytes<Bytes>(win::Utf16ToUtf8(save.GetFileName())), Bytes(6, 9));
}

TEST_F(ExportWriterTest, HeadRewriteKeepsTheDigestRight) {
    exp_writer::CExpTestWriter w = Sample("TK7555", 4);
    auto chunks = CutExport(w, false);
    // A part of the head: the writer makes the digest again.
    Bytes part = chunks.front().payload;
    // Shorter than the head, which marks it as a part. It is a copy, so the start chunk keeps the
    // original head for the second half of the test.
    part.resize(64);
    part[36] = 'X';
    chunks.push_back({EXPORT_CHUNK_HEAD_REWRITE, part});
    ASSERT_EQ(Feed(save, Job("Hall", Out(), EXPORT_FORMAT_EXP, kStart), chunks), EXPORT_RESULT_OK);
    const std::string file = win::Utf16ToUtf8(save.GetFileName());
    EXPECT_EQ(testutil::ReadBytes<Bytes>(file)[36], 'X');
    ExpectCleanInViewer(file);
    // A whole head stands as sent, its own digest included.
    Bytes whole = chunks.front().payload;
    // Flipping every bit guarantees a changed byte. The digest sent along no longer fits, and the
    // dump tool must reject the file, which shows the writer did not make a new digest.
    whole[912] ^= 0xFF;
    ASSERT_EQ(Feed(save, Job("Hall", Out(), EXPORT_FORMAT_EXP, kStart), {{EXPORT_CHUNK_HEAD_REWRITE, whole}}),
              EXPORT_RESULT_OK);
    EXPECT_EQ(testutil::ReadBytes<Bytes>(file)[912], whole[912]);
    EXPECT_NE(ExpDump(file), 0);
}

TEST_F(ExportWriterTest, NumberedAviNamesKeepTheStemWithoutTemp) {
    const std::string exp = Day() + "/Gate_CH01_D_20240131_1200_temp.exp";
    EXPECT_EQ(AviNameOf(exp), Day() + "/Gate_CH01_D_20240131_1200.avi");
    // No AVI file is on disk here; the name passed in counts as taken, so numbering starts at 2.
    // The number follows the stem with _temp already dropped.
    EXPECT_EQ(NextAviName(exp, AviNameOf(exp)), Day() + "/Gate_CH01_D_20240131_1200 (2).avi");
    EXPECT_EQ(NumberedPrefixLength("a.exp", "a.avi"), 1u);  // names under 13 characters
    EXPECT_EQ(NumberedPrefixLength("", ""), 0u);
}

}  // namespace
}  // namespace carvell
