// The message list's status rule: records whose file opens are marked.
#include "pexton/core/record_status.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace pexton {
namespace {

CEventMessage Record(uint64_t id, uint32_t status, const std::string& path) {
    CEventMessage m;
    m.m_id = id;
    m.m_status = status;
    m.m_path = std::u16string(path.begin(), path.end());
    return m;
}

TEST(RecordStatus, OnlyUnmarkedRecordsWhoseFileOpens) {
    testutil::TempFolder dir("pexton-status");
    const std::string file = dir.path() + "/clip.txt";
    std::ofstream(file) << "x";
    const std::string fifo = dir.path() + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    EXPECT_TRUE(CanOpenForReading(std::u16string(file.begin(), file.end())));
    EXPECT_FALSE(CanOpenForReading(u""));
    EXPECT_FALSE(CanOpenForReading(u"/no/such/file"));
    EXPECT_TRUE(CanOpenForReading(std::u16string(fifo.begin(), fifo.end())));  // opened without waiting

    std::list<CEventMessage> records = {Record(1, 0, file), Record(2, 0, ""), Record(3, 1, file),
                                        Record(4, 0, dir.path() + "/missing")};
    EXPECT_EQ(MarkReadableRecords(records), std::vector<uint64_t>{1});
    EXPECT_EQ(records.front().m_status, 1u);
    EXPECT_EQ(std::next(records.begin())->m_status, 0u);
    EXPECT_EQ(records.back().m_status, 0u);
}

}  // namespace
}  // namespace pexton
