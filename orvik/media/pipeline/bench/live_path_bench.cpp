// The live video path against simulated recorders in processes of their
// own (the tk-recorder program beside this one): receive, decipher, decode,
// pool and hand-off to a counting painter. Reports, in one run:
// - 16 channels of 704 x 480 H.264, plain and with "201" enciphered: CPU of
//   this process per received frame against bare libavcodec decoding the
//   same frames on one thread ("vs_bare"), and against that decoding with
//   each picture copied out of the decoder ("vs_bare_copy"), and against
//   16 bare decoders copying out their pictures, fed at the streams' pace
//   ("vs_bare_streams", the same work as the path's decoding). The path and
//   the 16 bare decoders take turns, a few seconds each, with the recorder
//   held stopped while the bare decoders run, so that both meet the same
//   state of the machine and neither runs beside the other;
// - 64 channels at 30 fps from four recorders: frames received and painted
//   against those sent, and whether the second half of the run keeps up
//   with the first (received rate, latency);
// - arrival-to-paint median and 99th percentile (ms of the tick count);
// - our allocations per frame on the receive threads and the display worker.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/iocp_worker.h"
#include "orvik/core/net/media_intake.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/site_info.h"
#include "orvik/core/tests/store_test_env.h"
#include "common/media/frame_pool.h"
#include "orvik/media/pipeline/video_manager.h"
#include "testing/media/bare_decoder.h"
#include "testing/pipeline/counting_painter.h"
#include "tools/tk-recorder/tk_media_source.h"

extern char** environ;

