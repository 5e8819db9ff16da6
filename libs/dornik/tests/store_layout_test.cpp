/*
 * Checks how a store's header file, its ring of box records and the time helpers are read. Each
 * store test puts files into a temporary folder, either byte by byte or through the store writer,
 * opens them with CZRXDB and compares the fields, paths and result codes that come back. The open
 * has to come first, since it loads the header that GetDBInfo, GetFSInfoHdr and GetBoxInfo answer
 * from. The hand-made bytes pin the layout down on their own, so a mistake shared by writer and
 * reader would still be noticed.
 */
#include "libs/dornik/db_byte_order.h"
#include "libs/dornik/db_expt.h"
#include "libs/dornik/db_time.h"
#include "libs/dornik/zrxdb.h"
#include "libs/dornik/tests/temp_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace dornik;
using dornik_test::BoxAt;
using testutil::TempFolder;

// Hand-written header and box record, independent of the store writer.
std::vector<uint8_t> HandFix(bool bigEndian) {
    // A 64-byte file header followed by one box record of 96 bytes. Whatever is not set below
    // stays zero.
    std::vector<uint8_t> f(64 + 96, 0);
    std::memcpy(f.data(), "ZRXDB.", 6);
    if (bigEndian) {
        const uint8_t hdr[] = {0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        std::memcpy(f.data() + 6, hdr, sizeof hdr);  // version 3, one box, newest 0, oldest 0
    } else {
        const uint8_t hdr[] = {0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
        std::memcpy(f.data() + 6, hdr, sizeof hdr);
        // Only the little-endian header carries this mark; in the big-endian one the three bytes
        // stay zero.
        std::memcpy(f.data() + 21, "LIT", 3);
    }
    f[20] = 1;
    std::memcpy(f.data() + 32, "TK4016XY", 8);  // 8 characters: 7 are kept
    uint8_t* b = f.data() + 64;
    // channel mask 0x00000005, start 0x5F000000.000010, end 0x5F000010.000020, disk 7, kind 0, file 0x01020304
    auto put32 = [&](size_t o, uint32_t v) { bigEndian ? win::StoreBE32(b + o, v) : win::StoreLE32(b + o, v); };
    put32(0, 5);
    put32(12, 0x5F000000);
    put32(16, 0x10);
    put32(20, 0x5F000010);
    put32(24, 0x20);
    // The disk number is a 16-bit field, so put32 would overwrite the two bytes after it.
    if (bigEndian) {
        b[36] = 0x00, b[37] = 0x07;
    } else {
        b[36] = 0x07, b[37] = 0x00;
    }
    put32(44, 0x01020304);
    return f;
}

TEST(StoreLayout, HandWrittenHeaderAndBoxInBothByteOrders) {
    for (bool be : {false, true}) {
        SCOPED_TRACE(be ? "big-endian" : "little-endian");
        TempFolder t;
        testutil::WriteBytes(t / "sacondb.fix", HandFix(be));
        CZRXDB db;
        // The box's index is missing, so the open ends with 7 after the header loaded.
        EXPECT_EQ(db.Open(0, t.path()), DB_NO_INDEX);
        DBInfo info;
        // The header can be queried although the open reported an error, because the missing index
        // is noticed only after the header has been loaded.
        db.GetDBInfo(info);
        EXPECT_EQ(info.byteOrder, be ? 2u : 1u);
        EXPECT_EQ(info.family, FAMILY_TK);
        EXPECT_EQ(info.version, 3u);
        EXPECT_STREQ(info.modelName, "TK4016X");
        const FSInfoHdr& h = db.GetFSInfoHdr();
        EXPECT_EQ(h.Version(), 3);
        EXPECT_EQ(h.BoxCount(), 1u);
        BoxInfo b;
        ASSERT_TRUE(db.GetBoxInfo(0, b));
        // The record arrives in the byte order of the store. Without this step a little-endian
        // machine would read the big-endian mask 5 as 0x05000000.
        CDBByteOrder(info).Convert(b);
        EXPECT_EQ(b.ChannelMask(), 5u);
        EXPECT_EQ(b.StartSec(), 0x5F000000u);
        EXPECT_EQ(b.StartUsec(), 0x10u);
        EXPECT_EQ(b.EndSec(), 0x5F000010u);
        EXPECT_EQ(b.EndUsec(), 0x20u);
        EXPECT_EQ(b.DiskNumber(), 7u);
        EXPECT_EQ(b.FileNumber(), 0x01020304u);
        // 0x01020304 is 16909060 in decimal, padded with a zero to nine digits.
        EXPECT_EQ(db.BoxPath(), "/sacondb/sa016909060");
    }
}

// The open can succeed with the family unknown: a big-endian TPS4555 store gives order 0 and an
// empty name, yet its first index is still found. The result code alone therefore does not say
// that the model was recognised.
TEST(StoreLayout, ModelFamilyAndByteOrderFromTheModelName) {
    struct Case {
        const char* model;
        bool bigEndian;
        uint32_t family;
        uint32_t order;
        const char* kept;
        int open;
    } cases[] = {
        {"TK9855", false, FAMILY_TK, 1, "TK9855", DB_OK},
        {"TK9855", true, FAMILY_TK, 2, "TK9855", DB_OK},
        {"TPS4555", false, FAMILY_TPS, 1, "TPS4555", DB_OK},
        {"TPM1000", false, FAMILY_TPM, 1, "TPM1000", DB_OK},
        {"TPW3555", false, FAMILY_TPW3, 1, "TPW3555", DB_OK},
        {"TPW2000", false, FAMILY_TPW, 1, "TPW2000", DB_OK},
        {"TPS4555", true, FAMILY_UNKNOWN, 0, "", DB_OK},
        // Unknown models are read big-endian, so a little-endian header makes no sense.
        {"QX100", false, FAMILY_UNKNOWN, 0, "", DB_BAD_HEADER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.bigEndian ? " BE" : " LE"));
        TempFolder t;
        store_writer::Scene s;
        s.model = c.model;
        s.bigEndian = c.bigEndian;
        s.continuous.ring = {BoxAt(1, 1600000000, 5)};
        ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
        CZRXDB db;
        EXPECT_EQ(db.Open(0, t.path()), c.open);
        DBInfo info;
        db.GetDBInfo(info);
        EXPECT_EQ(info.family, c.family);
        EXPECT_EQ(info.byteOrder, c.order);
        EXPECT_STREQ(info.modelName, c.kept);
        // A refused open leaves no index to search.
        if (c.open != DB_OK) continue;
        DBKey key;
        key.Clear();
        // This is the start time given to the box above, so the search has to land on it exactly.
        key.SetTime(1600000000, 0);
        EXPECT_EQ(db.FindFirstIdxInfo(key, CZRXDB::FORWARD), DB_OK);
        EXPECT_EQ(key.Sec(), 1600000000u);
    }
}

TEST(StoreLayout, BoxPathsNameTheFileNumberInAtLeastNineDigits) {
    const struct {
        uint32_t kind, number;
        const char* want;
    } cases[] = {
        {0, 0, "/sacondb/sa000000000"},
        {1, 7, "/saevtdb/sa000000007"},
        {0, 123456789, "/sacondb/sa123456789"},
        {0, 4294967295u, "/sacondb/sa4294967295"},
    };
    // Nine digits are a minimum, not a limit: 4294967295 keeps all ten and must not turn negative.
    for (const auto& c : cases) EXPECT_EQ(CZRXDB::FormatBoxPath(c.kind, c.number), c.want);
}

TEST(StoreLayout, BadHeadersGiveOne) {
    struct Case {
        const char* name;
        // Changes the scene before it is written, whereas truncateTo and folder act on the
        // finished file. The lambdas capture nothing, which lets them convert to this plain
        // function pointer.
        void (*damage)(store_writer::Scene&);
        uint64_t truncateTo;  // 0: keep
        bool folder = false;  // a folder stands in the header file's place
    } cases[] = {
        {"version 1", [](store_writer::Scene& s) { s.version = 1; }, 0},
        {"no boxes", [](store_writer::Scene& s) { s.continuous.boxCount = 0; }, 0},
        {"ring larger than the file", [](store_writer::Scene& s) { s.continuous.boxCount = 0x7FFFFFFF; }, 0},
        {"ring that never reaches its newest box", [](store_writer::Scene& s) { s.continuous.newest = 9; }, 0},
        {"ring that never reaches its oldest box", [](store_writer::Scene& s) { s.continuous.oldest = 0xFFFFFFFF; }, 0},
        {"truncated header", [](store_writer::Scene&) {}, 40},
        {"truncated ring", [](store_writer::Scene&) {}, 64 + 96 + 10},
        {"a folder by the header file's name", [](store_writer::Scene&) {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder t;
        store_writer::Scene s;
        s.continuous.ring = {BoxAt(1, 1600000000, 3), BoxAt(2, 1600000010, 3)};
        s.continuous.newest = 1;
        c.damage(s);
        ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
        // 40 bytes end inside the 64-byte header; 170 bytes keep the first box record and cut the
        // second after 10 bytes.
        if (c.truncateTo) std::filesystem::resize_file(t / "sacondb.fix", c.truncateTo);
        if (c.folder) {
            // The file has to go first, as a folder cannot be created under a name that is taken.
            std::filesystem::remove(t / "sacondb.fix");
            std::filesystem::create_directory(t / "sacondb.fix");
        }
        CZRXDB db;
        EXPECT_EQ(db.Open(0, t.path()), DB_BAD_HEADER);
        EXPECT_FALSE(db.IsOpen());
    }
    TempFolder empty;
    CZRXDB db;
    // With no header file at all the result is the same code as for a damaged one.
    EXPECT_EQ(db.Open(1, empty.path()), DB_BAD_HEADER);
}

// Two box records read together give what two single reads give, wherever
// they lie in the ring and however far apart.
TEST(StoreLayout, BoxRecordPairsReadAsSingleRecords) {
    TempFolder t;
    store_writer::Scene s;
    for (uint32_t i = 0; i < 60; ++i) s.continuous.ring.push_back(BoxAt(100 + i, 1600000000 + 10 * i, 2));
    s.continuous.newest = 59;
    ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
    CZRXDB db;
    ASSERT_EQ(db.Open(0, t.path()), DB_OK);
    // Records 0 to 41 span 42 * 96 = 4032 bytes and records 0 to 42 span 4128, so these two pairs
    // lie on either side of 4096. The ring ends at index 59, which makes 60 and 61 the indexes
    // that fail.
    struct Case {
        uint32_t a, b;
        bool found;
    } cases[] = {
        {0, 59, true},  // farther apart than one read takes: two reads
        {3, 4, true},  {4, 3, true}, {7, 7, true}, {0, 41, true}, {0, 42, true}, {58, 60, false}, {61, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        BoxInfo a, b, wantA, wantB;
        std::string path;
        // Both single reads run even if the first fails, so each record has its own reference to
        // be compared with.
        const bool gotA = db.GetBoxInfo(c.a, wantA, &path), gotB = db.GetBoxInfo(c.b, wantB, &path);
        EXPECT_EQ(db.GetBoxInfoPair(c.a, a, c.b, b), c.found);
        EXPECT_EQ(gotA && gotB, c.found);
        // The bytes are compared for failing pairs too: for 58 and 60 the call returns false, yet
        // record 58 has to be filled in, with file number 158.
        EXPECT_EQ(std::memcmp(a.raw, wantA.raw, sizeof a.raw), 0);
        EXPECT_EQ(std::memcmp(b.raw, wantB.raw, sizeof b.raw), 0);
        if (c.a < 60) {
            EXPECT_EQ(a.FileNumber(), 100 + c.a);
        }
    }
}

TEST(StoreLayout, TimeComparisonAndLocalDayEnd) {
    // The last argument decides whether microseconds count: 10.5 and 10.9 are equal without them
    // and ordered with them.
    EXPECT_EQ(CDBTime::Compare(10, 5, 10, 9, false), 0);
    EXPECT_EQ(CDBTime::Compare(10, 5, 10, 9, true), -1);
    EXPECT_EQ(CDBTime::Compare(11, 0, 10, 999999, true), 1);
    // 0x80000001 - 1 is 0x80000000, negative as a signed 32-bit number, so the larger unsigned
    // time sorts first.
    EXPECT_EQ(CDBTime::Compare(0x80000001u, 0, 1, 0, false), -1);  // signed difference
    const uint32_t t = 1600000000;
    const uint32_t end = CDBTime::EndOfLocalDay(t);
    EXPECT_GT(end, t);
    // A local day lasts 25 hours when the clocks go back, so 24 would be too tight in some time
    // zones.
    EXPECT_LE(end - t, 25u * 3600u);
    // The end is the first second of the next day, not the last one of this day.
    EXPECT_NE(CDBTime(end - 1, 0).Day(), CDBTime(end, 0).Day());
}

}  // namespace
