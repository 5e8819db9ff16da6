#pragma once
// The generated store of the store benchmarks: boxes of 64 MiB of 256 KiB
// pictures on channels 0-3 from kT0, every channel with a key frame every
// tenth of its frames, optionally spread over a day with motion events and
// time tables that mark every minute recorded. Written under the temporary
// folder and removed with the object.
#include "testing/store/store_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace dornik_bench {

constexpr uint32_t kPayload = 256 * 1024;
constexpr uint32_t kBoxBytes = 64u * 1024 * 1024;
constexpr uint32_t kT0 = 1700000000;

struct BenchStoreShape {
    uint64_t bytes = 1ull << 30;
    uint32_t stepUsec = 40000;   // between pictures
    uint32_t eventEverySec = 0;  // a motion event that often, 0 none
};

struct BenchStore {
    std::string root;
    std::vector<std::string> dataFiles;
    std::vector<std::string> eventFiles;
    uint64_t bytes = 0;
    uint32_t lastSec = 0;
    std::vector<uint32_t> eventSecs;  // every event's seconds, in recording order
    ~BenchStore() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};

inline bool MakeBenchStore(BenchStore& s, const BenchStoreShape& shape) {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "dornik-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return false;
    s.root = tmpl;
    const uint32_t perBox = kBoxBytes / (kPayload + 80);
    const uint64_t frames = std::max<uint64_t>(1, shape.bytes / (kPayload + 80));
    store_writer::Scene scene;
    store_writer::TimeTables tables;
    uint32_t sec = kT0;
    for (uint64_t done = 0, box = 1; done < frames; ++box) {
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(perBox, frames - done));
        store_writer::Box b;
        b.fileNumber = static_cast<uint32_t>(box);
        b.frames = store_writer::Run(sec, n, shape.stepUsec, {0, 1, 2, 3}, kPayload);
        for (uint32_t i = 0; i < n; ++i) b.frames[i].frameKind = (i / 4) % 10 == 0 ? 0 : 1;
        const uint32_t last = b.frames.back().sec;
        if (shape.eventEverySec)
            for (uint32_t t = sec; t <= last; t += shape.eventEverySec) {
                b.events.push_back({t, 0, (t / shape.eventEverySec) % 4, 2});
                s.eventSecs.push_back(t);
            }
        for (int ch = 0; ch < 4; ++ch) tables.Mark(0, sec - sec % 60, last + 60, ch);
        sec = last + 1;
        scene.continuous.ring.push_back(std::move(b));
        done += n;
    }
    s.lastSec = sec - 1;
    scene.continuous.newest = static_cast<uint32_t>(scene.continuous.ring.size() - 1);
    if (!store_writer::WriteStore({s.root}, scene)) return false;
    if (shape.eventEverySec && !tables.Write(s.root, false)) return false;
    for (const auto& b : scene.continuous.ring) {
        char name[32];
        std::snprintf(name, sizeof name, "/sacondb/sa%09u.dat", b.fileNumber);
        s.dataFiles.push_back(s.root + name);
        s.bytes += fs::file_size(s.dataFiles.back());
        std::snprintf(name, sizeof name, "/sacondb/sa%09u.evt", b.fileNumber);
        if (fs::exists(s.root + name)) s.eventFiles.push_back(s.root + name);
    }
    return true;
}

// Plain sequential read() of the files into buf; the bytes read, -1 when one does not open.
inline int64_t ReadFilesPlain(const std::vector<std::string>& files, std::vector<uint8_t>& buf) {
    int64_t bytes = 0;
    for (const auto& path : files) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0) return -1;
        ssize_t n;
        while ((n = ::read(fd, buf.data(), buf.size())) > 0) bytes += n;
        ::close(fd);
    }
    return bytes;
}

// The store size: --store-bytes=N (taken out of the arguments) or
// ZR_BENCH_STORE_BYTES, default 1 GiB. The other arguments go to args.
inline uint64_t StoreBytesArgument(int argc, char** argv, std::vector<char*>* args) {
    uint64_t size = 1ull << 30;
    if (const char* env = std::getenv("ZR_BENCH_STORE_BYTES")) size = std::strtoull(env, nullptr, 10);
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--store-bytes=", 14) == 0) size = std::strtoull(argv[i] + 14, nullptr, 10);
        else args->push_back(argv[i]);
    }
    return size;
}

}  // namespace dornik_bench
