#include "libs/dornik/db_manager.h"
#include "libs/dornik/tests/temp_store.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using namespace dornik;
using dornik_test::BoxAt;
using testutil::TempFolder;
using Rec = std::tuple<uint32_t, uint32_t, uint32_t>;  // partition, seconds, microseconds

constexpr uint32_t T0 = 1650000000;
constexpr uint32_t kAll = 0xFFFFFF;

store_writer::Box Frames(uint32_t file, std::vector<std::pair<uint32_t, uint32_t>> times, int32_t channel = 0) {
    store_writer::Box b;
    b.fileNumber = file;
    for (auto [s, u] : times) {
        store_writer::Frame f;
        f.sec = s;
        f.usec = u;
        f.channel = channel;
        b.frames.push_back(f);
    }
    return b;
}

// Continuous recording every 200 ms over three seconds, event recording
// in between and once at the same time as a continuous frame.
store_writer::Scene TwoPartitions(bool bigEndian) {
    store_writer::Scene s;
    s.bigEndian = bigEndian;
    s.hasEvent = true;
    s.continuous.ring = {Frames(2, {{T0 + 2, 0}, {T0 + 2, 400000}, {T0 + 3, 0}}),
                         Frames(1, {{T0, 0}, {T0, 200000}, {T0, 400000}, {T0 + 1, 0}})};
    s.continuous.newest = 0;
    s.continuous.oldest = 1;
    s.event.ring = {Frames(7, {{T0, 100000}, {T0, 400000}, {T0 + 2, 500000}})};
    return s;
}

std::vector<Rec> Walk(CDBManager& m, uint32_t sec, int direction, uint32_t mask = kAll, int* end = nullptr) {
    std::vector<Rec> out;
    DBKey key;
    key.Clear();
    key.SetTime(sec, 0);
    int r = m.FirstInfo(key, mask, direction);
    for (int guard = 0; r == DB_OK && guard < 100; ++guard) {
        out.emplace_back(key.StoreKind(), key.Sec(), key.Usec());
        r = direction == 0 ? m.NextInfo(key, mask, -1) : m.PrevInfo(key, mask);
    }
    if (end) *end = r;
    return out;
}

TEST(DBManager, PartitionsMergeInTimeOrderBothWays) {
    for (bool be : {false, true}) {
        SCOPED_TRACE(be ? "big-endian" : "little-endian");
        TempFolder t;
        ASSERT_TRUE(store_writer::WriteStore({t.path()}, TwoPartitions(be)));
        CDBManager m;
        ASSERT_EQ(m.Open(1, 2, t.path()), DB_OK);
        EXPECT_EQ(m.PartitionsOpen(), CDBManager::OPEN_BOTH);
        EXPECT_EQ(m.OldestTime(), T0);
        EXPECT_EQ(m.NewestTime(), T0 + 3);
        DBInfo info;
        m.GetModelInfo(info);
        EXPECT_EQ(info.family, FAMILY_TK);

        int end = 0;
        // Forward, the event record comes first on equal times; the records
        // of the newest second are handed out too.
        const std::vector<Rec> forward{{0, T0, 0},          {1, T0, 100000}, {0, T0, 200000}, {1, T0, 400000},
                                       {0, T0, 400000},     {0, T0 + 1, 0},  {0, T0 + 2, 0},  {0, T0 + 2, 400000},
                                       {1, T0 + 2, 500000}, {0, T0 + 3, 0}};
        EXPECT_EQ(Walk(m, T0, 0, kAll, &end), forward);
        EXPECT_EQ(end, DB_WALK_END_FWD);
        // Backward, the continuous record comes first, down to the oldest second.
        EXPECT_EQ(Walk(m, T0 + 3, 1, kAll, &end), std::vector<Rec>(forward.rbegin(), forward.rend()));
        EXPECT_EQ(end, DB_WALK_END_BWD);
        // Frames are read from the partition that holds them.
        DBKey key;
        key.Clear();
        key.SetTime(T0 + 2, 500000);
        ASSERT_EQ(m.FirstInfo(key, kAll, 0), DB_OK);
        ASSERT_EQ(key.StoreKind(), 1u);
        FrameInfo fi;
        std::vector<uint8_t> buf(64);
        EXPECT_EQ(m.ReadData(key, fi, buf.data(), buf.size()), DB_OK);
        EXPECT_EQ(fi.Usec(), 500000u);
        EXPECT_EQ(m.ReadData(key, fi, buf.data(), 10), DB_NO_MEMORY);
    }
}

TEST(DBManager, OpenResults) {
    TempFolder t;
    CDBManager m;
    EXPECT_EQ(m.Open(1, 2, t / "missing"), DB_ROOT_MISSING);
    EXPECT_EQ(m.Open(1, 2, t.path()), DB_NO_PARTITION);
    EXPECT_EQ(m.RequireOpen(), DB_ROOT_MISSING);
    DBKey key;
    key.Clear();
    EXPECT_EQ(m.FirstInfo(key, kAll, 0), DB_ROOT_MISSING);

    store_writer::Scene s;
    s.hasContinuous = false;
    s.hasEvent = true;
    s.event.ring = {Frames(1, {{T0, 0}, {T0 + 1, 0}, {T0 + 2, 0}})};
    ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
    EXPECT_EQ(m.Open(0, 2, t.path()), DB_OK);  // only mode 1 with path mode 2 opens anything
    EXPECT_EQ(m.PartitionsOpen(), CDBManager::OPEN_NONE);
    ASSERT_EQ(m.Open(1, 2, t.path()), DB_OK);
    EXPECT_EQ(m.PartitionsOpen(), CDBManager::OPEN_EVENT);
    EXPECT_EQ(Walk(m, T0, 0), (std::vector<Rec>{{1, T0, 0}, {1, T0 + 1, 0}, {1, T0 + 2, 0}}));
    m.Close();
    EXPECT_EQ(m.RequireOpen(), DB_ROOT_MISSING);
}

