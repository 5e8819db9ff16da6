// 16 channels of 704 x 480 live pictures of a simulated QD recorder through
// the protocol client's callback, the QD client, PutQDFrame (one conversion
// reading the bottom-up rows, the pool's store) and the display worker to a
// counting painter, in the same run against
// - the same hand-offs done bare: a thread that is given the round converts
//   each picture with libswscale (bottom-up by a negative stride) into a
//   work buffer, swaps it into the channel's slot under a lock and wakes a
//   display thread, which takes the slot under the lock and counts it
//   ("vs_bare_pipeline", the same work);
// - libswscale's conversion of the same pictures alone, the least any
//   picture takes ("vs_bare").
// xvidcore converts from planar pictures only. Ratios of wall times.
#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "orvik/core/net/tests/qd_video_site.h"
#include "testing/pipeline/counting_painter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 704, kH = 480, kChannels = 16;

std::vector<uint8_t> Picture(int seed) {
    std::vector<uint8_t> p(size_t(kW) * kH * 3);
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i / 7 + size_t(seed) * 13);
    return p;
}

struct QdPath {
    QdPath() : painter(false, 0, false) {
        for (int c = 0; c < kChannels; ++c) {
            const std::vector<uint8_t> upright = Picture(c);
            site.sim.SetCameraPicture(c, kW, kH, upright);
            // The rows as the recorder sends them.
            std::vector<uint8_t> rows(upright.size());
            for (int y = 0; y < kH; ++y)
                std::memcpy(rows.data() + size_t(kH - 1 - y) * kW * 3, upright.data() + size_t(y) * kW * 3, kW * 3);
            bottomUp.push_back(std::move(rows));
        }
        site.store.GetTileMap().UpdateVisibleTiles();
        site.video->SetPainter(&painter);
        if (site.client) {
            site.store.SetConnectState(0, 3);
            site.qd->RequestLiveVideo(site.store.GetConnectHandle(0), (1u << kChannels) - 1);
        }
    }
    // One picture of every channel, until each is painted.
    bool Round() {
        int before[kChannels];
        for (int c = 0; c < kChannels; ++c) before[c] = painter.Record(c).count;
        site.sim.SendLivePictures();
        for (int c = 0; c < kChannels; ++c)
            if (!painter.WaitForPaints(c, before[c] + 1, 10000)) return false;
        return true;
    }

    pipeline_doubles::CCountingPainter painter;
    qdtest::QdVideoSite site{"10.40.0.1", kChannels, "qdbench"};
    std::vector<std::vector<uint8_t>> bottomUp;
};

// libswscale's conversion of one bottom-up RGB24 picture to upright I420.
class BareConverter {
public:
    BareConverter()
        : m_sws(sws_getContext(kW, kH, AV_PIX_FMT_BGR24, kW, kH, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr,
                               nullptr)),
          m_i420(size_t(kW) * kH * 3 / 2) {}
    ~BareConverter() { sws_freeContext(m_sws); }
    bool Ready() const { return m_sws != nullptr; }
    void Convert(const uint8_t* bottomUp) { ConvertInto(bottomUp, m_i420.data()); }
    void ConvertInto(const uint8_t* bottomUp, uint8_t* i420) {
        const uint8_t* in[1] = {bottomUp + size_t(kH - 1) * kW * 3};
        const int inStride[1] = {-kW * 3};
        uint8_t* out[3] = {i420, i420 + size_t(kW) * kH, i420 + size_t(kW) * kH * 5 / 4};
        const int outStride[3] = {kW, kW / 2, kW / 2};
        sws_scale(m_sws, in, inStride, 0, kH, out, outStride);
        benchmark::DoNotOptimize(i420);
    }

private:
    SwsContext* m_sws;
    std::vector<uint8_t> m_i420;
};

// The QD path's hand-offs with nothing of ours: a receiving thread, slots
// of converted pictures swapped under a lock, and a display thread.
class BarePipeline {
public:
    explicit BarePipeline(const std::vector<std::vector<uint8_t>>& pictures)
        : m_pictures(pictures),
          m_work(size_t(kW) * kH * 3 / 2),
          m_slots(kChannels, m_work),
          m_shown(m_work),
          m_receiver([this] { Receive(); }),
          m_display([this] { Display(); }) {}
    ~BarePipeline() {
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_receiver.join();
        m_display.join();
    }
    bool Ready() const { return m_converter.Ready(); }
    // One picture of every channel, until each is taken by the display thread.
    bool Round() {
        std::unique_lock lock(m_lock);
        const long target = m_taken + kChannels;
        ++m_rounds;
        m_wake.notify_all();
        return m_done.wait_for(lock, std::chrono::seconds(10), [&] { return m_taken >= target; });
    }

private:
    void Receive() {
        long served = 0;
        for (;;) {
            {
                std::unique_lock lock(m_lock);
                m_wake.wait(lock, [&] { return m_stop || m_rounds > served; });
                if (m_stop) return;
                ++served;
            }
            for (int c = 0; c < kChannels; ++c) {
                m_converter.ConvertInto(m_pictures[size_t(c)].data(), m_work.data());
                {
                    std::lock_guard lock(m_lock);
                    m_slots[size_t(c)].swap(m_work);
                    m_ready.push_back(c);
                }
                m_wake.notify_all();
            }
        }
    }
    void Display() {
        for (;;) {
            int channel;
            {
                std::unique_lock lock(m_lock);
                m_wake.wait(lock, [&] { return m_stop || !m_ready.empty(); });
                if (m_stop) return;
                channel = m_ready.front();
                m_ready.erase(m_ready.begin());
                m_slots[size_t(channel)].swap(m_shown);
                ++m_taken;
            }
            benchmark::DoNotOptimize(m_shown.data());
            m_done.notify_all();
        }
    }

    const std::vector<std::vector<uint8_t>>& m_pictures;
    BareConverter m_converter;
    std::vector<uint8_t> m_work;
    std::vector<std::vector<uint8_t>> m_slots;
    std::vector<uint8_t> m_shown;
    std::mutex m_lock;
    std::condition_variable m_wake, m_done;
    std::vector<int> m_ready;
    long m_rounds = 0, m_taken = 0;
    bool m_stop = false;
    std::thread m_receiver, m_display;
};

void QdLivePictures(benchmark::State& state) {
    QdPath path;
    BareConverter bare;
    if (!bare.Ready()) {
        state.SkipWithError("no libswscale context");
        return;
    }
    BarePipeline pipeline(path.bottomUp);
    if (!path.Round() || !pipeline.Round()) {
        state.SkipWithError("no pictures reached the painter");
        return;
    }
    double oursSeconds = 0, pipelineSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!path.Round()) {
            state.SkipWithError("a picture did not reach the painter");
            return;
        }
        const auto t1 = Clock::now();
        if (!pipeline.Round()) {
            state.SkipWithError("a picture did not reach the bare display thread");
            return;
        }
        const auto t2 = Clock::now();
        for (int c = 0; c < kChannels; ++c) bare.Convert(path.bottomUp[size_t(c)].data());
        const auto t3 = Clock::now();
        const double ours = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += ours;
        pipelineSeconds += std::chrono::duration<double>(t2 - t1).count();
        bareSeconds += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(ours);
    }
    state.counters["vs_bare_pipeline"] = pipelineSeconds > 0 ? oursSeconds / pipelineSeconds : 0;
    state.counters["vs_bare"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
    state.counters["pictures"] =
        benchmark::Counter(double(state.iterations()) * kChannels, benchmark::Counter::kIsRate);
}
BENCHMARK(QdLivePictures)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
