// Answers a day's event query the way the backup search worker asks it (the
// first page, then every next page until none is left, into the worker's
// 6,000-byte record buffer) from a generated store whose pictures and
// motion events span the day, against plain sequential read() of the event
// files that day spans, and reports the query's time as a multiple of the
// plain read's.
//
// Store size: --store-bytes=N or ZR_BENCH_STORE_BYTES (default 1 GiB).
#include "libs/dornik/bench/bench_store.h"
#include "libs/dornik/dornik.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>

namespace {

using namespace dornik_bench;

constexpr uint32_t kEventEverySec = 30;
constexpr uint32_t kRecordBuffer = 6000;
BenchStore* g_store = nullptr;

void BM_DayEventPages(benchmark::State& state) {
    CDornik d;
    if (d.OpenDB(g_store->root.c_str()) != 1) {
        state.SkipWithError("store does not open");
        return;
    }
    uint8_t records[kRecordBuffer];
    const int32_t from = static_cast<int32_t>(kT0), to = static_cast<int32_t>(kT0 + 86400);
    int64_t listed = 0;
    for (auto _ : state) {
        int n = d.GetEventLogInfo(721, &from, -1, 1, records, sizeof records, &to);
        while (n > 0) {
            listed += n;
            n = d.GetEventLogInfo(723, &from, -1, 1, records, sizeof records, &to);
        }
        benchmark::DoNotOptimize(records);
    }
    state.counters["events"] = static_cast<double>(listed) / static_cast<double>(state.iterations());
}

void BM_PlainReadEventFiles(benchmark::State& state) {
    std::vector<uint8_t> buf(1024 * 1024);
    for (auto _ : state) {
        if (ReadFilesPlain(g_store->eventFiles, buf) < 0) {
            state.SkipWithError("open failed");
            return;
        }
        benchmark::DoNotOptimize(buf.data());
    }
}

BENCHMARK(BM_DayEventPages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadEventFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the usual table, then the query's time against the plain read's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) m_Time[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double query = m_Time["BM_DayEventPages/real_time"];
        const double plain = m_Time["BM_PlainReadEventFiles/real_time"];
        if (query > 0 && plain > 0) std::cout << "day event pages / plain read of the event files: " << query / plain << " x\n";
    }

private:
    std::map<std::string, double> m_Time;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    BenchStoreShape shape;
    shape.bytes = StoreBytesArgument(argc, argv, &args);
    const uint64_t frames = std::max<uint64_t>(1, shape.bytes / (kPayload + 80));
    shape.stepUsec = static_cast<uint32_t>(86400ull * 1000000 / frames);  // the pictures span the day
    shape.eventEverySec = kEventEverySec;
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    BenchStore store;
    if (!MakeBenchStore(store, shape)) {
        std::cerr << "cannot write the benchmark store\n";
        return 1;
    }
    g_store = &store;
    std::cout << "store: " << store.dataFiles.size() << " data boxes, " << store.bytes << " bytes, "
              << store.eventFiles.size() << " event files\n";
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
