// Reading every picture of a 10-minute export with its 16-bit PCM sound
// through the viewer's AVI reader (index look-up, one read per chunk, the
// audio span beside each picture) against bare pread() of the same chunk
// bytes at offsets known beforehand, in the same run. "vs_bare" is the
// ratio of the two.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tavelo/core/avi_reader.h"
#include "testing/avi_fixture/avi_fixture.h"
#include "testing/support/against_bare.h"

namespace {

using avi_fixture::Bytes;

constexpr int kPictures = 10 * 60 * 25;
constexpr size_t kPictureBytes = 3000;
constexpr size_t kAudioBytes = 640;  // 40 ms at 8000 Hz, 16 bits

struct BenchFile {
    std::string path;
    std::vector<std::pair<size_t, size_t>> chunks;  // payload offset and size, in file order
};

BenchFile WriteBenchFile() {
    avi_fixture::CAviFixture f;
    f.AddStream(avi_fixture::VideoStream(avi_fixture::FourCC("H264"), 704, 480, 1, 25));
    f.AddStream(avi_fixture::AudioStream(1, 8000, 16000, 2, 16));
    for (int i = 0; i < kPictures; ++i) {
        f.AddChunk(1, Bytes(kAudioBytes, uint8_t(i)));
        f.AddChunk(0, Bytes(kPictureBytes + size_t(i % 7), uint8_t(i)), i % 30 == 0);
    }
    BenchFile out;
    out.path = "/tmp/tavelo-avi-bench-" + std::to_string(getpid()) + ".avi";
    avi_fixture::Layout layout;
    f.Write(out.path, &layout);
    // The last picture is read without sound, as the reader does.
    for (int i = 0; i < kPictures; ++i) {
        if (i + 1 < kPictures) out.chunks.emplace_back(layout.chunks[size_t(2 * i)], kAudioBytes);
        out.chunks.emplace_back(layout.chunks[size_t(2 * i + 1)], kPictureBytes + size_t(i % 7));
    }
    return out;
}

void ReadWholeExport(benchmark::State& state) {
    const BenchFile file = WriteBenchFile();
    tavelo::CAviReader reader;
    if (!reader.Open(file.path)) {
        state.SkipWithError("the bench file did not open");
        std::remove(file.path.c_str());
        return;
    }
    const int fd = open(file.path.c_str(), O_RDONLY);
    std::vector<uint8_t> video(1 << 16), audio(1 << 16);
    size_t readerBytes = 0, bareBytes = 0;
    const auto readWhole = [&] {
        reader.SetPosition(0);
        for (;;) {
            uint32_t videoSize = uint32_t(video.size()), audioSize = uint32_t(audio.size()), ms = 0;
            if (!reader.ReadNext(video.data(), &videoSize, audio.data(), &audioSize, &ms)) break;
            readerBytes += videoSize + audioSize;
        }
    };
    const auto readBare = [&] {
        for (const auto& [at, size] : file.chunks) {
            const ssize_t got = pread(fd, size > kAudioBytes ? video.data() : audio.data(), size, off_t(at));
            if (got > 0) bareBytes += size_t(got);
        }
    };
    // The two in turn, each first as often as the other.
    testutil::RunAgainstBare(state, readWhole, readBare);
    if (readerBytes != bareBytes) state.SkipWithError("the reader and the bare reads saw different bytes");
    close(fd);
    reader.Close();
    std::remove(file.path.c_str());
}

}  // namespace

BENCHMARK(ReadWholeExport)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
