// Recorded 704 x 480 H.264 at 30 fps with G.711 through the play-out: push,
// tick, decode and the frame pool's store, paced by the play-out's own timer
// on the system clock, against bare libavcodec decoding the same frames in
// the same run, bare and with each picture copied out of the decoder
// ("vs_bare_copy"). Both sides count the CPU time of the whole process, so
// the timer threads, their wake-ups and the feeding of the queue are the
// play-out's. The null audio device plays by the same clock, so the lag of
// the painted stamps behind the audio clock is that of the pacing itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "common/media/audio_player.h"
#include "common/media/frame_pool.h"
#include "common/media/h264_decoder.h"
#include "orvik/media/pipeline/av_playout.h"
#include "orvik/media/pipeline/playout_audio_output.h"
#include "platform/media/wave_device.h"
#include "platform/win/clock.h"
#include "testing/client_host/playout_doubles.h"
#include "testing/media/bare_decoder.h"
#include "testing/media/test_media.h"

namespace {

double ProcessSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

media::tagFrameStamp StampOf(int64_t ms) {
    return {static_cast<uint32_t>((ms % 1000) * 1000), static_cast<uint32_t>(ms / 1000)};
}

double Ms(const media::tagFrameStamp& s) { return double(s.word1) * 1000 + s.word0 / 1000; }

// The program's audio output, counting the play-out's ticks (each tick with
// something queued asks once whether the output plays).
class CountingAudio : public orvik::IPlayoutAudio {
public:
    explicit CountingAudio(orvik::IPlayoutAudio& output) : m_output(output) {}
    bool IsOutputActive() override {
        ticks.fetch_add(1, std::memory_order_relaxed);
        return m_output.IsOutputActive();
    }
    bool GetAudioClock(media::tagFrameStamp* stamp) override { return m_output.GetAudioClock(stamp); }
    int PlayAudio(const orvik::tagAudioFrame& piece) override { return m_output.PlayAudio(piece); }
    void PauseOutput() override { m_output.PauseOutput(); }
    void RestartOutput() override { m_output.RestartOutput(); }
    void ResetOutput() override { m_output.ResetOutput(); }
    std::atomic<size_t> ticks{0};

private:
    orvik::IPlayoutAudio& m_output;
};

// The video manager's decode-and-store in the play-out's place, on the
// timer's thread; notes how far each painted stamp lies behind the audio
// clock and tells the feeder when the queue runs low.
class DecodeAndStore : public orvik::IPlayoutVideo {
public:
    DecodeAndStore(media::CFramePool& pool, orvik::IPlayoutAudio& audio) : m_pool(pool), m_audio(audio) {
        m_decoder.Open();
    }
    win::BOOL DecodeFrame(int work, const media::tagFrameHeader& head, const media::tagFrameInfo&,
                          const uint8_t** payload, int channel, uint32_t) override {
        const uint32_t size = head.length - media::FRAME_MIN_LENGTH;
        int32_t w = 0, h = 0;
        if (m_decoder.Decode(1, m_pool.GetWorkBuffer(work), media::kFrameBufferSize, &w, &h, *payload, int32_t(size),
                             TRUE))
            m_pool.Store(work, channel, uint32_t(w), uint32_t(h), 1, head.time);
        // The frame being decoded is still the queue's front.
        const media::tagFrameStamp painted = queue->GetVideoFrontStamp();
        media::tagFrameStamp clock{};
        if (m_audio.GetAudioClock(&clock)) lags.push_back(Ms(clock) - Ms(painted));
        *payload += size;
        {
            std::lock_guard<std::mutex> g(m_lock);
            ++m_decoded;
        }
        if (queue->GetVideoCount() <= 4) m_changed.notify_one();
        return TRUE;
    }
    void ClearFirstDecodable(int) override {}