// Allocations on the threads of the path (receive threads and the display
// worker mark themselves), counted only while a window is measured.
namespace {
thread_local bool t_pathThread = false;
std::atomic<bool> g_measuring{false};
std::atomic<long long> g_allocations{0};
}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
void* operator new(size_t size) {
    if (t_pathThread && g_measuring.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Out of line, so that the compiler does not pair inlined frees with the
// new-expressions of this file.
[[gnu::noinline]] void ReleaseBlock(void* p) noexcept { std::free(p); }
void operator delete(void* p) noexcept { ReleaseBlock(p); }
void operator delete(void* p, size_t) noexcept { ReleaseBlock(p); }
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 704, kHeight = 480, kGop = 30;

// One tk-recorder program; stopped when the object goes.
class RecorderProcess {
public:
    RecorderProcess(int cameras, int fps, bool encipher) {
        const std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tk-recorder");
        std::vector<std::string> args{program,
                                      "--port",
                                      "0",
                                      "--cameras",
                                      std::to_string(cameras),
                                      "--fps",
                                      std::to_string(fps),
                                      "--gop",
                                      std::to_string(kGop),
                                      "--size",
                                      std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                      "--quiet",
                                      "yes"};
        if (encipher) args.insert(args.end(), {"--encipher", "201"});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // "tk-recorder: serving N cameras on 127.0.0.1:PORT"
        std::string line;
        char c;
        while (m_pid > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        const size_t colon = line.rfind(':');
        if (colon != std::string::npos) m_port = std::atoi(line.c_str() + colon + 1);
    }
    ~RecorderProcess() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        kill(m_pid, SIGCONT);  // a held program takes the signal only once it runs
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    int Port() const { return m_port; }
    pid_t Pid() const { return m_pid; }
    // Holds the program stopped (nothing is sent) and lets it go on.
    void Hold() const {
        if (m_pid > 0) kill(m_pid, SIGSTOP);
    }
    void Resume() const {
        if (m_pid > 0) kill(m_pid, SIGCONT);
    }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A painter that marks the display worker as a thread of the path.
class PathPainter : public pipeline_doubles::CCountingPainter {
public:
    PathPainter() : CCountingPainter(false, 1 << 20, false) {}
    void PaintGdi(int channel, const uint8_t* picture, int width, int height, uint32_t frameTime, int recorded,
                  uint32_t arrivalTime) override {
        t_pathThread = true;
        CCountingPainter::PaintGdi(channel, picture, width, height, frameTime, recorded, arrivalTime);
    }
};

// The client side: sites on the recorders' ports, every camera in a tile,
// real receive workers, the intake, the video manager and the painter.
struct LiveClient {
    LiveClient(const std::vector<int>& ports, int cameras) : tk(store) {
        for (size_t i = 0; i < ports.size(); ++i) {
            orvik::CONNECT_ENTRY e{};
            e.szName[0] = char16_t(u'A' + i);
            std::snprintf(e.szAddress, sizeof e.szAddress, "127.0.0.1");
            std::snprintf(e.szPort, sizeof e.szPort, "%d", ports[i]);
            store.GetConnectList().push_back(e);
        }
        store.MergeSiteList();
        for (int site = 0; site < int(ports.size()); ++site) {
            orvik::SITE_INFO* info = store.GetSiteInfo(site);
            info->Device.wChannelCount = uint16_t(cameras);
            info->nUserLevel = 1;
            std::snprintf(info->LoginUserID, sizeof info->LoginUserID, "admin");
            for (int c = 0; c < cameras; ++c) store.GetTileMap().AssignCameraToTile(site * cameras + c, c, site);
        }
        tk.SetFrameFlags(&flags);
        pool.Allocate();
        orvik::VideoManagerOptions options;
        setupName = "ZRSetupMemMap-bench-" + std::to_string(getpid());
        hollinName = "HollinMemMap-bench-" + std::to_string(getpid());
        options.setupMemoryName = setupName.c_str();
        options.hollinMemoryName = hollinName.c_str();
        video = std::make_unique<orvik::CVideoManager>(pool, store, flags, options);
        video->SetPainter(&painter);
        intake = std::make_unique<orvik::CMediaIntake>(orvik::MediaIntakeParts{video.get()});
        auto& table = tk.GetReplyTable();
        auto loggedIn = [](const orvik::TK_REPLY& r) {
            r.owner->GetSiteStore().SetLoginStage(r.site, orvik::LOGIN_DONE);
            r.owner->RealTimeVideoRequest(r.connection, 0xFFFF);
        };
        table.Set(orvik::TK_LOGIN_ACCEPTED, loggedIn);
        table.Set(orvik::TK_LOGIN_LIMITED, loggedIn);
        table.Set(orvik::TK_VIDEO_FRAME, [this](const orvik::TK_REPLY& r) {
            t_pathThread = true;
            received.fetch_add(1, std::memory_order_relaxed);
            intake->OnVideoFrame(r);
        });
        orvik::TkNetworkParts parts;
        parts.makeReceiveThread = orvik::CIOCPWorker::Make;
        tk.SetNetworkParts(std::move(parts));
        tk.StartNetwork();
        for (int site = 0; site < int(ports.size()); ++site) loggedInAll &= tk.Login("admin", "", site, 5) == 1;
    }
    ~LiveClient() {
        tk.StopNetwork();
        video.reset();
    }

    orvik::CSiteInfo store;
    orvik::CServerControlTK tk;
    orvik::CFrameFlags flags;
    media::CFramePool pool;
    PathPainter painter;
    std::string setupName, hollinName;
    std::unique_ptr<orvik::CVideoManager> video;
    std::unique_ptr<orvik::CMediaIntake> intake;
    std::atomic<long long> received{0};
    bool loggedInAll = true;
};

struct Window {
    double seconds = 0, cpu = 0;
    long long received = 0, painted = 0, allocations = 0;
    std::vector<uint32_t> latencies;

    void Add(const Window& w) {
        seconds += w.seconds;
        cpu += w.cpu;
        received += w.received;
        painted += w.painted;
        allocations += w.allocations;
        latencies.insert(latencies.end(), w.latencies.begin(), w.latencies.end());
        std::sort(latencies.begin(), latencies.end());
    }
};

Window Measure(LiveClient& client, double seconds) {
    client.painter.Reset();
    const long long received0 = client.received.load();
    g_allocations = 0;
    g_measuring = true;
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    Window w;
    w.cpu = ProcessCpuSeconds() - cpu0;
    w.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    g_measuring = false;
    w.received = client.received.load() - received0;
    w.painted = client.painter.TotalPaints();
    w.allocations = g_allocations.load();
    w.latencies = client.painter.Latencies();
    std::sort(w.latencies.begin(), w.latencies.end());
    return w;
}

double Percentile(const std::vector<uint32_t>& sorted, double p) {
    if (sorted.empty()) return 0;
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size() - 1) + 0.5))];
}

