// Answers a day's event query the way the backup search worker asks it (the
// first page, then every next page until none is left, into the worker's
// 6,000-byte record buffer) from a generated store whose pictures and
// motion events span the day, and reports the query's time as a multiple of:
// - the replay of the query's own system calls (the same opens, reads,
//   looks at sizes and folders and closes, in the same order, with no work
//   of ours between them): the same work, so this one measures our code
//   ("vs_syscall_replay");
// - two plain reads, the physical limit: the event files that day spans,
//   read whole (the event records alone), and every input the query has to
//   read, each file opened, read once and closed: the store's header file
//   with its box table, the headers of the newest box's index and
//   smart-search files that opening the store reads, the event files whole,
//   and of each time-table file the minutes from the first to the last event
//   of the day in it (each event is delivered only when its minute has
//   recording). The store's closing and reopening and its re-reads of
//   headers to notice a recorder's changes are not in them.
//
// Store size: --store-bytes=N or ZR_BENCH_STORE_BYTES (default 1 GiB).
#include "libs/dornik/bench/bench_store.h"
#include "libs/dornik/dornik.h"
#include "testing/support/against_bare.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdarg>
#include <dirent.h>
#include <dlfcn.h>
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

// One open, read and close of every query input: false when one does not read.
bool ReadQueryInputs(std::vector<uint8_t>& buf) {
    for (const FileRange& r : g_QueryInputs) {
        const int fd = ::open(r.path.c_str(), O_RDONLY);
        if (fd < 0 || r.length > buf.size() ||
            ::pread(fd, buf.data(), r.length, static_cast<off_t>(r.offset)) != static_cast<ssize_t>(r.length)) {
            if (fd >= 0) ::close(fd);
            return false;
        }
        ::close(fd);
    }
    return true;
}

// ---- the query's own system calls, recorded once and replayed ----------------
//
// The file calls of this program pass through the functions below (they
// take the place of the C library's, which they call). While recording,
// each call with its arguments is kept; the replay makes the same calls in
// the same order with nothing else between them. Both the query and the
// replay pass through the same functions when timed.

enum class CallKind : uint8_t { Open, Pread, Fstat, Stat, Close, OpenDir, ReadDir, CloseDir };
struct RecordedCall {
    CallKind kind;
    int handle;  // the descriptor (or folder stream number) as the query had it
    int flags = 0;
    size_t bytes = 0;
    off_t offset = 0;
    std::string path;
};
bool g_Recording = false;
std::vector<RecordedCall> g_Calls;
std::map<DIR*, int> g_DirNumbers;  // folder streams of the recording, numbered

template <typename F>
F Real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {
int open(const char* path, int flags, ...) {
    static const auto real = Real<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    const int fd = real(path, flags, mode);
    if (g_Recording) g_Calls.push_back({CallKind::Open, fd, flags, 0, 0, path});
    return fd;
}
ssize_t pread(int fd, void* buf, size_t n, off_t offset) {
    static const auto real = Real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    if (g_Recording) g_Calls.push_back({CallKind::Pread, fd, 0, n, offset, {}});
    return real(fd, buf, n, offset);
}
int fstat(int fd, struct stat* st) noexcept {
    static const auto real = Real<int (*)(int, struct stat*)>("fstat");
    if (g_Recording) g_Calls.push_back({CallKind::Fstat, fd, 0, 0, 0, {}});
    return real(fd, st);
}
int stat(const char* __restrict path, struct stat* __restrict st) noexcept {
    static const auto real = Real<int (*)(const char*, struct stat*)>("stat");
    if (g_Recording) g_Calls.push_back({CallKind::Stat, -1, 0, 0, 0, path});
    return real(path, st);
}
int close(int fd) {
    static const auto real = Real<int (*)(int)>("close");
    if (g_Recording) g_Calls.push_back({CallKind::Close, fd, 0, 0, 0, {}});
    return real(fd);
}
DIR* opendir(const char* path) {
    static const auto real = Real<DIR* (*)(const char*)>("opendir");
    DIR* d = real(path);
    if (g_Recording) {
        const int number = static_cast<int>(g_DirNumbers.size());
        if (d) g_DirNumbers[d] = number;
        g_Calls.push_back({CallKind::OpenDir, d ? number : -1, 0, 0, 0, path});
    }
    return d;
}
struct dirent* readdir(DIR* d) {
    static const auto real = Real<struct dirent* (*)(DIR*)>("readdir");
    if (g_Recording) g_Calls.push_back({CallKind::ReadDir, g_DirNumbers.count(d) ? g_DirNumbers[d] : -1, 0, 0, 0, {}});
    return real(d);
}
int closedir(DIR* d) {
    static const auto real = Real<int (*)(DIR*)>("closedir");
    if (g_Recording) g_Calls.push_back({CallKind::CloseDir, g_DirNumbers.count(d) ? g_DirNumbers[d] : -1, 0, 0, 0, {}});
    return real(d);
}
}  // extern "C"

namespace {

// Replays the recorded calls. A query leaves its store files open for the
// next one, which closes them first: so does the replay, with the
// descriptors its previous round left open (`live`, by the query's
// descriptor number; the first round finds none and skips those closes).
class SyscallReplay {
public:
    explicit SyscallReplay(std::vector<RecordedCall> calls) : m_Calls(std::move(calls)) {
        size_t most = 0, dirs = 0;
        for (const RecordedCall& c : m_Calls) {
            most = std::max(most, c.bytes);
            if (c.kind == CallKind::OpenDir) ++dirs;
        }
        m_Buffer.resize(std::max<size_t>(most, 1));
        m_Dirs.assign(dirs, nullptr);
    }
    ~SyscallReplay() {
        for (int& fd : m_Live)
            if (fd >= 0) ::close(fd);
    }
    size_t Calls() const { return m_Calls.size(); }

