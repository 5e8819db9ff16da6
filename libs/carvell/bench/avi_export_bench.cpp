// Writing a 10-minute 704x480 H.264 export with G.711 audio through the AVI
// stream writer, against libavformat's AVI muxer writing the same pictures
// and sound (pcm_mulaw) to a file ("ratio_vs_libavformat"), and against a
// plain sequential write of as many bytes as the writer's file has
// ("ratio_vs_plain_write", the limit of the disk path).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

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
    // The writer's file reaches the disc before it closes: so does this one.
    std::fflush(f);
    ::fdatasync(fileno(f));
    std::fclose(f);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The muxer writes through a context of our own with the writer's buffer
// size (1 MiB), so that it makes as few system calls as the writer.
constexpr int kMuxBuffer = 1 << 20;

int WriteToFd(void* opaque, uint8_t* buf, int size) {
    const int fd = *static_cast<int*>(opaque);
    for (int done = 0; done < size;) {
        const ssize_t n = ::write(fd, buf + done, size_t(size - done));
        if (n <= 0) return AVERROR(EIO);
        done += int(n);
    }
    return size;
}

int64_t SeekFd(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if (whence == AVSEEK_SIZE) return -1;
    return ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
}

// libavformat's AVI muxer writing the records' pictures (H.264) and sound
// (pcm_mulaw, 8000 Hz mono), each as one packet in the records' order.
double WriteWithLibavformat(const std::vector<tagAviSourceFrame>& frames, const std::filesystem::path& path) {
    FreshStart(path);
    const auto start = Clock::now();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    auto* buffer = static_cast<uint8_t*>(av_malloc(kMuxBuffer));
    AVIOContext* io = avio_alloc_context(buffer, kMuxBuffer, 1, &fd, nullptr, WriteToFd, SeekFd);
    AVFormatContext* out = nullptr;
    avformat_alloc_output_context2(&out, nullptr, "avi", nullptr);
    out->pb = io;
    AVStream* video = avformat_new_stream(out, nullptr);
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = AV_CODEC_ID_H264;
    video->codecpar->width = 704;
    video->codecpar->height = 480;
    video->time_base = AVRational{1001, 30000};
    AVStream* audio = avformat_new_stream(out, nullptr);
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codecpar->codec_id = AV_CODEC_ID_PCM_MULAW;
    audio->codecpar->sample_rate = 8000;
    av_channel_layout_default(&audio->codecpar->ch_layout, 1);
    audio->codecpar->bits_per_coded_sample = 8;
    audio->codecpar->block_align = 1;
    audio->codecpar->bit_rate = 64000;
    audio->time_base = AVRational{1, 8000};
    bool ok = fd >= 0 && avformat_write_header(out, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    int64_t pictures = 0, samples = 0;
    for (const auto& frame : frames) {
        if (!ok) break;
        packet->data = const_cast<uint8_t*>(frame.data);
        packet->size = frame.length;
        if (frame.type == 1) {
            packet->stream_index = video->index;
            packet->pts = packet->dts = av_rescale_q(pictures++, AVRational{1001, 30000}, video->time_base);
            packet->duration = 1;
            packet->flags = frame.keyIndicator == 0 ? AV_PKT_FLAG_KEY : 0;
        } else {
            packet->stream_index = audio->index;
            packet->pts = packet->dts = av_rescale_q(samples, AVRational{1, 8000}, audio->time_base);
            packet->duration = frame.length;
            packet->flags = AV_PKT_FLAG_KEY;
            samples += frame.length;
        }
        ok = av_write_frame(out, packet) >= 0;
    }
    packet->data = nullptr;
    packet->size = 0;
    av_packet_free(&packet);
    if (ok) ok = av_write_trailer(out) >= 0;
    avio_flush(io);
    avformat_free_context(out);
    av_freep(&io->buffer);
    avio_context_free(&io);
    if (fd >= 0) {
        ::fdatasync(fd);  // as the writer's file reaches the disc before it closes
        ::close(fd);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return ok ? seconds : -1;
}

// The packets a file that libavformat reads back holds, -1 when it does not open.
int64_t PacketsIn(const std::filesystem::path& path) {
    AVFormatContext* in = nullptr;
    if (avformat_open_input(&in, path.c_str(), nullptr, nullptr) < 0) return -1;
    AVPacket* packet = av_packet_alloc();
    int64_t n = 0;
    while (av_read_frame(in, packet) >= 0) {
        ++n;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&in);
    return n;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

void BM_ExportVersusPlainWrite(benchmark::State& state) {
    static const Export source = MakeExport();
    const auto& records = source.frames;
    const auto dir = std::filesystem::temp_directory_path();
    const auto avi = dir / ("carvell_bench_" + std::to_string(::getpid()) + ".avi");
    const auto raw = dir / ("carvell_bench_" + std::to_string(::getpid()) + ".raw");
    const auto muxed = dir / ("carvell_bench_" + std::to_string(::getpid()) + "_lavf.avi");
    WriteExport(records, avi);  // the size the plain write matches
    const uintmax_t bytes = std::filesystem::file_size(avi);
    // The baseline's file must hold every record, or it did less work.
    if (WriteWithLibavformat(records, muxed) < 0 || PacketsIn(muxed) != int64_t(records.size()))
        return state.SkipWithError("libavformat did not write every record");
    const uintmax_t muxedBytes = std::filesystem::file_size(muxed);
    // Each iteration times the three writes back to back, in turn which goes
    // first; the median of the iterations' ratios leaves out those that
    // another process's disk traffic happened to hit.
    std::vector<double> vsPlain, vsMuxer;
    int first = 0;
    for (auto _ : state) {
        double seconds[3] = {0, 0, 0};  // ours, plain, libavformat
        for (int k = 0; k < 3; ++k) {
            switch ((first + k) % 3) {
            case 0: seconds[0] = WriteExport(records, avi); break;
            case 1: seconds[1] = WritePlain(records, bytes, raw); break;
            default: seconds[2] = WriteWithLibavformat(records, muxed); break;
            }
        }
        first = (first + 1) % 3;
        if (seconds[1] > 0) vsPlain.push_back(seconds[0] / seconds[1]);
        if (seconds[2] > 0) vsMuxer.push_back(seconds[0] / seconds[2]);
        state.SetIterationTime(seconds[0]);
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["libavformat_file_MB"] = double(muxedBytes) / 1e6;
    state.counters["ratio_vs_plain_write"] = Median(vsPlain);
    state.counters["ratio_vs_libavformat"] = Median(vsMuxer);
    std::filesystem::remove(avi);
    std::filesystem::remove(raw);
    std::filesystem::remove(muxed);
}
BENCHMARK(BM_ExportVersusPlainWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