// CPU seconds of bare libavcodec decoding `frames` frames of the clip; with
// `copyOut`, each picture is also copied out of the decoder into one planar
// buffer, as every decode into a buffer of the caller's must.
double BareCpuPerFrame(int frames, bool copyOut) {
    const auto clip = tk_recorder::VideoClipFor(media::CODEC_H264, kWidth, kHeight, kGop);
    test_media::CBareH264Decoder bare;
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 3 / 2);
    if (copyOut) bare.SetPictureSink(test_media::CopyPictureInto(out));
    const double t0 = ThreadCpuSeconds();
    for (int i = 0; i < frames; ++i) bare.Decode(clip->payloads[size_t(i) % clip->payloads.size()]);
    return (ThreadCpuSeconds() - t0) / frames;
}

// Bare libavcodec decoding `channels` streams of the clip as they arrive: a
// decoder each, one frame of every stream each frame interval, sleeping in
// between, each picture copied out. The path decodes 16 interleaved streams
// at their pace, whose decoders find their caches cooled by each other and
// by the rest of the machine; one decoder fed back to back does not. The
// first group of pictures warms the decoders up (their picture pools fill),
// as the path's decoders are warm when its window opens; later runs go on
// through the clip.
class BareStreams {
public:
    BareStreams(int channels, int fps)
        : m_clip(tk_recorder::VideoClipFor(media::CODEC_H264, kWidth, kHeight, kGop)),
          m_out(size_t(kWidth) * kHeight * 3 / 2),
          m_interval(1000000 / fps) {
        for (int ch = 0; ch < channels; ++ch) {
            m_decoders.push_back(std::make_unique<test_media::CBareH264Decoder>());
            m_decoders.back()->SetPictureSink(test_media::CopyPictureInto(m_out));
        }
        Run(kGop);
    }
    // Decodes `intervals` frame intervals; adds this thread's CPU seconds
    // and the frames decoded to the totals.
    void Run(int intervals) {
        auto due = Clock::now();
        const double t0 = ThreadCpuSeconds();
        for (int i = 0; i < intervals; ++i, ++m_next) {
            std::this_thread::sleep_until(due);
            for (auto& decoder : m_decoders) decoder->Decode(m_clip->payloads[m_next % m_clip->payloads.size()]);
            due += m_interval;
        }
        m_cpu += ThreadCpuSeconds() - t0;
        m_frames += double(intervals) * double(m_decoders.size());
    }
    void ResetTotals() { m_cpu = m_frames = 0; }
    double CpuPerFrame() const { return m_frames > 0 ? m_cpu / m_frames : 0; }

private:
    std::shared_ptr<const tk_recorder::VideoClip> m_clip;
    std::vector<uint8_t> m_out;
    std::vector<std::unique_ptr<test_media::CBareH264Decoder>> m_decoders;
    std::chrono::microseconds m_interval;
    size_t m_next = 0;
    double m_cpu = 0, m_frames = 0;
};

// The processors of this machine differ in speed from one another by up to a
// quarter, and which one a thread lands on changes from run to run. While
// the object lives, this process (the path and the bare decoders) is held to
// one processor, the one this thread runs on, so that both are measured on
// the same one; the recorder keeps to the others.
class OneProcessor {
public:
    explicit OneProcessor(pid_t recorder) {
        if (sched_getaffinity(0, sizeof m_all, &m_all) != 0 || CPU_COUNT(&m_all) < 2) return;
        const int cpu = sched_getcpu();
        if (cpu < 0) return;
        cpu_set_t one, rest = m_all;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        CPU_CLR(cpu, &rest);
        m_held = sched_setaffinity(0, sizeof one, &one) == 0;
        sched_setaffinity(recorder, sizeof rest, &rest);
    }
    ~OneProcessor() {
        if (m_held) sched_setaffinity(0, sizeof m_all, &m_all);
    }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t m_all{};
    bool m_held = false;
};

