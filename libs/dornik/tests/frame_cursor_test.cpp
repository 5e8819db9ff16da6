#include "libs/dornik/db_expt.h"
#include "libs/dornik/db_idx.h"
#include "libs/dornik/zrxdb.h"
#include "libs/dornik/tests/temp_store.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace dornik;
using dornik_test::BoxAt;
using testutil::TempFolder;

constexpr uint32_t T0 = 1600000000;

// A wrapped ring of four boxes: slot 2 is the oldest, slot 1 the newest,
// with a gap of 100 s between consecutive boxes.
store_writer::Scene WrappedScene(bool bigEndian, uint16_t indexVersion = 3) {
    store_writer::Scene s;
    s.bigEndian = bigEndian;
    s.indexVersion = indexVersion;
    s.continuous.ring = {BoxAt(30, T0 + 200, 10, {0, 1}), BoxAt(40, T0 + 300, 10, {0, 1}),
                         BoxAt(10, T0 + 0, 10, {0, 1}), BoxAt(20, T0 + 100, 10, {0, 1})};
    s.continuous.newest = 1;
    s.continuous.oldest = 2;
    return s;
}

std::vector<std::pair<uint32_t, uint32_t>> AllTimes(const store_writer::Scene& s) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t k = 0, b = s.continuous.oldest; k < s.continuous.ring.size();
         ++k, b = (b + 1) % s.continuous.ring.size())
        for (const auto& f : s.continuous.ring[b].frames) out.emplace_back(f.sec, f.usec);
    return out;
}

// The wrapped little-endian store, open.
class WrappedStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(store_writer::WriteStore({t.path()}, WrappedScene(false)));
        ASSERT_EQ(db.Open(0, t.path()), DB_OK);
    }
    TempFolder t;
    CZRXDB db;
};

TEST_F(WrappedStore, BoxSearch) {
    struct Case {
        uint32_t sec;
        int32_t forward;
        int32_t backward;
    } cases[] = {
        {T0 + 0, 2, 2},   {T0 + 150, 0, 3},  // a gap: the later box forward, the one ending before it backward
        {T0 + 100, 3, 3}, {T0 + 250, 1, 0}, {T0 + 300, 1, 1}, {T0 - 50, 2, -1}, {T0 + 999, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sec - T0);
        EXPECT_EQ(db.FindBoxByTime(c.sec, 0, CZRXDB::FORWARD), c.forward);
        EXPECT_EQ(db.FindBoxByTime(c.sec, 0, CZRXDB::BACKWARD), c.backward);
    }
}

TEST_F(WrappedStore, FirstRecordForATime) {
    struct Case {
        uint32_t sec;
        int direction;
        int result;
        uint32_t gotSec;
        uint32_t file;
    } cases[] = {
        {T0 + 100, CZRXDB::FORWARD, DB_OK, T0 + 100, 20},  {T0 + 150, CZRXDB::FORWARD, DB_OK, T0 + 200, 30},
        {T0 + 150, CZRXDB::BACKWARD, DB_OK, T0 + 100, 20},  // the last record of the box before the gap
        {T0 + 999, CZRXDB::FORWARD, DB_OK, T0 + 300, 40},   // moved to the newest box's end
        {T0 - 500, CZRXDB::BACKWARD, DB_OK, T0, 10},        // moved to the oldest box's start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int64_t(c.sec) - T0);
        DBKey key;
        key.Clear();
        key.SetTime(c.sec, 0);
        ASSERT_EQ(db.FindFirstIdxInfo(key, c.direction), c.result);
        EXPECT_EQ(key.Sec(), c.gotSec);
        EXPECT_EQ(key.FileNumber(), c.file);
        EXPECT_EQ(key.StoreKind(), 0u);
        EXPECT_EQ(key.DiskNumber(), 1u);
    }
}

