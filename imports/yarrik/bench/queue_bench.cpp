// The copying queue against a bare mutex-guarded deque doing the same deep
// copies, one producer and one taker thread, export-sized payloads. Like
// the queue, whose item hooks make every stored copy an object of its own,
// the bare deque keeps each copy in an item made for it ("vs_bare"); the
// bare deque that keeps its copies inside itself is reported beside it
// ("vs_bare_by_value").
#include "imports/yarrik/queue.h"
#include "testing/support/against_bare.h"
#include "testing/support/thread_placement.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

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

// A stored copy: inside the deque, or an item of its own on the heap.
Item& Stored(Item& i) { return i; }
Item& Stored(Item* i) { return *i; }
Item* NewStored(const Item& src, Item*) { return new Item(Copy(src)); }
Item NewStored(const Item& src, Item) { return Copy(src); }
void DeleteStored(Item* i) {
    delete[] i->data;
    delete i;
}
void DeleteStored(Item& i) { delete[] i.data; }

template <typename Stored_>
class BareQueue {
public:
    explicit BareQueue(size_t capacity) : capacity_(capacity) {}
    ~BareQueue() {
        for (Stored_& i : items_) DeleteStored(i);
    }
    bool Add(const Item& item) {
        Stored_ copy = NewStored(item, Stored_{});
        std::lock_guard<std::mutex> g(lock_);
        if (items_.size() >= capacity_) {
            DeleteStored(copy);
            return false;
        }
        items_.push_back(copy);
        return true;
    }
    bool Get(Item* out) {
        Stored_ stored;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (items_.empty()) return false;
            stored = items_.front();
            items_.pop_front();
        }
        delete[] out->data;
        *out = Copy(Stored(stored));
        DeleteStored(stored);
        return true;
    }

private:
    size_t capacity_;
    std::mutex lock_;
    std::deque<Stored_> items_;
};

constexpr int kItems = 2000;

// Every exchange, of each queue, runs its taker (this thread) and its
// producer on the same two CPUs.
testutil::TwoCpus g_place;

// One producer thread adds kItems payloads while this thread takes them.
template <typename Add, typename Get>
void Exchange(const std::vector<uint8_t>& payload, Add add, Get get) {
    const uint32_t length = static_cast<uint32_t>(payload.size());
    std::thread producer([&] {
        testutil::PinCallingThreadTo(g_place.second);
        for (int i = 0; i < kItems; ++i) {
            Item item{static_cast<uint32_t>(i), const_cast<uint8_t*>(payload.data()), length};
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

// Each iteration runs the same exchange through the three queues, the order
// turning, so all see the same payloads and the same machine state. The
// reported time is the library queue's, "vs_bare" its ratio to the bare
// deque of items made for each copy.
void QueueVersusBareDeque(benchmark::State& state) {
    const uint32_t length = static_cast<uint32_t>(state.range(0));
    std::vector<uint8_t> payload(length, 0x5A);
    testutil::KeepAffinity keep;
    g_place = testutil::PickTwoCpus();
    testutil::PinCallingThreadTo(g_place.first);
    ItemQueue queue(16);
    BareQueue<Item*> bare(16);
    BareQueue<Item> byValue(16);
    std::vector<double> seconds;  // ours, bare, bare by value
    testutil::RunSidesInTurn(
        state, 3,
        [&](int which) {
            switch (which) {
            case 0:
                Exchange(
                    payload, [&](const Item& i) { return queue.AddItem(&i) == 0; },
                    [&](Item* out) { return queue.GetItem(out) == 0; });
                break;
            case 1:
                Exchange(
                    payload, [&](const Item& i) { return bare.Add(i); }, [&](Item* out) { return bare.Get(out); });
                break;
            default:
                Exchange(
                    payload, [&](const Item& i) { return byValue.Add(i); },
                    [&](Item* out) { return byValue.Get(out); });
                break;
            }
        },
        seconds);
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetBytesProcessed(state.iterations() * kItems * static_cast<int64_t>(length));
    state.counters["vs_bare"] = seconds[1] > 0 ? seconds[0] / seconds[1] : 0;
    state.counters["vs_bare_by_value"] = seconds[2] > 0 ? seconds[0] / seconds[2] : 0;
}

BENCHMARK(QueueVersusBareDeque)->Arg(4096)->Arg(65536)->UseManualTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