    size_t Decoded() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_decoded;
    }
    // Until `count` pictures are decoded or the queue runs low; false once
    // the play-out has stalled for five seconds.
    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> g(m_lock);
        return m_changed.wait_for(g, std::chrono::seconds(5),
                                  [&] { return m_decoded >= count || queue->GetVideoCount() <= 4; });
    }

    orvik::CFrameQueue* queue = nullptr;
    std::vector<double> lags;  // written on the timer thread while playing

private:
    media::CFramePool& m_pool;
    orvik::IPlayoutAudio& m_audio;
    media::CH264Decoder m_decoder;
    std::mutex m_lock;
    std::condition_variable m_changed;
    size_t m_decoded = 0;
};

void PlayoutAgainstBareDecode(benchmark::State& state) {
    const auto& video = test_media::CachedH264Stream(704, 480);
    auto store = nettest::MakeStore({{"127.0.0.1", "1"}});
    store->SetUserLevel(0, 3);
    store->GetTileMap().AssignCameraToTile(0, 0, 0);
    store->SetPlaybackAudio(0, 0, 0);
    orvik::CFrameFlags flags;
    flags.m_nScreenMode = orvik::SCREEN_PLAYBACK;
    media::CFramePool pool;
    pool.Allocate();
    CAudioPlayer player(false, media::CreateNullWaveOut([] { return int64_t(win::ClockGetTickCount()) * 1000; }));
    orvik::CPlayoutAudioOutput program(player);
    CountingAudio output(program);
    DecodeAndStore painter(pool, output);
    clienthost::CRecordingPlayoutRequests requests;
    orvik::CAVPlayout playout(orvik::PlayoutPorts{store.get(), &flags, &output, &painter, &requests});
    painter.queue = &playout.GetQueue();
    playout.Begin(orvik::PLAYOUT_RECORDER, media::STAMP_KIND_CLOCK, FALSE, 1);
    test_media::CBareH264Decoder bare, bareCopy;
    std::vector<uint8_t> copied(size_t(704) * 480 * 3 / 2);
    bareCopy.SetPictureSink(test_media::CopyPictureInto(copied));

    static const uint8_t g711[800] = {};  // 100 ms at 8 kHz
    const int64_t start = 200000;
    int64_t nextAudio = start;
    size_t frame = 0, bareFrame = 0, played = 0;
    double pipeline = 0, baseline = 0, baselineCopy = 0, baselinePaced = 0;
    auto push = [&](size_t n) {
        const auto& unit = video.units[n % video.units.size()];
        const int64_t ms = start + int64_t(n) * 33;
        while (nextAudio <= ms + 500) {  // sound stays half a second ahead of the pictures
            const media::tagFrameHeader head{1, 0, 0, media::CODEC_PCMU, 1, 24 + sizeof g711};
            playout.PushAudio(0, head, media::tagFrameInfo{}, StampOf(nextAudio), sizeof g711, g711, TRUE);
            nextAudio += 100;
        }
        orvik::tagMediaFrame f;
        f.head = {uint32_t(1700000000 + ms / 1000), 0, 0, media::CODEC_H264, 1, uint32_t(24 + unit.size())};
        f.info.words[1] = 704;
        f.info.words[2] = 480;
        f.stamp = StampOf(ms);
        f.dwPayloadSize = uint32_t(unit.size());
        f.pPayload = unit.data();
        playout.GetQueue().PushVideo(f);
    };
    // As a receive thread would: the queue is topped up whenever it runs
    // low, so that it keeps a few pictures.
    auto topUp = [&] {
        while (playout.GetQueue().GetVideoCount() < 10) push(frame++);
    };
    // The same frames decoded bare, in the order the play-out decodes
    // them, and again with each picture copied out of the decoder.
    auto decodeBare = [&](size_t count, double* bareSeconds, double* copySeconds) {
        const double t0 = ProcessSeconds();
        for (size_t n = bareFrame; n < bareFrame + count; ++n) bare.Decode(video.units[n % video.units.size()]);
        const double t1 = ProcessSeconds();
        for (size_t n = bareFrame; n < bareFrame + count; ++n) bareCopy.Decode(video.units[n % video.units.size()]);
        *bareSeconds += t1 - t0;
        *copySeconds += ProcessSeconds() - t1;
        bareFrame += count;
    };
    // The same frames decoded bare at the pictures' pace, one each 33 ms, as
    // the play-out decodes them: a decoder that sleeps between pictures
    // finds its caches cooled by the rest of the machine. One decoder goes
    // on through the stream from piece to piece, as the play-out does.
    test_media::CBareH264Decoder paced;
    size_t pacedFrame = 0;
    auto decodePaced = [&](size_t count) {
        const double t0 = ProcessSeconds();
        auto due = std::chrono::steady_clock::now();
        for (size_t n = 0; n < count; ++n) {
            std::this_thread::sleep_until(due);
            paced.Decode(video.units[pacedFrame++ % video.units.size()]);
            due += std::chrono::milliseconds(33);
        }
        return ProcessSeconds() - t0;
    };
    topUp();
    bool stalled = false;
    // Plays until `count` pictures are decoded in all, then pauses.
    auto playTo = [&](size_t count) {
        const double t0 = ProcessSeconds();
        playout.Play();
        while (painter.Decoded() < count && !stalled) {
            stalled = !painter.WaitFor(count);
            topUp();
        }
        pipeline += ProcessSeconds() - t0;
        playout.Pause();  // waits while the timer settles: no CPU time
    };
    // The play runs through the timer in pieces of a few seconds, and the
    // paced baseline decodes as many pictures between them, the two taking
    // turns which goes first, so that a change of the machine's load during
    // the run weighs on both sides alike; the unpaced baselines decode half
    // of the frames before and half after.
    constexpr size_t kPieces = 6;
    for (auto _ : state) {
        const size_t total = size_t(state.range(0));
        decodeBare(total / 2, &baseline, &baselineCopy);
        const double before = pipeline;
        for (size_t piece = 0; piece < kPieces && !stalled; ++piece) {
            const size_t to = total * (piece + 1) / kPieces;
            if (piece % 2 == 0) {
                playTo(to);
                baselinePaced += decodePaced(painter.Decoded() - pacedFrame);
            } else {
                baselinePaced += decodePaced(to - pacedFrame);
                playTo(to);
            }
        }
        // A tick may have decoded a picture more than asked for.
        if (painter.Decoded() > pacedFrame) baselinePaced += decodePaced(painter.Decoded() - pacedFrame);
        played += painter.Decoded();
        playout.Stop();
        decodeBare(painter.Decoded() - total / 2, &baseline, &baselineCopy);
        state.SetIterationTime(pipeline - before);
        if (stalled) state.SkipWithError("the play-out stopped decoding");
    }
    // Per frame: a tick may decode a picture more after the measured span.
    const double perFrame = played ? pipeline / double(played) : 0;
    const double frames = double(bareFrame);
    state.counters["cpu_ms_per_frame"] = perFrame * 1000;
    state.counters["bare_cpu_ms_per_frame"] = frames > 0 ? baseline / frames * 1000 : 0;
    state.counters["vs_bare"] = baseline > 0 ? perFrame / (baseline / frames) : 0;
    state.counters["vs_bare_copy"] = baselineCopy > 0 ? perFrame / (baselineCopy / frames) : 0;
    state.counters["vs_bare_paced"] = baselinePaced > 0 ? pipeline / baselinePaced : 0;
    state.counters["frames"] = double(bareFrame);
    state.counters["ticks_per_frame"] = played ? double(output.ticks.load()) / double(played) : 0;
    auto lags = painter.lags;
    if (!lags.empty()) {
        std::sort(lags.begin(), lags.end());
        state.counters["lag_median_ms"] = lags[lags.size() / 2];
        state.counters["lag_p99_ms"] = lags[std::min(lags.size() - 1, lags.size() * 99 / 100)];
    }
}

}  // namespace

BENCHMARK(PlayoutAgainstBareDecode)->Arg(450)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