TEST(DBManager, ArgumentsAndSearchBounds) {
    TempFolder t;
    ASSERT_TRUE(store_writer::WriteStore({t.path()}, TwoPartitions(false)));
    CDBManager m;
    ASSERT_EQ(m.Open(1, 2, t.path()), DB_OK);
    DBKey key;
    key.Clear();
    key.SetTime(T0, 0);
    EXPECT_EQ(m.FirstInfo(key, 0, 0), DB_BAD_ARGUMENT);
    ASSERT_EQ(m.FirstInfo(key, kAll, 0), DB_OK);
    EXPECT_EQ(m.NextInfo(key, 0, -1), DB_BAD_ARGUMENT);
    EXPECT_EQ(m.NextInfo(key, kAll, -2), DB_BAD_ARGUMENT);
    // Two days before the oldest record: the first record is too far away.
    key.Clear();
    key.SetTime(T0 - 2 * 86400, 0);
    EXPECT_EQ(m.FirstInfo(key, kAll, 0), DB_NOT_FOUND);
    // A channel nobody recorded is never found.
    key.Clear();
    key.SetTime(T0, 0);
    EXPECT_NE(m.FirstInfo(key, 1u << 5, 0), DB_OK);
}

TEST(DBManager, VideoByMaskAndAudioOfTheSameFrameType) {
    TempFolder t;
    store_writer::Scene s;
    store_writer::Box b;
    b.fileNumber = 1;
    struct F {
        uint32_t usec;
        int32_t channel;
        uint16_t kind;
        uint16_t type;
    } frames[] = {{0, 0, 1, 1},      {100000, 1, 1, 2}, {200000, 1, 2, 2}, {300000, 1, 2, 1},
                  {400000, 0, 2, 1}, {500000, 1, 1, 2}, {600000, 0, 1, 1}};
    for (const F& f : frames) {
        store_writer::Frame x;
        x.sec = T0;
        x.usec = f.usec;
        x.channel = f.channel;
        x.recordKind = f.kind;
        x.frameType = f.type;
        b.frames.push_back(x);
    }
    b.frames.push_back(b.frames.back());
    b.frames.back().sec = T0 + 5;
    s.continuous.ring = {b};
    ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
    CDBManager m;
    ASSERT_EQ(m.Open(1, 2, t.path()), DB_OK);
    DBKey key;
    key.Clear();
    key.SetTime(T0, 0);
    ASSERT_EQ(m.FirstInfo(key, 1u << 1, 0), DB_OK);
    EXPECT_EQ(key.Usec(), 100000u);
    std::vector<uint32_t> seen;
    while (m.NextInfo(key, 1u << 1, 1) == DB_OK) seen.push_back(key.Usec());
    // Audio of channel 1 with the frame type of the last video record, then the next video of channel 1.
    EXPECT_EQ(seen, (std::vector<uint32_t>{200000, 500000}));
}

TEST(DBManager, HeaderChecksAndDamagedPartitions) {
    TempFolder t;
    store_writer::Scene s = TwoPartitions(false);
    s.event.dataFlag = 0;
    ASSERT_TRUE(store_writer::WriteStore({t.path()}, s));
    CDBManager m;
    ASSERT_EQ(m.Open(1, 2, t.path()), DB_OK);
    // Read by opening the header file, or through the one the open left open.
    for (bool held : {false, true}) {
        EXPECT_EQ(m.CheckFixHeader(0, held), DB_OK);
        EXPECT_EQ(m.CheckFixHeader(1, held), DB_NOT_FOUND);
    }
    // The event partition is skipped; the continuous one still answers.
    const auto recs = Walk(m, T0, 0);
    ASSERT_FALSE(recs.empty());
    for (const Rec& r : recs) EXPECT_EQ(std::get<0>(r), 0u);

    std::filesystem::resize_file(t / "saevtdb.fix", 20);
    for (bool held : {false, true}) EXPECT_EQ(m.CheckFixHeader(1, held), DB_BAD_HEADER);  // five short reads
    std::filesystem::remove(t / "saevtdb.fix");
    for (bool held : {false, true}) EXPECT_EQ(m.CheckFixHeader(1, held), DB_BAD_HEADER);

    // A damaged index met during a walk is a storage fault, reported as 41.
    std::filesystem::resize_file(t / "sacondb/sa000000002.idx", 10);
    int end = 0;
    Walk(m, T0, 0, kAll, &end);
    EXPECT_EQ(end, DB_STORAGE_ERROR);
    EXPECT_NE(m.LastFault().find("CDBIdx::Open"), std::string::npos);
}

}  // namespace
