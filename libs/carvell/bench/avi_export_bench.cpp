// Writing a 10-minute 704x480 H.264 export with G.711 audio through the AVI
// stream writer, against a plain sequential write of the same bytes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "libs/carvell/avi_export_writer.h"
#include "testing/media/test_media.h"

namespace {

using namespace carvell;
constexpr int64_t kSecond = 10000000;

struct Record {
    std::vector<uint8_t> storage;
    tagAviSourceFrame frame{};
};

std::vector<Record> MakeExport() {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 704, 480, 60, 30);
    const auto tone = test_media::Tone(440, 8000, 8000);
    const auto ulaw = test_media::EncodeAudio("pcm_mulaw", tone, 8000);
    std::vector<Record> records;
    const int64_t frames = 600LL * 30000 / 1001;
    int64_t audio = 0;
    for (int64_t i = 0; i < frames; ++i) {
        const int64_t t = i * 1001 * kSecond / 30000;
        while ((audio + 1) * kSecond / 10 <= t) {
            Record a;
            a.storage.assign(kSourceFrameRoom + 800, 0);
            std::memcpy(a.storage.data() + kSourceFrameRoom, ulaw.data() + (audio % 10) * 800, 800);
            a.frame.type = 2;
            a.frame.time = (audio + 1) * kSecond / 10;
            a.frame.data = a.storage.data() + kSourceFrameRoom;
            a.frame.length = 800;
            a.frame.codec = AudioFormatWord(8000, 8, 13);
            records.push_back(std::move(a));
            ++audio;
        }
        const size_t u = size_t(i % 60);
        const bool key = video.key[u];
        const auto& unit = video.units[u];
        Record v;
        const size_t trailer = key ? 24 : 10;
        v.storage.assign(kSourceFrameRoom + unit.size() + trailer, 0x5A);
        std::memcpy(v.storage.data() + kSourceFrameRoom, unit.data(), unit.size());
        v.frame.type = 1;
        v.frame.keyIndicator = key ? 0 : 1;
        v.frame.time = t;
        v.frame.data = v.storage.data() + kSourceFrameRoom;
        v.frame.length = int32_t(unit.size() + trailer);
        v.frame.realLength = uint32_t(unit.size());
        v.frame.codec = 6;
        v.frame.words[1] = uint32_t(key ? kFrameKey : 0) << 24;
        v.frame.exportVersion = 4;
        records.push_back(std::move(v));
    }
    return records;
}

using Clock = std::chrono::steady_clock;

// Each timed write starts from the same state: no file of that name, and no
// dirty pages of the previous write still being flushed (which would slow
// whichever write comes second).
void FreshStart(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    ::sync();
}

double WriteExport(const std::vector<Record>& records, const std::filesystem::path& path) {
    FreshStart(path);
    const auto start = Clock::now();
    CAviExportWriter writer;
    writer.Open(path, 3, 6, 704, 480, nullptr);
    for (const auto& r : records) writer.WriteFrame(r.frame);
    writer.Close();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same number of bytes, written in the records' own pieces through stdio
// with the writer's buffer size (1 MiB).
double WritePlain(const std::vector<Record>& records, uintmax_t bytes, const std::filesystem::path& path) {
    FreshStart(path);
    std::vector<char> buffer(size_t(1) << 20);
    const auto start = Clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    uintmax_t left = bytes;
    while (left > 0) {
        for (const auto& r : records) {
            const size_t n = size_t(std::min<uintmax_t>(left, uintmax_t(r.frame.length)));
            std::fwrite(r.frame.data, 1, n, f);
            left -= n;
            if (left == 0) break;
        }
    }
    std::fclose(f);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ExportVersusPlainWrite(benchmark::State& state) {
    static const std::vector<Record> records = MakeExport();
    const auto dir = std::filesystem::temp_directory_path();
    const auto avi = dir / ("carvell_bench_" + std::to_string(::getpid()) + ".avi");
    const auto raw = dir / ("carvell_bench_" + std::to_string(::getpid()) + ".raw");
    WriteExport(records, avi);  // the size the plain write matches
    const uintmax_t bytes = std::filesystem::file_size(avi);
    // Each iteration times the pair back to back, in turn which goes first;
    // the median of the pairs' ratios leaves out the pairs that another
    // process's disk traffic happened to hit.
    std::vector<double> ratios;
    bool exportFirst = true;
    for (auto _ : state) {
        double e = 0, p = 0;
        if (exportFirst) {
            e = WriteExport(records, avi);
            p = WritePlain(records, bytes, raw);
        } else {
            p = WritePlain(records, bytes, raw);
            e = WriteExport(records, avi);
        }
        exportFirst = !exportFirst;
        if (p > 0) ratios.push_back(e / p);
        state.SetIterationTime(e);
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["ratio_vs_plain_write"] = n == 0 ? 0 : (n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2);
    std::filesystem::remove(avi);
    std::filesystem::remove(raw);
}
BENCHMARK(BM_ExportVersusPlainWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