TEST(FrameCursor, WalksTheWholeRingBothWaysInEveryLayout) {
    struct Case {
        const char* name;
        bool bigEndian;
        uint16_t indexVersion;
    } cases[] = {{"little-endian", false, 3}, {"big-endian", true, 3}, {"short index records", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder t;
        const store_writer::Scene s = WrappedScene(c.bigEndian, c.indexVersion);
        ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
        const auto expected = AllTimes(s);
        CZRXDB db;
        ASSERT_EQ(db.Open(0, t.path()), DB_OK);

        DBKey key;
        key.Clear();
        key.SetTime(T0, 0);
        ASSERT_EQ(db.FindFirstIdxInfo(key, CZRXDB::FORWARD), DB_OK);
        std::vector<std::pair<uint32_t, uint32_t>> seen;
        std::vector<uint8_t> buf(4096);
        int r = DB_OK;
        for (int guard = 0; r == DB_OK && guard < 1000; ++guard) {
            seen.emplace_back(key.Sec(), key.Usec());
            FrameInfo info;
            ASSERT_EQ(db.ReadData(key, info, buf.data(), buf.size()), DB_OK);
            EXPECT_EQ(info.Channel(), key.Channel());
            EXPECT_EQ(key.FrameKind(), seen.size() % 10 == 1 ? 0 : 1);
            key.SetChannel(DBKey::kAnyChannel);
            r = db.GetNextIdxInfo(key);
        }
        EXPECT_EQ(r, FS_EOF_DATA);
        EXPECT_EQ(seen, expected);

        key.Clear();
        key.SetTime(T0 + 400, 0);
        ASSERT_EQ(db.FindFirstIdxInfo(key, CZRXDB::BACKWARD), DB_OK);
        seen.clear();
        r = DB_OK;
        for (int guard = 0; r == DB_OK && guard < 1000; ++guard) {
            seen.emplace_back(key.Sec(), key.Usec());
            key.SetChannel(DBKey::kAnyChannel);
            r = db.GetPrevIdxInfo(key);
        }
        EXPECT_EQ(r, DB_BOF_DATA);
        std::reverse(seen.begin(), seen.end());
        EXPECT_EQ(seen, expected);
    }
}

TEST(FrameCursor, BackwardWalkCrossesBoxZeroAndStopsAtTheOldest) {
    // Oldest is slot 3; walking back from slot 1 visits 0 and then 3, never slot 2.
    TempFolder t;
    store_writer::Scene s;
    s.continuous.ring = {BoxAt(3, T0 + 100, 2), BoxAt(4, T0 + 200, 2), BoxAt(1, T0 - 900, 2), BoxAt(2, T0, 2)};
    s.continuous.newest = 1;
    s.continuous.oldest = 3;  // slot 2 is outside the live range
    ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
    CZRXDB db;
    ASSERT_EQ(db.Open(0, t.path()), DB_OK);
    DBKey key;
    key.Clear();
    key.SetTime(T0 + 200, 0);
    ASSERT_EQ(db.FindFirstIdxInfo(key, CZRXDB::BACKWARD), DB_OK);
    std::vector<uint32_t> files;
    int r = DB_OK;
    for (int guard = 0; r == DB_OK && guard < 100; ++guard) {
        files.push_back(key.FileNumber());
        key.SetChannel(DBKey::kAnyChannel);
        r = db.GetPrevIdxInfo(key);
    }
    EXPECT_EQ(r, DB_BOF_DATA);
    EXPECT_EQ(files, (std::vector<uint32_t>{4, 4, 3, 3, 2, 2}));
}

TEST(FrameCursor, ChannelMaskSkipsBoxesAndEmptyBoxesAreCrossed) {
    TempFolder t;
    store_writer::Scene s;
    store_writer::Box empty;
    empty.fileNumber = 5;  // an empty box in the middle of the ring: no records
    s.continuous.ring = {BoxAt(1, T0, 3, {0}), BoxAt(2, T0 + 10, 3, {1}), empty, BoxAt(3, T0 + 20, 3, {0})};
    s.continuous.newest = 3;
    s.continuous.oldest = 0;
    ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
    CZRXDB db;
    ASSERT_EQ(db.Open(0, t.path()), DB_OK);
    struct Case {
        uint32_t mask;
        std::vector<uint32_t> files;
        int end;
    } cases[] = {
        {CZRXDB::kAnyMask, {1, 1, 1, 2, 2, 2, 3, 3, 3}, FS_EOF_DATA},
        {1u, {1, 1, 1, 3, 3, 3}, FS_EOF_DATA},
        {2u, {1, 1, 1, 2, 2, 2}, FS_EOF_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        DBKey key;
        key.Clear();
        key.SetTime(T0, 0);
        ASSERT_EQ(db.FindFirstIdxInfo(key, CZRXDB::FORWARD), DB_OK);
        std::vector<uint32_t> files;
        int r = DB_OK;
        for (int guard = 0; r == DB_OK && guard < 100; ++guard) {
            files.push_back(key.FileNumber());
            key.SetChannel(DBKey::kAnyChannel);
            r = db.GetNextIdxInfo(key, c.mask);
        }
        EXPECT_EQ(r, c.end);
        EXPECT_EQ(files, c.files);
    }
    // A key that still names a channel is refused and cleared.
    DBKey key;
    key.Clear();
    key.SetTime(T0, 0);
    ASSERT_EQ(db.FindFirstIdxInfo(key, CZRXDB::FORWARD), DB_OK);
    key.SetChannel(3);
    EXPECT_EQ(db.GetNextIdxInfo(key), DB_NOT_FOUND);
    EXPECT_EQ(key.Sec(), 0u);
    // A time range ends the walk.
    key.Clear();
    key.SetTime(T0, 0);
    ASSERT_EQ(db.FindFirstIdxInfo(key, CZRXDB::FORWARD), DB_OK);
    const TimeRange range{T0, T0};
    int r = DB_OK, steps = 0;
    for (; r == DB_OK && steps < 100; ++steps) {
        key.SetChannel(DBKey::kAnyChannel);
        r = db.GetNextIdxInfo(key, CZRXDB::kAnyMask, &range);
    }
    EXPECT_EQ(r, FS_EOF_DATA);
    EXPECT_EQ(steps, 3);  // records of T0 + 0.1 and + 0.2, then the end
}

TEST(FrameCursor, IndexBlocksAndBinarySearch) {
    TempFolder t;
    store_writer::Scene s;
    s.continuous.ring = {BoxAt(1, T0, 700, {0}, 500000), BoxAt(2, T0 + 1000, 1)};
    s.continuous.newest = 1;
    ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
    DBInfo info;
    info.byteOrder = 1;
    CDBIdx idx;
    ASSERT_TRUE(idx.Open(t / "sacondb/sa000000001.idx", 0, info));
    IdxInfo r;
    // Forward through three blocks, then back again.
    ASSERT_TRUE(idx.first(r));
    uint32_t n = 1;
    while (idx.next(r)) ++n;
    EXPECT_EQ(n, 700u);
    EXPECT_EQ(r.Sec(), T0 + 349);
    ASSERT_TRUE(idx.last(r));
    EXPECT_EQ(r.Sec(), T0 + 349);
    EXPECT_EQ(r.Usec(), 500000u);
    for (n = 1; idx.prev(r); ++n) {
    }
    EXPECT_EQ(n, 700u);
    EXPECT_EQ(r.Sec(), T0);
    // find: at or after the time, the last record for a time after the file, in both directions.
    struct Case {
        uint32_t sec;
        uint32_t got;
    } cases[] = {{T0 - 5, T0}, {T0 + 100, T0 + 100}, {T0 + 5000, T0 + 349}};
    for (const Case& c : cases) {
        for (int d : {0, 1}) {
            ASSERT_TRUE(idx.find(c.sec, d, r));
            EXPECT_EQ(r.Sec(), c.got);
        }
    }
    // Within a second: forward starts at its first record, backward at its last.
    ASSERT_TRUE(idx.find(T0 + 300, 0, r));
    EXPECT_EQ(r.Usec(), 0u);
    ASSERT_TRUE(idx.find(T0 + 300, 1, r));
    EXPECT_EQ(r.Usec(), 500000u);
    ASSERT_TRUE(idx.prev(r));
    EXPECT_EQ(r.Sec(), T0 + 300);
    EXPECT_EQ(r.Usec(), 0u);
    ASSERT_TRUE(idx.prev(r));
    EXPECT_EQ(r.Sec(), T0 + 299);

    // A count larger than the file holds is bounded by the file.
    CDBIdx one;
    std::filesystem::resize_file(t / "sacondb/sa000000002.idx", 64 + 80 - 1);
    ASSERT_TRUE(one.Open(t / "sacondb/sa000000002.idx", 0, info));
    EXPECT_EQ(one.RecordCount(), 0u);
    EXPECT_FALSE(one.first(r));
    // A file shorter than its header is a storage fault.
    std::filesystem::resize_file(t / "sacondb/sa000000002.idx", 10);
    EXPECT_THROW(one.Open(t / "sacondb/sa000000002.idx", 0, info), CDBExpt);
}

TEST(FrameCursor, FrameReadChecks) {
    TempFolder t;
    store_writer::Scene s;
    store_writer::Box box = BoxAt(1, T0, 8, {0}, 250000);
    box.frames[1].badMarker = true;
    box.frames[2].indexSec = T0 + 5;  // stale index record
    box.frames[3].channel = 30;
    box.frames[3].indexChannel = 0;
    box.frames[4].payload = 5000;         // larger than the buffer below
    box.frames[7].lengthField = 1 << 20;  // reaches past the file
    s.continuous.ring = {box};
    ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
    CZRXDB db;
    ASSERT_EQ(db.Open(0, t.path()), DB_OK);
    DBKey key;
    key.Clear();
    key.SetTime(T0, 0);
    ASSERT_EQ(db.FindFirstIdxInfo(key, CZRXDB::FORWARD), DB_OK);
    std::vector<DBKey> keys{key};
    while (true) {
        key.SetChannel(DBKey::kAnyChannel);
        if (db.GetNextIdxInfo(key) != DB_OK) break;
        keys.push_back(key);
    }
    ASSERT_EQ(keys.size(), 8u);
    const int expected[8] = {DB_OK, FS_EOF_DATA, DB_NOT_FOUND, DB_NOT_FOUND, DB_NO_MEMORY, DB_OK, DB_OK, FS_EOF_DATA};
    std::vector<uint8_t> buf(1024, 0xEE);
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        FrameInfo info;
        info.Clear();
        EXPECT_EQ(db.ReadData(keys[i], info, buf.data(), static_cast<uint32_t>(buf.size())), expected[i]);
        EXPECT_NE(info.Sec(), 0u);  // the header is handed back even when a check fails
        if (expected[i] == DB_OK) {
            const auto want = store_writer::PayloadOf(box.frames[i]);
            EXPECT_TRUE(std::equal(want.begin(), want.end(), buf.begin()));
        }
        if (i == 4) {
            EXPECT_EQ(info.PayloadLength(), 5000u);
            EXPECT_EQ(buf[0], 0xEE) << "an oversized frame is never copied";
        }
        if (i == 3) buf.assign(buf.size(), 0xEE);
    }
    FrameInfo unused;
    EXPECT_EQ(db.ReadData(keys[0], unused, nullptr, 0), DB_NO_MEMORY);

    struct Bad {
        const char* name;
        void (*damage)(DBKey&);
        int result;
    } bad[] = {
        {"no time", [](DBKey& k) { k.SetTime(0, 0); }, FS_EOF_DATA},
        {"no frame type", [](DBKey& k) { k.SetU16(64, 0); }, FS_EOF_DATA},
        {"no record kind", [](DBKey& k) { k.SetU16(66, 0); }, FS_EOF_DATA},
        {"header below the box limit", [](DBKey& k) { k.SetU32(68, 134217648); }, FS_EOF_DATA},
        {"offset past the file", [](DBKey& k) { k.SetU32(68, 100000); }, FS_EOF_DATA},
        {"box not on the medium", [](DBKey& k) { k.SetBox(1, 0, 77); }, DB_NOT_FOUND},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        DBKey k = keys[0];
        b.damage(k);
        FrameInfo info;
        EXPECT_EQ(db.ReadData(k, info, buf.data(), static_cast<uint32_t>(buf.size())), b.result);
    }
}

TEST(FrameCursor, EmptyStoreAndFittingTheKey) {
    TempFolder t;
    store_writer::Scene s;
    store_writer::Box empty;
    empty.fileNumber = 1;
    s.continuous.ring = {empty, empty};
    s.continuous.ring[1].fileNumber = 2;
    ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
    CZRXDB db;
    ASSERT_EQ(db.Open(0, t.path()), DB_OK);
    DBKey key;
    key.Clear();
    key.SetTime(T0, 0);
    int32_t box = -1;
    EXPECT_EQ(db.FitKeyToStore(key, box), DB_NOT_FOUND);
    EXPECT_EQ(db.FindFirstIdxInfo(key, CZRXDB::FORWARD), DB_NOT_FOUND);
}

}  // namespace