    void Run() {
        struct stat st;
        for (const RecordedCall& c : m_Calls) {
            switch (c.kind) {
            case CallKind::Open: {
                const int fd = ::open(c.path.c_str(), c.flags);
                if (c.handle >= 0) Live(c.handle) = fd;
                else if (fd >= 0) ::close(fd);  // not reached: the query's open failed, so does this one
                break;
            }
            case CallKind::Pread:
                benchmark::DoNotOptimize(::pread(Live(c.handle), m_Buffer.data(), c.bytes, c.offset));
                break;
            case CallKind::Fstat: benchmark::DoNotOptimize(::fstat(Live(c.handle), &st)); break;
            case CallKind::Stat: benchmark::DoNotOptimize(::stat(c.path.c_str(), &st)); break;
            case CallKind::Close:
                if (int& fd = Live(c.handle); fd >= 0) {
                    ::close(fd);
                    fd = -1;
                }
                break;
            case CallKind::OpenDir: {
                DIR* d = ::opendir(c.path.c_str());
                if (c.handle >= 0) m_Dirs[size_t(c.handle)] = d;
                else if (d) ::closedir(d);
                break;
            }
            case CallKind::ReadDir:
                if (c.handle >= 0 && m_Dirs[size_t(c.handle)])
                    benchmark::DoNotOptimize(::readdir(m_Dirs[size_t(c.handle)]));
                break;
            case CallKind::CloseDir:
                if (c.handle >= 0 && m_Dirs[size_t(c.handle)]) {
                    ::closedir(m_Dirs[size_t(c.handle)]);
                    m_Dirs[size_t(c.handle)] = nullptr;
                }
                break;
            }
        }
    }

private:
    int& Live(int recorded) {
        if (recorded < 0) return m_None = -1;
        if (size_t(recorded) >= m_Live.size()) m_Live.resize(size_t(recorded) + 1, -1);
        return m_Live[size_t(recorded)];
    }
    std::vector<RecordedCall> m_Calls;
    std::vector<uint8_t> m_Buffer;
    std::vector<int> m_Live;
    std::vector<DIR*> m_Dirs;
    int m_None = -1;
};

// One day query: the first page, then every next page until none is left.
int64_t QueryDay(CDornik& d, uint8_t* records, uint32_t size) {
    const int32_t from = static_cast<int32_t>(kDayFrom), to = static_cast<int32_t>(kDayTo);
    int64_t listed = 0;
    int n = d.GetEventLogInfo(721, &from, -1, 1, records, size, &to);
    while (n > 0) {
        listed += n;
        n = d.GetEventLogInfo(723, &from, -1, 1, records, size, &to);
    }
    return listed;
}

// The system calls of one query in the middle of a run of them (the one
// before it left the store open as every query does).
std::vector<RecordedCall> RecordQuery(CDornik& d) {
    uint8_t records[kRecordBuffer];
    QueryDay(d, records, sizeof records);
    g_Calls.clear();
    g_DirNumbers.clear();
    g_Recording = true;
    QueryDay(d, records, sizeof records);
    g_Recording = false;
    return std::move(g_Calls);
}

// Each iteration runs the query, the replay of its system calls and the two
// plain reads once each, the order turning, so that the machine's load
// meets all four alike; each one's time is summed and the ratios are of the
// sums. The iteration time is the query's.
void BM_DayEventPages(benchmark::State& state) {
    CDornik d;
    if (d.OpenDB(g_store->root.c_str()) != 1) {
        state.SkipWithError("store does not open");
        return;
    }
    SyscallReplay replay(RecordQuery(d));
    uint8_t records[kRecordBuffer];
    std::vector<uint8_t> buf(1024 * 1024);
    replay.Run();  // takes over the store files the recorded query left open
    QueryDay(d, records, sizeof records);
    int64_t listed = 0;
    bool failed = false;
    std::vector<double> seconds;  // query, replay, plain event files, plain query inputs
    testutil::RunSidesInTurn(
        state, 4,
        [&](int which) {
            switch (which) {
            case 0: listed += QueryDay(d, records, sizeof records); break;
            case 1: replay.Run(); break;
            case 2: failed |= ReadFilesPlain(g_store->eventFiles, buf) < 0; break;
            default: failed |= !ReadQueryInputs(buf); break;
            }
            benchmark::DoNotOptimize(records);
        },
        seconds);
    if (failed) return state.SkipWithError("a plain read does not read");
    const double n = static_cast<double>(state.iterations());
    state.counters["events"] = static_cast<double>(listed) / n;
    state.counters["syscalls"] = static_cast<double>(replay.Calls());
    state.counters["replay_ms"] = seconds[1] * 1e3 / n;
    state.counters["plain_event_files_ms"] = seconds[2] * 1e3 / n;
    state.counters["plain_query_inputs_ms"] = seconds[3] * 1e3 / n;
    if (seconds[1] > 0) state.counters["vs_syscall_replay"] = seconds[0] / seconds[1];
    if (seconds[2] > 0) state.counters["vs_plain_event_files"] = seconds[0] / seconds[2];
    if (seconds[3] > 0) state.counters["vs_plain_query_inputs"] = seconds[0] / seconds[3];
}
BENCHMARK(BM_DayEventPages)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
