// Answers a day's event query the way the backup search worker asks it (the
// first page, then every next page until none is left, into the worker's
// 6,000-byte record buffer) from a generated store whose pictures and
// motion events span the day, against two plain reads, and reports the
// query's time as a multiple of each:
// - the event files that day spans, read whole (the event records alone);
// - every input the query has to read, each file opened, read once and
//   closed: the store's header file with its box table, the headers of the
//   newest box's index and smart-search files that opening the store reads,
//   the event files whole, and of each time-table file the minutes from the
//   first to the last event of the day in it (each event is delivered only
//   when its minute has recording). Re-reads of a header that the store
//   makes to notice a recorder's changes are ours to pay and not in it.
//
// Store size: --store-bytes=N or ZR_BENCH_STORE_BYTES (default 1 GiB).
#include "libs/dornik/bench/bench_store.h"
#include "libs/dornik/dornik.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <sys/stat.h>

namespace {

using namespace dornik_bench;

constexpr uint32_t kEventEverySec = 30;
constexpr uint32_t kRecordBuffer = 6000;
constexpr uint32_t kDayFrom = kT0, kDayTo = kT0 + 86400;  // the day asked for
BenchStore* g_store = nullptr;

void BM_DayEventPages(benchmark::State& state) {
    CDornik d;
    if (d.OpenDB(g_store->root.c_str()) != 1) {
        state.SkipWithError("store does not open");
        return;
    }
    uint8_t records[kRecordBuffer];
    const int32_t from = static_cast<int32_t>(kDayFrom), to = static_cast<int32_t>(kDayTo);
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

// One byte range of a file that the query reads.
struct FileRange {
    std::string path;
    uint64_t offset = 0;
    uint64_t length = 0;
};
std::vector<FileRange> g_QueryInputs;

uint64_t SizeOf(const std::string& path) {
    std::error_code ec;
    const uintmax_t n = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<uint64_t>(n);
}

// The inputs of the query of [from, to) in the store, as the header above lists them.
std::vector<FileRange> QueryInputs(const BenchStore& s, uint32_t from, uint32_t to) {
    std::vector<FileRange> in;
    auto whole = [&](const std::string& path) { in.push_back({path, 0, SizeOf(path)}); };
    whole(s.root + "/sacondb.fix");
    std::string newest = s.dataFiles.back();
    newest.resize(newest.size() - 4);  // without ".dat"
    constexpr uint64_t kHeader = 64;
    in.push_back({newest + ".idx", 0, kHeader});
    in.push_back({newest + ".smt", 0, kHeader});
    for (const auto& f : s.eventFiles) whole(f);
    // Per UTC day file, the first and last minute that holds an event of the range.
    constexpr uint64_t kMinuteBytes = 28;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> minutes;  // day start -> first, last minute
    for (uint32_t t : s.eventSecs) {
        if (t < from || t >= to || t > s.lastSec) continue;
        const uint32_t day = t - t % 86400, m = (t - day) / 60;
        auto [it, fresh] = minutes.try_emplace(day, m, m);
        if (!fresh) it->second = {std::min(it->second.first, m), std::max(it->second.second, m)};
    }
    for (const auto& [day, range] : minutes) {
        const time_t t = static_cast<time_t>(day);
        struct tm utc {};
        gmtime_r(&t, &utc);
        char name[64];
        std::snprintf(name, sizeof name, "/timetable/sacondb/%04d%02d%02d.tlm", utc.tm_year + 1900, utc.tm_mon + 1,
                      utc.tm_mday);
        in.push_back({s.root + name, range.first * kMinuteBytes, (range.second - range.first + 1) * kMinuteBytes});
    }
    return in;
}

void BM_PlainReadQueryInputs(benchmark::State& state) {
    std::vector<uint8_t> buf(1024 * 1024);
    for (auto _ : state) {
        for (const FileRange& r : g_QueryInputs) {
            const int fd = ::open(r.path.c_str(), O_RDONLY);
            if (fd < 0 || r.length > buf.size() ||
                ::pread(fd, buf.data(), r.length, static_cast<off_t>(r.offset)) != static_cast<ssize_t>(r.length)) {
                if (fd >= 0) ::close(fd);
                state.SkipWithError("a query input does not read");
                return;
            }
            ::close(fd);
        }
        benchmark::DoNotOptimize(buf.data());
    }
}

BENCHMARK(BM_DayEventPages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadEventFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainReadQueryInputs)->Unit(benchmark::kMillisecond)->UseRealTime();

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
        const double inputs = m_Time["BM_PlainReadQueryInputs/real_time"];
        if (query > 0 && plain > 0) std::cout << "day event pages / plain read of the event files: " << query / plain << " x\n";
        if (query > 0 && inputs > 0) std::cout << "day event pages / plain read of the query's inputs: " << query / inputs << " x\n";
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
    g_QueryInputs = QueryInputs(store, kDayFrom, kDayTo);
    uint64_t inputBytes = 0;
    for (const FileRange& r : g_QueryInputs) inputBytes += r.length;
    std::cout << "store: " << store.dataFiles.size() << " data boxes, " << store.bytes << " bytes, "
              << store.eventFiles.size() << " event files; the query reads " << inputBytes << " bytes of "
              << g_QueryInputs.size() << " files\n";
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
