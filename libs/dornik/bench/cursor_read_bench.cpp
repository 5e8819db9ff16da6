// Reads every frame of a generated store forward through the frame cursor
// and through the exported reader's frame reads (one read per frame into the
// caller's buffer), against plain sequential read() of the same data files,
// and reports each throughput as a share of the plain read's.
//
// Store size: --store-bytes=N or ZR_BENCH_STORE_BYTES (default 1 GiB). The
// store is written under the temporary folder and removed afterwards.
#include "libs/dornik/dornik.h"
#include "libs/dornik/zrxdb.h"
#include "testing/store/store_writer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <map>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace dornik;

constexpr uint32_t kPayload = 256 * 1024;
constexpr uint32_t kBoxBytes = 64u * 1024 * 1024;
constexpr uint32_t kT0 = 1700000000;

struct BenchStore {
    std::string root;
    std::vector<std::string> dataFiles;
    uint64_t bytes = 0;
    ~BenchStore() {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
};

BenchStore* g_store = nullptr;

bool MakeStore(BenchStore& s, uint64_t size) {
    std::string tmpl = (fs::temp_directory_path() / "dornik-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return false;
    s.root = tmpl;
    const uint32_t perBox = kBoxBytes / (kPayload + 80);
    const uint64_t frames = std::max<uint64_t>(1, size / (kPayload + 80));
    store_writer::Scene scene;
    uint32_t sec = kT0;
    for (uint64_t done = 0, box = 1; done < frames; ++box) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(perBox, frames - done));
        store_writer::Box b;
        b.fileNumber = static_cast<uint32_t>(box);
        b.frames = store_writer::Run(sec, n, 40000, {0, 1, 2, 3}, kPayload);
        // Every channel gets a key frame every tenth of its frames, so every frame plays.
        for (uint32_t i = 0; i < n; ++i) b.frames[i].frameKind = (i / 4) % 10 == 0 ? 0 : 1;
        sec = b.frames.back().sec + 1;
        scene.continuous.ring.push_back(std::move(b));
        done += n;
    }
    scene.continuous.newest = static_cast<uint32_t>(scene.continuous.ring.size() - 1);
    if (!store_writer::WriteStore({s.root}, scene)) return false;
    for (const auto& b : scene.continuous.ring) {
        char name[32];
        std::snprintf(name, sizeof name, "/sacondb/sa%09u.dat", b.fileNumber);
        s.dataFiles.push_back(s.root + name);
        s.bytes += fs::file_size(s.dataFiles.back());
    }
    return true;
}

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
        for (const auto& path : g_store->dataFiles) {
            int fd = ::open(path.c_str(), O_RDONLY);
            if (fd < 0) {
                state.SkipWithError("open failed");
                return;
            }
            ssize_t n;
            while ((n = ::read(fd, buf.data(), buf.size())) > 0) bytes += static_cast<uint64_t>(n);
            ::close(fd);
        }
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
    uint64_t size = 1ull << 30;
    if (const char* env = std::getenv("ZR_BENCH_STORE_BYTES")) size = std::strtoull(env, nullptr, 10);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--store-bytes=", 14) == 0)
            size = std::strtoull(argv[i] + 14, nullptr, 10);
        else
            args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    BenchStore store;
    if (!MakeStore(store, size)) {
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
