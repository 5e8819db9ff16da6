// The export chunk feeder: the receive worker's Offer never waits, even for
// a queue that takes nothing; chunks reach the queue in order once it has
// room; a stopped queue is flushed; a discard drops what was offered before
// it; the feeder holds at most 64 MiB.
#include "orvik/ui/export_chunk_feeder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using orvik::CExportChunkFeeder;

TEST(ExportChunkFeeder, AFullQueueNeverHoldsTheCaller) {
    carvell::CExportQueue queue(1);
    CExportChunkFeeder feeder(queue);
    const std::vector<uint8_t> data(1024, 0x5A);
    // The queue takes one item and then nothing: every offer still returns at once.
    for (uint32_t i = 0; i < 20; ++i) EXPECT_TRUE(feeder.Offer(i + 1, 0, 0, data.data(), 1024, i));
    EXPECT_GE(feeder.HeldBytes(), 18u * 1024);
    // Taking from the queue lets the rest follow, in order.
    std::vector<uint32_t> values;
    while (values.size() < 20) {
        if (!queue.WaitForItem(2000)) break;
        carvell::tagEXPORTITEM* item = carvell::NewExportItem();
        if (queue.GetItem(item) == 0) {
            values.push_back(item->dwChannel);
            EXPECT_EQ(item->dwLength, 1024u);
            EXPECT_EQ(item->pData[1023], 0x5A);
        }
        carvell::FreeExportItem(item);
    }
    ASSERT_EQ(values.size(), 20u);
    for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(values[i], i + 1);
    EXPECT_TRUE(feeder.WaitIdle(2000));
    EXPECT_EQ(feeder.HeldBytes(), 0u);
}

TEST(ExportChunkFeeder, AStoppedQueueIsFlushedAndTheChunkDropped) {
    carvell::CExportQueue queue(4);
    CExportChunkFeeder feeder(queue);
    const uint8_t data[8] = {};
    ASSERT_TRUE(feeder.Offer(1, 0, 0, data, 8, 0));
    ASSERT_TRUE(feeder.WaitIdle(2000));
    EXPECT_FALSE(queue.isEmpty());
    queue.SetStatusQueueAdd(carvell::EXPQU_STOPPED);
    ASSERT_TRUE(feeder.Offer(2, 0, 0, data, 8, 0));
    ASSERT_TRUE(feeder.WaitIdle(2000));
    EXPECT_TRUE(queue.isEmpty());
}

// What a failed job left behind, held or being offered to a full queue,
// never reaches the queue after the discard; what comes after it does.
TEST(ExportChunkFeeder, ADiscardDropsEveryChunkOfferedBeforeIt) {
    carvell::CExportQueue queue(1);
    CExportChunkFeeder feeder(queue);
    const uint8_t data[8] = {};
    for (uint32_t value = 1; value <= 5; ++value) ASSERT_TRUE(feeder.Offer(value, 0, 0, data, 8, 0));
    ASSERT_TRUE(queue.WaitForItem(2000));
    feeder.Discard();
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_TRUE(feeder.WaitIdle(2000));
    EXPECT_EQ(feeder.HeldBytes(), 0u);
    EXPECT_TRUE(queue.isEmpty()) << "the chunk that was being offered got in";

    ASSERT_TRUE(feeder.Offer(9, 0, 0, data, 8, 0));
    ASSERT_TRUE(queue.WaitForItem(2000));
    carvell::tagEXPORTITEM* item = carvell::NewExportItem();
    ASSERT_EQ(queue.GetItem(item), 0);
    EXPECT_EQ(item->dwChannel, 9u);
    carvell::FreeExportItem(item);
}

TEST(ExportChunkFeeder, HoldsAtMostSixtyFourMebibytes) {
    carvell::CExportQueue queue(1);
    CExportChunkFeeder feeder(queue);
    const std::vector<uint8_t> chunk(8u << 20, 1);
    int taken = 0;
    for (int i = 0; i < 12; ++i)
        taken += feeder.Offer(1, 0, 0, chunk.data(), static_cast<int>(chunk.size()), 0) ? 1 : 0;
    // One chunk sits in the queue; eight more fill the feeder.
    EXPECT_LE(taken, 9);
    EXPECT_LE(feeder.HeldBytes(), CExportChunkFeeder::kMaxHeldBytes);
    EXPECT_FALSE(feeder.Offer(1, 0, 0, chunk.data(), -1, 0));
    EXPECT_FALSE(feeder.Offer(1, 0, 0, nullptr, 4, 0));
}

}  // namespace
