// A 10-minute 704x480 H.264 export offered to the export queue and written
// by the export thread, against a plain sequential write(2) of the same
// record bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "libs/carvell/export_thread.h"
#include "testing/export_host/export_host.h"
#include "testing/media/test_media.h"

namespace {

using namespace carvell;
namespace fs = std::filesystem;
constexpr uint32_t kStart = 1706702400;

std::vector<export_host::StreamChunk> MakeStream() {
    const auto& video = test_media::CachedH264Stream(704, 480);
    exp_writer::CExpTestWriter w("TK2555", 4);
    w.SetKeyFrameExtra(16);
    const int64_t frames = 600LL * 30000 / 1001;
    for (int64_t i = 0; i < frames; ++i) {
        const size_t u = size_t(i) % video.units.size();
        exp_writer::ExpWriterRecord r;
        r.type = 1;
        r.frameKind = video.key[u] ? 0 : 1;
        const int64_t micros = i * 1001000000 / 30000;
        r.time = kStart + uint32_t(micros / 1000000);
        r.micros = uint32_t(micros % 1000000);
        r.width = 704;
        r.height = 480;
        r.payload = video.units[u];
        w.Add(r);
    }
    return export_host::CutExport(w);
}

void BM_ExportThreadVersusPlainWrite(benchmark::State& state) {
    static const std::vector<export_host::StreamChunk> stream = MakeStream();
    const fs::path dir = fs::temp_directory_path() / ("carvell_thread_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path raw = dir / "plain.raw";
    double exportSeconds = 0, plainSeconds = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        ::sync();
        CExportQueue queue(16);
        CExportThread thread(&queue);
        thread.Create();
        thread.AddJob(new tagEXPORT_LISTS(export_host::Job("Bench", (dir / "out").string(), EXPORT_FORMAT_EXP, kStart)));
        // From the moment the producer may offer (the start waits for the
        // worker up to 100 ms).
        thread.OnExportStart(0);
        auto start = std::chrono::steady_clock::now();
        export_host::OfferStream(queue, stream, 1, 0, false, 0);
        while (thread.GetJobItem(0)->dwStatus == EXPORT_STATUS_RUNNING ||
               thread.GetJobItem(0)->dwStatus == EXPORT_STATUS_READY)
            std::this_thread::yield();
        const double e = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        thread.Destroy();

        // The plain write starts as the export did: no file of that name,
        // and no dirty pages of the previous write still being flushed.
        fs::remove(raw);
        ::sync();
        start = std::chrono::steady_clock::now();
        const int fd = ::open(raw.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        bytes = 0;
        for (const auto& c : stream)
            if (!c.payload.empty()) bytes += uint64_t(::write(fd, c.payload.data(), c.payload.size()));
        ::fdatasync(fd);  // as the export file reaches the disc before it closes
        ::close(fd);
        const double p = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        exportSeconds += e;
        plainSeconds += p;
        state.SetIterationTime(e);
        fs::remove_all(dir / "out");
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["ratio_vs_plain_write"] = plainSeconds > 0 ? exportSeconds / plainSeconds : 0;
    fs::remove_all(dir);
}
BENCHMARK(BM_ExportThreadVersusPlainWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
