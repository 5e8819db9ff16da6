// The copying queue against a bare mutex-guarded deque doing the same deep
// copies, one producer and one taker thread, export-sized payloads.
#include "imports/yarrik/queue.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct Item {
    uint32_t sequence;
    uint8_t* data;
    uint32_t length;
};

Item Copy(const Item& src) {
    Item dst{src.sequence, new uint8_t[src.length], src.length};
    std::memcpy(dst.data, src.data, src.length);
    return dst;
}

class ItemQueue : public CQueue {
public:
    using CQueue::CQueue;
    ~ItemQueue() override { flush(); }

protected:
    void CreateItem(void** item) override { *item = new Item{0, nullptr, 0}; }
    void DeleteItem(void* item) override {
        auto* it = static_cast<Item*>(item);
        delete[] it->data;
        delete it;
    }
    void CopyItem(const void* from, void* to) override {
        const auto* src = static_cast<const Item*>(from);
        auto* dst = static_cast<Item*>(to);
        delete[] dst->data;
        *dst = Copy(*src);
    }
};

class BareQueue {
public:
    explicit BareQueue(size_t capacity) : capacity_(capacity) {}
    ~BareQueue() {
        for (Item& i : items_) delete[] i.data;
    }
    bool Add(const Item& item) {
        Item copy = Copy(item);
        std::lock_guard<std::mutex> g(lock_);
        if (items_.size() >= capacity_) {
            delete[] copy.data;
            return false;
        }
        items_.push_back(copy);
        return true;
    }
    bool Get(Item* out) {
        Item stored;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (items_.empty()) return false;
            stored = items_.front();
            items_.pop_front();
        }
        delete[] out->data;
        *out = Copy(stored);
        delete[] stored.data;
        return true;
    }

private:
    size_t capacity_;
    std::mutex lock_;
    std::deque<Item> items_;
};

constexpr int kItems = 2000;

template <typename Add, typename Get>
void Exchange(benchmark::State& state, Add add, Get get) {
    const uint32_t length = static_cast<uint32_t>(state.range(0));
    std::vector<uint8_t> payload(length, 0x5A);
    for (auto _ : state) {
        std::thread producer([&] {
            for (int i = 0; i < kItems; ++i) {
                Item item{static_cast<uint32_t>(i), payload.data(), length};
                while (!add(item)) std::this_thread::yield();
            }
        });
        Item out{0, nullptr, 0};
        for (int taken = 0; taken < kItems;)
            if (get(&out)) ++taken;
            else std::this_thread::yield();
        delete[] out.data;
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetBytesProcessed(state.iterations() * kItems * static_cast<int64_t>(length));
}

void BM_CQueue(benchmark::State& state) {
    ItemQueue queue(16);
    Exchange(
        state, [&](const Item& i) { return queue.AddItem(&i) == 0; },
        [&](Item* out) { return queue.GetItem(out) == 0; });
}

void BM_BareDeque(benchmark::State& state) {
    BareQueue queue(16);
    Exchange(
        state, [&](const Item& i) { return queue.Add(i); }, [&](Item* out) { return queue.Get(out); });
}

BENCHMARK(BM_BareDeque)->Arg(4096)->Arg(65536)->UseRealTime();
BENCHMARK(BM_CQueue)->Arg(4096)->Arg(65536)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
