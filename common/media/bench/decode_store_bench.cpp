// Decode-and-store of H.264 through the wrapper and the frame pool against
// bare libavcodec decoding of the same stream in the same run, and the cost
// of the pool's exchange when eight threads store at once, against one bare
// lock and against bare locks laid out as the pool's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "common/media/frame_pool.h"
#include "common/media/h264_decoder.h"
#include "testing/media/bare_decoder.h"
#include "testing/media/test_media.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each iteration decodes the same unit both ways; the reported time is the
// wrapper-and-pool path, "vs_bare" its ratio to bare libavcodec.
void DecodeAndStore(benchmark::State& state) {
    const auto& video = test_media::CachedH264Stream(int(state.range(0)), int(state.range(1)));
    media::CFramePool pool;
    pool.Allocate();
    media::CH264Decoder decoder;
    decoder.Open();
    test_media::CBareH264Decoder bare;
    double wrapperSeconds = 0, bareSeconds = 0;
    size_t i = 0;
    for (auto _ : state) {
        const auto& unit = video.units[i++ % video.units.size()];
        const auto t0 = Clock::now();
        int32_t w = 0, h = 0;
        if (decoder.Decode(1, pool.GetWorkBuffer(1), media::kFrameBufferSize, &w, &h, unit.data(), int32_t(unit.size()),
                           TRUE))
            pool.Store(1, 0, uint32_t(w), uint32_t(h), 0, 0);
        const auto t1 = Clock::now();
        bare.Decode(unit);
        const auto t2 = Clock::now();
        const double wrapper = std::chrono::duration<double>(t1 - t0).count();
        wrapperSeconds += wrapper;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(wrapper);
    }
    state.counters["vs_bare"] = bareSeconds > 0 ? wrapperSeconds / bareSeconds : 0;
}

media::CFramePool& SharedPool() {
    static media::CFramePool pool;
    static std::once_flag once;
    std::call_once(once, [] { pool.Allocate(); });
    return pool;
}

// One store per iteration from each of eight threads (work buffers 1..8),
// with a reader fetching on every thread's channel now and then.
void PoolExchange(benchmark::State& state) {
    auto& pool = SharedPool();
    const int work = state.thread_index() + 1;
    const int ch = state.thread_index();
    uint32_t n = 0;
    for (auto _ : state) {
        pool.Store(work, ch, 704, 480, 0, n);
        if ((++n & 15) == 0) {
            const uint8_t* p = pool.Fetch(ch, nullptr, nullptr, nullptr, nullptr);
            benchmark::DoNotOptimize(p);
            pool.Release(p);
        }
    }
}

// What a bare store moves: the picture's pointer exchanged with the
// decoder's, and the picture's size, kind and times written beside it.
struct BareSlot {
    uint8_t* picture = nullptr;
    uint32_t width = 0, height = 0, kind = 0, frameTime = 0, arrivalTime = 0;
};

void BareStore(BareSlot& slot, uint8_t*& work, uint32_t frameTime) {
    std::swap(slot.picture, work);
    slot.width = 704;
    slot.height = 480;
    slot.kind = 0;
    slot.frameTime = frameTime;
    slot.arrivalTime = 0;
    benchmark::ClobberMemory();
}

// The same pattern on a bare mutex: a store swaps the pointers and writes
// the picture's values under the lock, a reader takes the slot's pointer
// under the lock and lets it go under the lock again.
void BareLockedSwap(benchmark::State& state) {
    static std::mutex lock;
    static BareSlot slots[8];
    static uint8_t* work[8];
    static uint32_t readers[8];
    const int t = state.thread_index();
    uint32_t n = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> guard(lock);
            BareStore(slots[t], work[t], n);
        }
        if ((++n & 15) == 0) {
            const uint8_t* p;
            {
                std::lock_guard<std::mutex> guard(lock);
                p = slots[t].picture;
                ++readers[t];
            }
            benchmark::DoNotOptimize(p);
            std::lock_guard<std::mutex> guard(lock);
            --readers[t];
            benchmark::ClobberMemory();
        }
    }
}

// The same pattern on a bare mutex per channel, as the pool locks: a store
// swaps the pointers and writes the values under its channel's lock, a
// reader takes the slot's pointer and counts itself under that lock and lets
// go under it again.
void BareChannelLockedSwap(benchmark::State& state) {
    struct alignas(64) Channel {
        std::mutex lock;
        BareSlot slot;
        uint8_t* work = nullptr;
        uint32_t readers = 0;
    };
    static Channel channels[8];
    Channel& channel = channels[state.thread_index()];
    uint32_t n = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> guard(channel.lock);
            BareStore(channel.slot, channel.work, n);
        }
        if ((++n & 15) == 0) {
            const uint8_t* p;
            {
                std::lock_guard<std::mutex> guard(channel.lock);
                p = channel.slot.picture;
                ++channel.readers;
            }
            benchmark::DoNotOptimize(p);
            std::lock_guard<std::mutex> guard(channel.lock);
            --channel.readers;
            benchmark::ClobberMemory();
        }
    }
}

}  // namespace

BENCHMARK(DecodeAndStore)->Args({704, 480})->Args({1920, 1080})->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PoolExchange)->Threads(8)->UseRealTime();
BENCHMARK(BareLockedSwap)->Threads(8)->UseRealTime();
BENCHMARK(BareChannelLockedSwap)->Threads(8)->UseRealTime();
BENCHMARK_MAIN();
