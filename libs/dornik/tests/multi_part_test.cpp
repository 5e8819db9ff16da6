#include "libs/dornik/db_manager.h"
#include "libs/dornik/multi_part_table.h"
#include "libs/dornik/tests/temp_store.h"

#include <gtest/gtest.h>

namespace {

using namespace dornik;
using dornik_test::BoxAt;
using testutil::TempFolder;

constexpr uint32_t T0 = 1700000000;

TEST(MultiPart, PathsUnderADrive) {
    EXPECT_TRUE(PathUnder("/media/a/sacondb", "/media/a"));
    EXPECT_FALSE(PathUnder("/media/ab/sacondb", "/media/a"));
    EXPECT_TRUE(PathUnder("/x", "/"));
}

TEST(MultiPart, TableFromConfiguredDrivesOrFromOneFolder) {
    TempFolder t;
    const std::string e = t / "E", f = t / "F", g = t / "G";
    for (const auto& d : {e, f, g}) std::filesystem::create_directories(d);
    store_writer::MultiPart mp;
    mp.partCount = 2;
    mp.bigTag = true;
    ASSERT_TRUE(store_writer::WriteMultiPartInfo(e, mp));
    ASSERT_TRUE(store_writer::WriteMultiPartInfo(f, mp));
    testutil::WriteBytes(g + "/MULTIPARTINFO.DAT", std::vector<uint8_t>(64, 1));  // names are exact

    CMultiPartTable table;
    table.SetConfiguredRoots({g, e + "/", f});
    EXPECT_EQ(CMultiPartTable::FindMultiPartInfo(e + "/"), 1);
    EXPECT_EQ(CMultiPartTable::FindMultiPartInfo(g), 0);
    // A drive root scans every drive: two entries in drive order, each counting two.
    EXPECT_EQ(table.SetMultiPartInfo(e), 1);
    ASSERT_EQ(table.EntriesFilled(), 2u);
    EXPECT_EQ(table.Entries()[0].root, e);
    EXPECT_EQ(table.Entries()[1].root, f);
    EXPECT_EQ(table.Entries()[1].entries, 2u);
    EXPECT_EQ(table.Entries()[0].PartCount(), 2u);  // read big-endian
    EXPECT_EQ(table.Entries()[0].SetName(), "BACKUP");
    EXPECT_EQ(table.Candidates(e + "/sacondb/sa000000001.idx"),
              (std::vector<std::string>{e + "/sacondb/sa000000001.idx", f + "/sacondb/sa000000001.idx"}));
    // A path under no drive of the table is tried as it stands.
    CMultiPartTable none;
    EXPECT_EQ(none.Candidates(e + "/a.idx"), (std::vector<std::string>{e + "/a.idx"}));
    EXPECT_EQ(table.Candidates(g + "/x.idx"), (std::vector<std::string>{g + "/x.idx"}));

    // A folder that is not a drive gives a one-entry table.
    const std::string sub = e + "/backup";
    std::filesystem::create_directories(sub);
    mp.code[3] = '\0';  // a part to refuse
    ASSERT_TRUE(store_writer::WriteMultiPartInfo(sub, mp));
    EXPECT_EQ(table.SetMultiPartInfo(sub + "/"), 0);
    EXPECT_EQ(table.EntriesFilled(), 1u);
    EXPECT_EQ(table.Entries()[0].root, sub);
    // The refused part on another drive does not refuse the drive opened.
    ASSERT_TRUE(store_writer::WriteMultiPartInfo(f, mp));
    EXPECT_EQ(table.SetMultiPartInfo(e), 1);
    EXPECT_EQ(table.SetMultiPartInfo(f), 0);
}

TEST(MultiPart, StoreSpreadOverTwoDrivesIsWalkedWhole) {
    for (bool be : {false, true}) {
        SCOPED_TRACE(be ? "big-endian" : "little-endian");
        TempFolder t;
        const std::string e = t / "E", f = t / "F";
        store_writer::Scene s;
        s.bigEndian = be;
        s.continuous.ring = {BoxAt(1, T0, 4, {0}), BoxAt(2, T0 + 10, 4, {1}), BoxAt(3, T0 + 20, 4, {0}, 500000)};
        s.continuous.ring[1].part = 1;  // the middle box went to the second medium
        s.continuous.ring[2].part = 1;
        s.continuous.newest = 2;
        ASSERT_TRUE(store_writer::WriteStore({e, f}, s));
        store_writer::MultiPart mp;
        mp.partCount = 2;
        ASSERT_TRUE(store_writer::WriteMultiPartInfo(e, mp));
        ASSERT_TRUE(store_writer::WriteMultiPartInfo(f, mp));

        CMultiPartTable table;
        table.SetConfiguredRoots({e, f});
        ASSERT_EQ(CMultiPartTable::FindMultiPartInfo(e), 1);
        ASSERT_EQ(table.SetMultiPartInfo(e), 1);
        CDBManager m;
        m.SetMultiPartTable(&table);
        ASSERT_EQ(m.Open(1, 2, e), DB_OK);
        EXPECT_EQ(m.PartitionsOpen(), CDBManager::OPEN_CONTINUOUS);
        EXPECT_EQ(m.Partition(0).DataRoot(), f);  // the newest box lies on the second medium

        DBKey key;
        key.Clear();
        key.SetTime(T0, 0);
        ASSERT_EQ(m.FirstInfo(key, 0xFFFFFF, 0), DB_OK);
        std::vector<uint32_t> files;
        std::vector<uint8_t> buf(256);
        int r = DB_OK;
        for (int guard = 0; r == DB_OK && guard < 100; ++guard) {
            FrameInfo info;
            ASSERT_EQ(m.ReadData(key, info, buf.data(), buf.size()), DB_OK);
            files.push_back(key.FileNumber());
            r = m.NextInfo(key, 0xFFFFFF, -1);
        }
        // The walk runs through the store's newest second.
        EXPECT_EQ(r, DB_WALK_END_FWD);
        EXPECT_EQ(files, (std::vector<uint32_t>{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));

        // Without the table, the boxes on the second medium cannot be found.
        CDBManager plain;
        ASSERT_EQ(plain.Open(1, 2, e), DB_NO_PARTITION);
    }
}

}  // namespace