void WaitForAllChannels(LiveClient& client, int channels) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    for (int ch = 0; ch < channels && Clock::now() < deadline; ++ch)
        while (client.painter.Record(ch).count == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void Report(benchmark::State& state, const Window& w) {
    state.counters["received_fps"] = double(w.received) / w.seconds;
    state.counters["painted_per_received"] = w.received ? double(w.painted) / double(w.received) : 0;
    state.counters["latency_median_ms"] = Percentile(w.latencies, 0.5);
    state.counters["latency_p99_ms"] = Percentile(w.latencies, 0.99);
#if !defined(__SANITIZE_ADDRESS__)
    state.counters["allocs_per_frame"] = w.received ? double(w.allocations) / double(w.received) : 0;
#endif
}

// 16 channels at 30 fps from one recorder; arg 1: "201" enciphered.
void LivePath16(benchmark::State& state) {
    const bool encipher = state.range(0) != 0;
    RecorderProcess recorder(16, 30, encipher);
    const OneProcessor processor(recorder.Pid());
    LiveClient client({recorder.Port()}, 16);
    if (!recorder.Port() || !client.loggedInAll) {
        state.SkipWithError("the recorder did not start or the log-in failed");
        return;
    }
    WaitForAllChannels(client, 16);
    BareStreams streams(16, 30);
    Window w;
    for (auto _ : state) {
        // Four turns of 2 s of the path, then 2 s of the bare decoders with
        // the recorder held; after a hold the path gets 0.5 s to take up
        // the streams again before its next turn.
        w = {};
        streams.ResetTotals();
        for (int turn = 0; turn < 4; ++turn) {
            w.Add(Measure(client, 2.0));
            recorder.Hold();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            streams.Run(60);
            recorder.Resume();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        state.SetIterationTime(w.seconds);
    }
    const double ours = w.received ? w.cpu / double(w.received) : 0;
    const double bare = BareCpuPerFrame(480, false);
    const double bareCopy = BareCpuPerFrame(480, true);
    const double bareStreams = streams.CpuPerFrame();
    state.counters["cpu_ms_per_frame"] = ours * 1000;
    state.counters["bare_cpu_ms_per_frame"] = bare * 1000;
    state.counters["vs_bare"] = bare > 0 ? ours / bare : 0;
    state.counters["vs_bare_copy"] = bareCopy > 0 ? ours / bareCopy : 0;
    state.counters["bare_streams_cpu_ms_per_frame"] = bareStreams * 1000;
    state.counters["vs_bare_streams"] = bareStreams > 0 ? ours / bareStreams : 0;
    Report(state, w);
}

// 64 channels at 30 fps from four recorders of 16, in two halves.
void LivePath64(benchmark::State& state) {
    std::vector<std::unique_ptr<RecorderProcess>> recorders;
    std::vector<int> ports;
    for (int i = 0; i < 4; ++i) {
        recorders.push_back(std::make_unique<RecorderProcess>(16, 30, false));
        ports.push_back(recorders.back()->Port());
    }
    LiveClient client(ports, 16);
    if (std::count(ports.begin(), ports.end(), 0) || !client.loggedInAll) {
        state.SkipWithError("a recorder did not start or a log-in failed");
        return;
    }
    WaitForAllChannels(client, 64);
    Window first, second;
    for (auto _ : state) {
        first = Measure(client, 6.0);
        second = Measure(client, 6.0);
        state.SetIterationTime(first.seconds + second.seconds);
    }
    const double sent = 64.0 * 30.0;
    state.counters["received_per_sent"] =
        double(first.received + second.received) / (sent * (first.seconds + second.seconds));
    state.counters["painted_per_sent"] =
        double(first.painted + second.painted) / (sent * (first.seconds + second.seconds));
    state.counters["second_vs_first_received"] =
        first.received ? (double(second.received) / second.seconds) / (double(first.received) / first.seconds) : 0;
    state.counters["latency_median_first_ms"] = Percentile(first.latencies, 0.5);
    Report(state, second);
}

}  // namespace

BENCHMARK(LivePath16)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(LivePath64)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    storetest::UseTestSettings();  // the recorders read the same cipher settings
    const std::string folder = testutil::MakeTempFolder("zr-live-bench");
    std::filesystem::current_path(folder);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
