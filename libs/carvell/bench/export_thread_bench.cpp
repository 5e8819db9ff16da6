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

#include "libs/carvell/bench/median.h"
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

using Clock = std::chrono::steady_clock;

// The export: from the moment the producer may offer (the start waits for
// the worker up to 100 ms) until the job is done. The job's end is looked
// at every 100 us rather than spun for, so that the waiting thread takes no
// processor from the export's own threads.
double ExportSeconds(const std::vector<export_host::StreamChunk>& stream, const fs::path& dir) {
    CExportQueue queue(16);
    CExportThread thread(&queue);
    thread.Create();
    thread.AddJob(new tagEXPORT_LISTS(export_host::Job("Bench", (dir / "out").string(), EXPORT_FORMAT_EXP, kStart)));
    thread.OnExportStart(0);
    const auto start = Clock::now();
    export_host::OfferStream(queue, stream, 1, 0, false, 0);
    while (thread.GetJobItem(0)->dwStatus == EXPORT_STATUS_RUNNING ||
           thread.GetJobItem(0)->dwStatus == EXPORT_STATUS_READY)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    thread.Destroy();
    return seconds;
}

// The plain write of the same record bytes, one write(2) a record.
double PlainWriteSeconds(const std::vector<export_host::StreamChunk>& stream, const fs::path& raw, uint64_t* bytes) {
    const auto start = Clock::now();
    const int fd = ::open(raw.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    *bytes = 0;
    for (const auto& c : stream)
        if (!c.payload.empty()) *bytes += uint64_t(::write(fd, c.payload.data(), c.payload.size()));
    ::fdatasync(fd);  // as the export file reaches the disc before it closes
    ::close(fd);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each iteration runs the export and the plain write once, the order turning,
// each from the same state: no file of its name, and no dirty pages of an
// earlier write still being flushed. The ratio is the median of the
// iterations' ratios.
void BM_ExportThreadVersusPlainWrite(benchmark::State& state) {
    static const std::vector<export_host::StreamChunk> stream = MakeStream();
    const fs::path dir = fs::temp_directory_path() / ("carvell_thread_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path raw = dir / "plain.raw";
    std::vector<double> ratios;
    uint64_t bytes = 0;
    bool exportFirst = true;
    for (auto _ : state) {
        double e = 0, p = 0;
        for (int k = 0; k < 2; ++k) {
            fs::remove_all(dir / "out");
            fs::remove(raw);
            ::sync();
            if ((k == 0) == exportFirst) {
                e = ExportSeconds(stream, dir);
            } else {
                p = PlainWriteSeconds(stream, raw, &bytes);
            }
        }
        exportFirst = !exportFirst;
        if (p > 0) ratios.push_back(e / p);
        state.SetIterationTime(e);
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["ratio_vs_plain_write"] = carvell_bench::Median(ratios);
    fs::remove_all(dir);
}
BENCHMARK(BM_ExportThreadVersusPlainWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

}  // namespace

BENCHMARK_MAIN();
