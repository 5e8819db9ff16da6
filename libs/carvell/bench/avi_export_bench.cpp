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

// The converter hands the writer every record in the one buffer its reader
// has just filled, so a record's bytes are in cache when they are written.
// The records here share the storage of the picture or sound piece they
// carry, which keeps them in cache the same way for both writes.
struct Export {
    std::vector<std::vector<uint8_t>> pieces;
    std::vector<tagAviSourceFrame> frames;
};

Export MakeExport() {
    const auto video = test_media::EncodeVideo(test_media::VideoCodec::H264, 704, 480, 60, 30);
    const auto tone = test_media::Tone(440, 8000, 8000);
    const auto ulaw = test_media::EncodeAudio("pcm_mulaw", tone, 8000);
    Export out;
    out.pieces.reserve(video.units.size() + 10);
    for (size_t u = 0; u < video.units.size(); ++u) {
        const auto& unit = video.units[u];
        const size_t trailer = video.key[u] ? 24 : 10;
        std::vector<uint8_t> piece(kSourceFrameRoom + unit.size() + trailer, 0x5A);
        std::memcpy(piece.data() + kSourceFrameRoom, unit.data(), unit.size());
        out.pieces.push_back(std::move(piece));
    }
    const size_t firstAudio = out.pieces.size();
    for (size_t a = 0; a < 10; ++a) {
        std::vector<uint8_t> piece(kSourceFrameRoom + 800, 0);
        std::memcpy(piece.data() + kSourceFrameRoom, ulaw.data() + a * 800, 800);
        out.pieces.push_back(std::move(piece));
    }
    const int64_t frames = 600LL * 30000 / 1001;
    int64_t audio = 0;
    for (int64_t i = 0; i < frames; ++i) {
        const int64_t t = i * 1001 * kSecond / 30000;
        while ((audio + 1) * kSecond / 10 <= t) {
            tagAviSourceFrame a{};
            a.type = 2;
            a.time = (audio + 1) * kSecond / 10;
            a.data = out.pieces[firstAudio + size_t(audio % 10)].data() + kSourceFrameRoom;
            a.length = 800;
            a.codec = AudioFormatWord(8000, 8, 13);
            out.frames.push_back(a);
            ++audio;
        }
        const size_t u = size_t(i % int64_t(video.units.size()));
        const bool key = video.key[u];
        tagAviSourceFrame v{};
        v.type = 1;
        v.keyIndicator = key ? 0 : 1;
        v.time = t;
        v.data = out.pieces[u].data() + kSourceFrameRoom;
        v.length = int32_t(out.pieces[u].size() - kSourceFrameRoom);
        v.realLength = uint32_t(video.units[u].size());
        v.codec = 6;
        v.words[1] = uint32_t(key ? kFrameKey : 0) << 24;
        v.exportVersion = 4;
        out.frames.push_back(v);
    }
    return out;
}

using Clock = std::chrono::steady_clock;

// Each timed write starts from the same state: no file of that name, and no
// dirty pages of the previous write still being flushed (which would slow
// whichever write comes second).
void FreshStart(const std::filesystem::path& path) {
    std::filesystem::remove(path);
    ::sync();
}

double WriteExport(const std::vector<tagAviSourceFrame>& frames, const std::filesystem::path& path) {
    FreshStart(path);
    const auto start = Clock::now();
    CAviExportWriter writer;
    writer.Open(path, 3, 6, 704, 480, nullptr);
    for (const auto& frame : frames) writer.WriteFrame(frame);
    writer.Close();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same number of bytes, written in the records' own pieces through stdio
// with the writer's buffer size (1 MiB).
double WritePlain(const std::vector<tagAviSourceFrame>& frames, uintmax_t bytes, const std::filesystem::path& path) {
    FreshStart(path);
    std::vector<char> buffer(size_t(1) << 20);
    const auto start = Clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    uintmax_t left = bytes;
    while (left > 0) {
        for (const auto& frame : frames) {
            const size_t n = size_t(std::min<uintmax_t>(left, uintmax_t(frame.length)));
            std::fwrite(frame.data, 1, n, f);
            left -= n;
            if (left == 0) break;
        }
    }
    std::fclose(f);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ExportVersusPlainWrite(benchmark::State& state) {
    static const Export source = MakeExport();
    const auto& records = source.frames;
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
