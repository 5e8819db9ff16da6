#include "imports/yarrik/queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// An item with a heap payload, as the export stream hands them over.
struct Item {
    uint32_t producer;
    uint32_t sequence;
    uint8_t* data;
    uint32_t length;
};

Item MakeItem(uint32_t producer, uint32_t sequence, uint32_t length) {
    Item item{producer, sequence, new uint8_t[length], length};
    for (size_t i = 0; i < length; ++i) item.data[i] = static_cast<uint8_t>(producer * 31 + sequence + i);
    return item;
}

void FreePayload(Item& item) {
    delete[] item.data;
    item.data = nullptr;
    item.length = 0;
}

bool PayloadIntact(const Item& item) {
    for (uint32_t i = 0; i < item.length; ++i)
        if (item.data[i] != static_cast<uint8_t>(item.producer * 31 + item.sequence + i)) return false;
    return true;
}

class ItemQueue : public CQueue {
public:
    using CQueue::CQueue;
    ~ItemQueue() override { flush(); }

protected:
    void CreateItem(void** item) override { *item = new Item{0, 0, nullptr, 0}; }
    void DeleteItem(void* item) override {
        if (!item) return;
        auto* it = static_cast<Item*>(item);
        FreePayload(*it);
        delete it;
    }
    void CopyItem(const void* from, void* to) override {
        const auto* src = static_cast<const Item*>(from);
        auto* dst = static_cast<Item*>(to);
        dst->producer = src->producer;
        dst->sequence = src->sequence;
        if (src->data) {
            delete[] dst->data;
            dst->data = new uint8_t[src->length];
            std::memcpy(dst->data, src->data, src->length);
            dst->length = src->length;
        }
    }
};

TEST(Queue, KeepsItsOwnCopiesInOrderUpToItsCapacity) {
    ItemQueue queue(3);
    EXPECT_EQ(queue.isEmpty(), 1);
    for (uint32_t i = 0; i < 3; ++i) {
        Item item = MakeItem(0, i, 16 + i);
        EXPECT_EQ(queue.AddItem(&item), 0);
        std::memset(item.data, 0xEE, item.length);  // the producer's buffer changes...
        FreePayload(item);                          // ...and goes; the queue's copy stays
    }
    Item extra = MakeItem(0, 99, 4);
    EXPECT_EQ(queue.isfull(), 1);
    EXPECT_EQ(queue.AddItem(&extra), 1);
    FreePayload(extra);
    EXPECT_EQ(queue.GetSize(), 3);

    for (uint32_t i = 0; i < 3; ++i) {
        Item out{0, 0, nullptr, 0};
        ASSERT_EQ(queue.GetItem(&out), 0);
        EXPECT_EQ(out.sequence, i);
        EXPECT_EQ(out.length, 16 + i);
        EXPECT_TRUE(PayloadIntact(out));
        FreePayload(out);
    }
    Item out{0, 0, nullptr, 0};
    EXPECT_EQ(queue.GetItem(&out), 1);
    EXPECT_EQ(out.data, nullptr);
}

TEST(Queue, ItemsWithoutPayloadAndBadArguments) {
    ItemQueue queue(2);
    Item bare{1, 7, nullptr, 0};
    ASSERT_EQ(queue.AddItem(&bare), 0);
    uint8_t mine[2] = {1, 2};
    Item out{0, 0, mine, 2};  // a target without payload in the item keeps its own
    ASSERT_EQ(queue.GetItem(&out), 0);
    EXPECT_EQ(out.sequence, 7u);
    EXPECT_EQ(out.data, mine);
    EXPECT_EQ(out.length, 2u);

    EXPECT_EQ(queue.AddItem(nullptr), -1);
    EXPECT_EQ(queue.GetItem(nullptr), -1);

    ItemQueue none(0);
    EXPECT_EQ(none.AddItem(&bare), 1);
    ItemQueue negative(-4);
    EXPECT_EQ(negative.isfull(), 1);
}

TEST(Queue, FlushDiscardsEveryStoredItem) {
    ItemQueue queue(8);
    for (uint32_t i = 0; i < 5; ++i) {
        Item item = MakeItem(0, i, 100);
        ASSERT_EQ(queue.AddItem(&item), 0);
        FreePayload(item);
    }
    queue.flush();  // payloads freed here; the leak checker sees any left
    EXPECT_EQ(queue.isEmpty(), 1);
    EXPECT_EQ(queue.GetSize(), 0);
    Item item = MakeItem(0, 9, 3);
    EXPECT_EQ(queue.AddItem(&item), 0);  // stored items left at destruction go with the derived queue
    FreePayload(item);
}

// Two producers on their own threads offer items (retrying while the queue
// is full, freeing their own copy after each offer) and the taker checks
// that each producer's items come whole and in order.
TEST(Queue, DeepCopiesFromTwoProducerThreads) {
    constexpr uint32_t kPerProducer = 1500;
    ItemQueue queue(16);
    auto produce = [&](uint32_t producer) {
        for (uint32_t seq = 0; seq < kPerProducer; ++seq) {
            Item item = MakeItem(producer, seq, 1 + (seq * 7) % 300);
            while (queue.AddItem(&item) != 0) std::this_thread::yield();
            std::memset(item.data, 0, item.length);
            FreePayload(item);
        }
    };
    std::thread a(produce, 1u), b(produce, 2u);

    uint32_t next[3] = {0, 0, 0};
    uint32_t taken = 0;
    bool allIntact = true, allInOrder = true;
    while (taken < 2 * kPerProducer) {
        Item out{0, 0, nullptr, 0};
        if (queue.GetItem(&out) != 0) {
            std::this_thread::yield();
            continue;
        }
        ++taken;
        allIntact = allIntact && out.length == 1 + (out.sequence * 7) % 300 && PayloadIntact(out);
        allInOrder = allInOrder && (out.producer == 1 || out.producer == 2) && out.sequence == next[out.producer];
        if (out.producer == 1 || out.producer == 2) next[out.producer] = out.sequence + 1;
        FreePayload(out);
    }
    a.join();
    b.join();
    EXPECT_TRUE(allIntact);
    EXPECT_TRUE(allInOrder);
    EXPECT_EQ(next[1], kPerProducer);
    EXPECT_EQ(next[2], kPerProducer);
    EXPECT_EQ(queue.isEmpty(), 1);
}

}  // namespace
