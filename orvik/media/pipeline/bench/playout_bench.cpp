// Recorded 704 x 480 H.264 at 30 fps with G.711 through the play-out: push,
// tick, decode and the frame pool's store, against bare libavcodec decoding
// the same frames in the same run (thread CPU time per frame), bare and with
// each picture copied out of the decoder ("vs_bare_copy"). The ticks run
// on a stepping clock that the null audio device plays by, so the lag of the
// painted stamps behind the audio clock is that of the pacing itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/tests/net_test_env.h"
#include "orvik/media/audio_player.h"
#include "orvik/media/frame_pool.h"
#include "orvik/media/h264_decoder.h"
#include "orvik/media/pipeline/av_playout.h"
#include "orvik/media/pipeline/playout_audio_output.h"
#include "platform/media/wave_device.h"
#include "testing/client_host/playout_doubles.h"
#include "testing/media/bare_decoder.h"
#include "testing/media/test_media.h"
#include "testing/support/stepping_clock.h"

namespace {

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

orvik::tagFrameStamp StampOf(int64_t ms) {
    return {static_cast<uint32_t>((ms % 1000) * 1000), static_cast<uint32_t>(ms / 1000)};
}

// The video manager's decode-and-store in the play-out's place; notes how far
// each painted stamp lies behind the audio clock.
class DecodeAndStore : public orvik::IPlayoutVideo {
public:
    DecodeAndStore(orvik::CFramePool& pool, orvik::IPlayoutAudio& audio) : m_pool(pool), m_audio(audio) {
        m_decoder.Open();
    }
    win::BOOL DecodeFrame(int work, const orvik::tagFrameHeader& head, const orvik::tagFrameInfo&,
                          const uint8_t** payload, int channel, uint32_t) override {
        const uint32_t size = head.length - orvik::FRAME_MIN_LENGTH;
        int32_t w = 0, h = 0;
        if (m_decoder.Decode(1, m_pool.GetWorkBuffer(work), orvik::kFrameBufferSize, &w, &h, *payload,
                             int32_t(size), TRUE))
            m_pool.Store(work, channel, uint32_t(w), uint32_t(h), 1, head.time);
        ++decoded;
        orvik::tagFrameStamp clock{};
        if (m_audio.GetAudioClock(&clock))
            lags.push_back(double(clock.word1) * 1000 + clock.word0 / 1000 - double(m_painted.word1) * 1000 -
                           m_painted.word0 / 1000);
        *payload += size;
        return TRUE;
    }
    void ClearFirstDecodable(int) override {}
    orvik::tagFrameStamp m_painted{};
    std::vector<double> lags;
    size_t decoded = 0;

private:
    orvik::CFramePool& m_pool;
    orvik::IPlayoutAudio& m_audio;
    orvik::CH264Decoder m_decoder;
};

void PlayoutAgainstBareDecode(benchmark::State& state) {
    testutil::CSteppingClock clock(10000);
    win::CScopedClock installed(&clock);
    const auto& video = test_media::CachedH264Stream(704, 480);
    auto store = nettest::MakeStore({{"127.0.0.1", "1"}});
    store->SetUserLevel(0, 3);
    store->GetTileMap().AssignCameraToTile(0, 0, 0);
    store->SetPlaybackAudio(0, 0, 0);
    orvik::CFrameFlags flags;
    flags.m_nScreenMode = orvik::SCREEN_PLAYBACK;
    orvik::CFramePool pool;
    pool.Allocate();
    CAudioPlayer player(false, media::CreateNullWaveOut([] { return int64_t(win::ClockGetTickCount()) * 1000; }));
    orvik::CPlayoutAudioOutput output(player);
    DecodeAndStore painter(pool, output);
    clienthost::CRecordingPlayoutRequests requests;
    orvik::CAVPlayout playout(orvik::PlayoutPorts{store.get(), &flags, &output, &painter, &requests});
    playout.Begin(orvik::PLAYOUT_RECORDER, orvik::STAMP_KIND_CLOCK, FALSE, 1);
    playout.Pause();  // the benchmark runs the ticks itself
    test_media::CBareH264Decoder bare, bareCopy;
    std::vector<uint8_t> copied(size_t(704) * 480 * 3 / 2);
    bareCopy.SetPictureSink(test_media::CopyPictureInto(copied));

    static const uint8_t g711[800] = {};  // 100 ms at 8 kHz
    const int64_t start = 200000;
    int64_t nextAudio = start;
    size_t frame = 0, bareFrame = 0;
    double pipeline = 0, baseline = 0, baselineCopy = 0;
    auto push = [&](size_t n) {
        const auto& unit = video.units[n % video.units.size()];
        const int64_t ms = start + int64_t(n) * 33;
        while (nextAudio <= ms + 500) {  // sound stays half a second ahead of the pictures
            const orvik::tagFrameHeader head{1, 0, 0, orvik::CODEC_PCMU, 1, 24 + sizeof g711};
            playout.PushAudio(0, head, orvik::tagFrameInfo{}, StampOf(nextAudio), sizeof g711, g711, TRUE);
            nextAudio += 100;
        }
        orvik::tagMediaFrame f;
        f.head = {uint32_t(1700000000 + ms / 1000), 0, 0, orvik::CODEC_H264, 1, uint32_t(24 + unit.size())};
        f.info.words[1] = 704;
        f.info.words[2] = 480;
        f.stamp = StampOf(ms);
        f.dwPayloadSize = uint32_t(unit.size());
        f.pPayload = unit.data();
        playout.GetQueue().PushVideo(f);
    };
    for (int i = 0; i < 5; ++i) push(frame++);
    // Each iteration ticks until the play-out has decoded one more picture;
    // pictures arrive as they are played, so the queue keeps a few.
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        const size_t decoded = painter.decoded;
        for (int ticks = 0; painter.decoded == decoded && ticks < 1000; ++ticks) {
            if (playout.GetQueue().GetVideoCount() < 5) push(frame++);
            painter.m_painted = playout.GetQueue().GetVideoFrontStamp();
            clock.Advance(win::DWORD(playout.GetDelay()));
            playout.OnTick(orvik::PLAYOUT_RECORDER);
        }
        const double t1 = ThreadSeconds();
        // The same frames, decoded bare in the order the play-out decoded
        // them, and again with each picture copied out of the decoder.
        const size_t first = bareFrame;
        while (bareFrame < painter.decoded) bare.Decode(video.units[bareFrame++ % video.units.size()]);
        const double t2 = ThreadSeconds();
        for (size_t n = first; n < bareFrame; ++n) bareCopy.Decode(video.units[n % video.units.size()]);
        const double t3 = ThreadSeconds();
        pipeline += t1 - t0;
        baseline += t2 - t1;
        baselineCopy += t3 - t2;
        state.SetIterationTime(t1 - t0);
    }
    state.counters["vs_bare"] = baseline > 0 ? pipeline / baseline : 0;
    state.counters["vs_bare_copy"] = baselineCopy > 0 ? pipeline / baselineCopy : 0;
    state.counters["frames"] = double(painter.decoded);
    auto lags = painter.lags;
    if (!lags.empty()) {
        std::sort(lags.begin(), lags.end());
        state.counters["lag_median_ms"] = lags[lags.size() / 2];
        state.counters["lag_p99_ms"] = lags[std::min(lags.size() - 1, lags.size() * 99 / 100)];
    }
}

}  // namespace

BENCHMARK(PlayoutAgainstBareDecode)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
