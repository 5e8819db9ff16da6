/*
 * Checks the queue that carries export items from producer threads to takers, and the chunk that
 * is built from a job and an item. AddItem and GetItem return 0 on success and 1 when the queue is
 * full or empty, so callers retry or wait. A taker passes in an item of its own, made by
 * NewExportItem and released by FreeExportItem, and may reuse it for call after call. The threaded
 * tests give payloads contents that can be computed from the item's fields, so the receiving side
 * can detect lost, mixed or damaged data without sharing the buffers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "export_stream.h"
#include "libs/carvell/export_queue.h"

namespace carvell {
namespace {

TEST(ExportQueue, ItemsAreDeepCopiesAndAnEmptyItemKeepsTheTakersBuffer) {
    CExportQueue queue(16);
    EXPECT_EQ(queue.GetQueuePtr(), &queue);
    EXPECT_EQ(queue.GetStatusQueueAdd(), EXPQU_OPEN);
    EXPECT_EQ(queue.GetStatusQueueGet(), EXPQU_OPEN);
    uint8_t payload[5] = {1, 2, 3, 4, 5};
    tagEXPORTITEM item{3, 0x4, EXPORT_CHUNK_DATA, payload, 5, 77};
    ASSERT_EQ(queue.AddItem(&item), 0);
    // Changed after AddItem and before GetItem: the taker must still see 1 as the first byte,
    // which it would not if the queue held only the pointer.
    payload[0] = 9;  // the producer's buffer is its own again
    tagEXPORTITEM empty{4, 0, EXPORT_CHUNK_FILE_CLOSE, nullptr, 0, 0};
    ASSERT_EQ(queue.AddItem(&empty), 0);

    tagEXPORTITEM* taken = NewExportItem();
    ASSERT_EQ(queue.GetItem(taken), 0);
    EXPECT_EQ(taken->dwChannel, 3u);
    EXPECT_EQ(taken->dwIpCameraMask, 4u);
    EXPECT_EQ(taken->dwTimeStamp, 77u);
    ASSERT_EQ(taken->dwLength, 5u);
    EXPECT_NE(taken->pData, payload);
    EXPECT_EQ(taken->pData[0], 1);
    // Remembered to show that the next GetItem, for an item without payload, changes the length to
    // 0 but leaves this buffer in place. A non-null pData therefore does not mean that there is
    // data; dwLength decides.
    uint8_t* kept = taken->pData;
    ASSERT_EQ(queue.GetItem(taken), 0);
    EXPECT_EQ(taken->dwChunkType, uint32_t(EXPORT_CHUNK_FILE_CLOSE));
    EXPECT_EQ(taken->pData, kept);  // no payload came: the taker's buffer stays
    EXPECT_EQ(taken->dwLength, 0u);
    EXPECT_EQ(queue.GetItem(taken), 1);
    FreeExportItem(taken);
}

// Buffers go back and forth between the queue and a taker that keeps one
// item: payloads that grow, shrink and are missing still arrive whole, in
// order, while a producer thread stores them.
TEST(ExportQueue, ATakerKeepingOneItemGetsEveryPayloadWhole) {
    // The order mixes large jumps up and down with empty payloads, single ones and two in a row,
    // so a reused buffer is at times too small, at times far too large. 2047 to 2049 step across a
    // power of two.
    const std::vector<uint32_t> sizes = {5, 4000, 3, 0, 70000, 1, 0, 0, 2048, 2049, 2047, 65536, 7, 300000, 12};
    // Three places for 300 items (15 sizes, 20 rounds), so the producer can run into a full queue
    // and has to retry.
    CExportQueue queue(3);
    std::thread producer([&] {
        for (int round = 0; round < 20; ++round)
            for (size_t i = 0; i < sizes.size(); ++i) {
                std::vector<uint8_t> payload(sizes[i]);
                // The pattern depends on item, position and round, so bytes left from another
                // payload show up. Item 1, byte 2, round 3 gives 31 + 14 + 3 = 48; larger sums
                // wrap at 256.
                for (size_t b = 0; b < payload.size(); ++b) payload[b] = uint8_t(i * 31 + b * 7 + round);
                tagEXPORTITEM item{uint32_t(i + 1),   0,
                                   EXPORT_CHUNK_DATA, payload.empty() ? nullptr : payload.data(),
                                   sizes[i],          uint32_t(round)};
                while (queue.AddItem(&item) != 0) std::this_thread::yield();
            }
    });
    tagEXPORTITEM* taken = NewExportItem();
    for (int round = 0; round < 20; ++round)
        for (size_t i = 0; i < sizes.size(); ++i) {
            while (queue.GetItem(taken) != 0) queue.WaitForItem(60000);
            // With one producer and one taker the items must come out in the order they went in,
            // so the loop counters alone predict each item.
            ASSERT_EQ(taken->dwChannel, i + 1);
            ASSERT_EQ(taken->dwTimeStamp, uint32_t(round));
            ASSERT_EQ(taken->dwLength, sizes[i]);
            for (size_t b = 0; b < sizes[i]; ++b)
                ASSERT_EQ(taken->pData[b], uint8_t(i * 31 + b * 7 + round)) << "round " << round << " item " << i;
        }
    producer.join();
    FreeExportItem(taken);
}

// Kept items go back and forth between several producers and takers at
// once: none may be handed to two of them, or a payload would be torn.
TEST(ExportQueue, SeveralProducersAndTakersGetEveryPayloadOnceAndWhole) {
    constexpr uint32_t kProducers = 2, kTakers = 2, kItems = 400;
    CExportQueue queue(4);
    // Producer and taker compute the same contents from the producer number and n, which travel in
    // dwChannel and dwTimeStamp.
    auto byteOf = [](uint32_t producer, uint32_t n, size_t b) { return uint8_t(producer * 101 + n * 13 + b * 7); };
    // Every seventh item is empty; the others have 1 to 9000 bytes. For example, n = 1 gives 978
    // and n = 10 gives 1 + 9770 % 9000 = 771.
    auto sizeOf = [](uint32_t n) { return uint32_t(n % 7 == 0 ? 0 : 1 + (n * 977) % 9000); };
    std::vector<std::thread> threads;
    for (uint32_t p = 1; p <= kProducers; ++p)
        threads.emplace_back([&, p] {
            for (uint32_t n = 0; n < kItems; ++n) {
                std::vector<uint8_t> payload(sizeOf(n));
                for (size_t b = 0; b < payload.size(); ++b) payload[b] = byteOf(p, n, b);
                tagEXPORTITEM item{
                    p, 0, EXPORT_CHUNK_DATA, payload.empty() ? nullptr : payload.data(), uint32_t(payload.size()), n};
                while (queue.AddItem(&item) != 0) std::this_thread::yield();
            }
        });
    std::mutex seenLock;
    std::vector<int> seen(kProducers * kItems, 0);
    // Counts the items not yet checked, by all takers together; it is what ends their loops.
    std::atomic<uint32_t> left{kProducers * kItems};
    std::atomic<int> torn{0};
    for (uint32_t t = 0; t < kTakers; ++t)
        threads.emplace_back([&] {
            tagEXPORTITEM* taken = NewExportItem();
            while (left.load() > 0) {
                if (queue.GetItem(taken) != 0) {
                    // The wait has to be short: the other taker may have got the last item, and
                    // then only another look at `left` ends this loop.
                    queue.WaitForItem(10);
                    continue;
                }
                const uint32_t p = taken->dwChannel, n = taken->dwTimeStamp;
                // The ranges are checked first because p and n index `seen` below; a damaged item
                // must not write outside it.
                bool whole = p >= 1 && p <= kProducers && n < kItems && taken->dwLength == sizeOf(n);
                for (size_t b = 0; whole && b < taken->dwLength; ++b) whole = taken->pData[b] == byteOf(p, n, b);
                if (!whole) {
                    ++torn;
                } else {
                    std::lock_guard<std::mutex> g(seenLock);
                    // One slot per item, producer by producer: producer 2, item 5 is at 1 * 400 +
                    // 5 = 405.
                    ++seen[(p - 1) * kItems + n];
                }
                // Lowered for damaged items as well, or the takers would never stop after one.
                --left;
            }
            FreeExportItem(taken);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(torn.load(), 0);
    // Read without the lock, as all threads have been joined. A 0 is a lost item, a 2 one that was
    // handed out twice.
    for (size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], 1) << "producer " << i / kItems + 1 << " item " << i % kItems;
}

TEST(ExportQueue, AFullQueueRefusesAndAStoredItemWakesTheWaiter) {
    CExportQueue queue(2);
    tagEXPORTITEM item{1, 0, EXPORT_CHUNK_DATA, nullptr, 0, 0};
    EXPECT_FALSE(queue.WaitForItem(0));
    ASSERT_EQ(queue.AddItem(&item), 0);
    ASSERT_EQ(queue.AddItem(&item), 0);
    EXPECT_EQ(queue.AddItem(&item), 1);
    EXPECT_TRUE(queue.WaitForItem(0));
    // Empties the queue, so the wait below can succeed only through the item that the producer
    // thread adds.
    queue.flush();
    std::thread producer([&] { queue.AddItem(&item); });
    EXPECT_TRUE(queue.WaitForItem(60000));
    producer.join();
    queue.SetStatusQueueAdd(EXPQU_STOPPED);
    EXPECT_EQ(queue.GetStatusQueueAdd(), EXPQU_STOPPED);
}

TEST(ExportChunk, CarriesTheJobAndACleanedServerName) {
    tagEXPORT_LISTS job = carvell_test::Job("a\\b/c:d*e?f\"g<h>i", "", EXPORT_FORMAT_AVI, 1000, 0);
    // 259 characters leave index 259 for the NUL; the copy in the chunk must keep the whole
    // length.
    for (int i = 0; i < 259; ++i) job.szDestFolder[i] = char16_t(u'a' + i % 26);
    // The length is 64 although there is no payload pointer: the chunk takes over the number as
    // given.
    tagEXPORTITEM item{5, 0, EXPORT_CHUNK_FILE_START, nullptr, 64, 0};
    const _tagExportChunk c = MakeExportChunk(job, item);
    EXPECT_EQ(std::u16string(c.szServerName), u"a_b_c_d_e_f_g_h_i");
    // The cleaning, which turns each of the eight special characters into an underscore, works on
    // the chunk's copy; the job keeps its name.
    EXPECT_EQ(std::u16string(job.szServerName), u"a\\b/c:d*e?f\"g<h>i");
    EXPECT_EQ(std::u16string(c.szDestFolder).size(), 259u);
    EXPECT_EQ(c.dwLength, 64u);
    EXPECT_EQ(c.dwChannel, 5u);
    EXPECT_EQ(c.dwStartTime, 1000u);
    EXPECT_EQ(c.dwFormat, uint32_t(EXPORT_FORMAT_AVI));
    EXPECT_EQ(c.dwDstChoice, 0u);
    EXPECT_EQ(ExportThreadMessage(), ExportThreadMessage());
    // Win32 keeps message numbers from 0xC000 up for registered messages, clear of the WM_USER and
    // WM_APP ranges.
    EXPECT_GE(ExportThreadMessage(), 0xC000u);
}

}  // namespace
}  // namespace carvell
