// 16 channels of 704 x 480 live pictures of a simulated QD recorder through
// the protocol client's callback, the QD client, PutQDFrame (one conversion
// reading the bottom-up rows, the pool's store) and the display worker to a
// counting painter, against the bare RGB24-to-I420 conversion of the same
// bottom-up pictures by libswscale (xvidcore converts from planar pictures
// only) in the same run. "vs_bare" is the ratio of the two wall times.
#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cstring>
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
    void Convert(const uint8_t* bottomUp) {
        const uint8_t* in[1] = {bottomUp + size_t(kH - 1) * kW * 3};
        const int inStride[1] = {-kW * 3};
        uint8_t* out[3] = {m_i420.data(), m_i420.data() + size_t(kW) * kH, m_i420.data() + size_t(kW) * kH * 5 / 4};
        const int outStride[3] = {kW, kW / 2, kW / 2};
        sws_scale(m_sws, in, inStride, 0, kH, out, outStride);
        benchmark::DoNotOptimize(m_i420.data());
    }

private:
    SwsContext* m_sws;
    std::vector<uint8_t> m_i420;
};

void QdLivePictures(benchmark::State& state) {
    QdPath path;
    BareConverter bare;
    if (!bare.Ready()) {
        state.SkipWithError("no libswscale context");
        return;
    }
    if (!path.Round()) {
        state.SkipWithError("no pictures reached the painter");
        return;
    }
    double oursSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!path.Round()) {
            state.SkipWithError("a picture did not reach the painter");
            return;
        }
        const auto t1 = Clock::now();
        for (int c = 0; c < kChannels; ++c) bare.Convert(path.bottomUp[size_t(c)].data());
        const auto t2 = Clock::now();
        const double ours = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += ours;
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(ours);
    }
    state.counters["vs_bare"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
    state.counters["pictures"] = benchmark::Counter(double(state.iterations()) * kChannels, benchmark::Counter::kIsRate);
}
BENCHMARK(QdLivePictures)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
