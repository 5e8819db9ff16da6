// The older reader generations answer through the Dornik library, and the
// readers that share its one store context see only the store they opened.
#include "imports/fennick/fennick.h"
#include "imports/gastrel/gastrel.h"
#include "testing/store/store_writer.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using store_writer::Box;
using testutil::TempFolder;

constexpr uint32_t T0 = 1690020000;  // the start of a minute, long past

// One box of channel 0: frames every 100 ms over T0..T0+1, a motion event
// at T0 and motion in cell 5 of the grid at T0 + 1 (flags 0x04).
struct Store {
    TempFolder tmp{"query-set-store"};
    explicit Store(const std::string& model, bool big) {
        store_writer::Scene s;
        s.model = model;
        s.bigEndian = big;
        Box b;
        b.fileNumber = 1;
        b.frames = store_writer::Run(T0, 20, 100000, {0});
        b.events = {{T0, 0, 0, 2}};
        store_writer::Motion m;
        m.sec = T0 + 1;
        m.levels[5] = 9;
        m.flags[5] = 0x04;
        b.motions = {m};
        s.continuous.ring = {b};
        EXPECT_TRUE(store_writer::WriteStore({tmp.path()}, s));
        store_writer::TimeTables t;
        t.Mark(0, T0 - 60, T0 + 120, 0);
        EXPECT_TRUE(t.Write(tmp.path(), big));
    }
    const char* Root() const { return tmp.path().c_str(); }
};

uint8_t g_head[24];
uint8_t g_frame[1 << 16];

int FirstFrame(CStoreQuerySet& r) {
    int32_t at = T0;
    return r.GetData(0, &at, 1, 0, 0, -1, g_head, sizeof g_head, g_frame, sizeof g_frame);
}

TEST(StoreQuerySet, ReadBothByteOrdersThroughTheStoreReader) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big);
        Store s("TK4016", big);
        CFennick f;
        CGastrel g;
        for (CStoreQuerySet* r : {static_cast<CStoreQuerySet*>(&f), static_cast<CStoreQuerySet*>(&g)}) {
            ASSERT_EQ(r->OpenDB(s.Root()), 1);
            EXPECT_TRUE(r->IsOpen());
            EXPECT_EQ(r->GetModelType(), 2);
            char name[8] = {};
            EXPECT_EQ(r->GetModelName(name, sizeof name), 1);
            EXPECT_STREQ(name, "TK4016");
            EXPECT_EQ(FirstFrame(*r), 0);
            uint8_t table[36000];
            const int32_t day = T0 - T0 % 86400;
            EXPECT_EQ(r->GetTimeTableInfo(&day, table, sizeof table), 0);
            uint8_t records[6000];
            const int32_t from = T0 - 10, to = T0 + 3600;
            EXPECT_EQ(r->GetEventLogInfo(721, &from, -1, 1, records, sizeof records, &to), 1);
            // Whole records only: a 10-byte buffer holds none.
            EXPECT_EQ(r->GetEventLogInfo(721, &from, -1, 1, records, 10, &to), 0);
            r->CloseDB();
            EXPECT_FALSE(r->IsOpen());
            EXPECT_EQ(FirstFrame(*r), CStoreQuerySet::kNoStore);
        }
    }
}

TEST(StoreQuerySet, AnythingButAStoreIsNoStore) {
    TempFolder empty{"query-set-empty"};
    CGastrel g;
    for (const char* root : {"/nonexistent/query-set", empty.path().c_str()}) {
        SCOPED_TRACE(root);
        EXPECT_EQ(g.OpenDB(root), 0);
        EXPECT_FALSE(g.IsOpen());
        EXPECT_EQ(FirstFrame(g), CStoreQuerySet::kNoStore);
        EXPECT_EQ(g.GetModelType(), 0);
    }
}

// Opening one reader leaves the others without a store, and a reader that
// no longer holds the store does not close the one open now.
TEST(StoreQuerySet, OneReaderHoldsTheSharedStoreAtATime) {
    Store s("TK4016", false);
    CFennick f;
    CGastrel g;
    CDornik d;
    ASSERT_EQ(f.OpenDB(s.Root()), 1);
    ASSERT_EQ(g.OpenDB(s.Root()), 1);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(FirstFrame(f), CStoreQuerySet::kNoStore);
    EXPECT_EQ(f.GetModelType(), 0);
    f.CloseDB();
    EXPECT_EQ(FirstFrame(g), 0);
    ASSERT_EQ(d.OpenDB(s.Root()), 1);
    EXPECT_FALSE(g.IsOpen());
    g.CloseDB();
    int32_t at = T0;
    EXPECT_EQ(d.GetData(0, &at, 1, 0, 0, -1, g_head, sizeof g_head, g_frame, sizeof g_frame), 0);
}

TEST(StoreQuerySet, FennickSmartListCountsEveryFlagAndGastrelDeliversSmartFrames) {
    Store s("TK4016", true);
    CFennick f;
    ASSERT_EQ(f.OpenDB(s.Root()), 1);
    uint8_t area[99] = {};
    area[5] = 1;
    uint8_t hits[4001];
    const int32_t from = T0, to = T0 + 59;
    ASSERT_EQ(f.GetSmartSearchList(&from, &to, 0, 5, 1, area, sizeof area, hits, sizeof hits), 1);
    uint32_t hit;
    std::memcpy(&hit, hits, 4);
    EXPECT_EQ(hit, T0 + 1);
    // Room for no time: nothing is written.
    EXPECT_EQ(f.GetSmartSearchList(&from, &to, 0, 5, 1, area, sizeof area, hits, 3), 0);

    CGastrel g;
    ASSERT_EQ(g.OpenDB(s.Root()), 1);
    EXPECT_EQ(f.GetSmartSearchList(&from, &to, 0, 5, 1, area, sizeof area, hits, sizeof hits), 0);
    int32_t noRecording = 0;
    uint8_t head[12];
    const int32_t at = T0;
    ASSERT_EQ(g.GetSmartSearchVideoData(&at, 0, 1, head, sizeof head, g_frame, sizeof g_frame, 0, &noRecording), 0);
    uint32_t time;
    std::memcpy(&time, g_frame, 4);  // the head's words lead the 36-byte block
    EXPECT_EQ(time, T0);
    EXPECT_EQ(noRecording, 0);
    g.CloseDB();
    EXPECT_EQ(g.GetSmartSearchVideoData(&at, 0, 1, head, sizeof head, g_frame, sizeof g_frame, 0, &noRecording),
              CStoreQuerySet::kNoStore);
}

}  // namespace
