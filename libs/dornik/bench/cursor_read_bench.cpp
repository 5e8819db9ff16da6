// Reads every frame of a generated store forward through the frame cursor
// and through the exported reader's frame reads (one read per frame into the
// caller's buffer), against plain sequential read() of the same data files,
// and reports each throughput as a share of the plain read's.
//
// Store size: --store-bytes=N or ZR_BENCH_STORE_BYTES (default 1 GiB). The
// store is written under the temporary folder and removed afterwards; its
// generation is shared with the other store benchmarks (bench_store.h).
#include "libs/dornik/bench/bench_store.h"
#include "libs/dornik/dornik.h"
#include "libs/dornik/zrxdb.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <map>
#include <unistd.h>

namespace {

using namespace dornik;
using namespace dornik_bench;

BenchStore* g_store = nullptr;

void BM_CursorRead(benchmark::State& state) {
    CZRXDB db;
    if (db.Open(0, g_store->root) != DB_OK) {
        state.SkipWithError("store does not open");
        return;
    }
    std::vector<uint8_t> buf(2 * 1024 * 1024 + 1);
    uint64_t bytes = 0;
    for (auto _ : state) {
        DBKey key;
        key.Clear();
        key.SetTime(kT0, 0);
        int r = db.FindFirstIdxInfo(key, CZRXDB::FORWARD);
        while (r == DB_OK) {
            FrameInfo info;
            if (db.ReadData(key, info, buf.data(), static_cast<uint32_t>(buf.size())) != DB_OK) {
                state.SkipWithError("frame read failed");
                return;
            }
            bytes += kFrameHdrSize + info.PayloadLength();
            key.SetChannel(DBKey::kAnyChannel);
            r = db.GetNextIdxInfo(key);
        }
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_GetDataForward(benchmark::State& state) {
    CDornik d;
    if (d.OpenDB(g_store->root.c_str()) != 1) {
        state.SkipWithError("store does not open");
        return;
    }
    std::vector<uint8_t> buf(2 * 1024 * 1024 + 1);
    uint8_t head[24];
    const uint32_t size = static_cast<uint32_t>(buf.size());
    uint64_t bytes = 0;
    for (auto _ : state) {
        int32_t t = static_cast<int32_t>(kT0);
        int r = d.GetData(0, &t, 0xF, 0, 0, -1, head, sizeof head, buf.data(), size);
        while (r == 0) {
            bytes += kFrameHdrSize + win::LoadLE32(head + 8) - CDornik::kFramePrefixSize;
            r = d.GetData(1, &t, 0xF, 0, 0, -1, head, sizeof head, buf.data(), size);
        }
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_PlainRead(benchmark::State& state) {
    std::vector<uint8_t> buf(1024 * 1024);
    uint64_t bytes = 0;
    for (auto _ : state) {
        const int64_t n = ReadFilesPlain(g_store->dataFiles, buf);
        if (n < 0) {
            state.SkipWithError("open failed");
            return;
        }
        bytes += static_cast<uint64_t>(n);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

BENCHMARK(BM_CursorRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetDataForward)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the usual table, then the cursor's throughput against the plain read.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end()) m_Rate[r.benchmark_name()] = it->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double cursor = m_Rate["BM_CursorRead/real_time"], plain = m_Rate["BM_PlainRead/real_time"];
        const double reader = m_Rate["BM_GetDataForward/real_time"];
        if (cursor > 0 && plain > 0)
            std::cout << "cursor read / plain read throughput: " << 100.0 * cursor / plain << " %\n";
        if (reader > 0 && plain > 0)
            std::cout << "GetData forward / plain read throughput: " << 100.0 * reader / plain << " %\n";
    }

private:
    std::map<std::string, double> m_Rate;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    const uint64_t size = StoreBytesArgument(argc, argv, &args);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    BenchStore store;
    if (!MakeBenchStore(store, BenchStoreShape{size})) {
        std::cerr << "cannot write the benchmark store\n";
        return 1;
    }
    g_store = &store;
    std::cout << "store: " << store.dataFiles.size() << " data boxes, " << store.bytes << " bytes\n";
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
