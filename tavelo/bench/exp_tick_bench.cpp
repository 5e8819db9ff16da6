// Forward playback ticks over a 704 x 480 H.264 export with checks on (read,
// check, decode, de-interlace, convert, draw into the kept picture) against
// two baselines run on the same frames in the same run: bare libavcodec
// decoding plus libswscale BGR conversion ("vs_bare", less work: no
// de-interlace), and the same with the viewer's median de-interlace written
// plainly here in between ("vs_bare_deinterlaced", the same work).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "tavelo/player/headless_window.h"
#include "testing/exp_writer/exp_test_writer.h"
#include "testing/media/bare_decoder.h"
#include "testing/media/test_media.h"
#include "testing/support/against_bare.h"

namespace {

// The viewer's de-interlace of 480- and 576-line pictures written out
// plainly: every odd line that has a line below becomes, pixel by pixel, the
// median of itself and the lines above and below; the other lines are
// copied. Byte-wide values held in locals, so that the compiler vectorises
// it.
void MedianDeinterlacePlainly(const uint8_t* src, int stride, int width, int height, uint8_t* dst) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = src + std::ptrdiff_t(y) * stride;
        uint8_t* out = dst + size_t(y) * size_t(width);
        if (!(y & 1) || y + 1 == height) {
            std::memcpy(out, line, size_t(width));
            continue;
        }
        const uint8_t* above = line - stride;
        const uint8_t* below = line + stride;
        for (int x = 0; x < width; ++x) {
            const uint8_t a = above[x], b = line[x], c = below[x];
            out[x] = std::max<uint8_t>(std::min(a, b), std::min<uint8_t>(std::max(a, b), c));
        }
    }
}

// Bare libavcodec decoding, the plain de-interlace into a luma buffer and
// libswscale's BGR conversion of it with the decoded chroma.
class CBareDeinterlacingDecoder {
public:
    CBareDeinterlacingDecoder() {
        m_decoder.SetPictureSink([this](uint8_t* const planes[3], const int strides[3], int width, int height) {
            const uint8_t* in[3] = {planes[0], planes[1], planes[2]};
            int inStride[3] = {strides[0], strides[1], strides[2]};
            if (height == 480 || height == 576) {
                m_luma.resize(size_t(width) * size_t(height));
                MedianDeinterlacePlainly(planes[0], strides[0], width, height, m_luma.data());
                in[0] = m_luma.data();
                inStride[0] = width;
            }
            m_sws = sws_getCachedContext(m_sws, width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_BGR24,
                                         SWS_POINT, nullptr, nullptr, nullptr);
            m_bgr.resize(size_t(width) * size_t(height) * 3);
            uint8_t* out[1] = {m_bgr.data()};
            const int outStride[1] = {width * 3};
            sws_scale(m_sws, in, inStride, 0, height, out, outStride);
        });
    }
    ~CBareDeinterlacingDecoder() { sws_freeContext(m_sws); }
    CBareDeinterlacingDecoder(const CBareDeinterlacingDecoder&) = delete;
    CBareDeinterlacingDecoder& operator=(const CBareDeinterlacingDecoder&) = delete;

    void Decode(const std::vector<uint8_t>& unit) { m_decoder.Decode(unit); }

private:
    test_media::CBareH264Decoder m_decoder{false};
    SwsContext* m_sws = nullptr;
    std::vector<uint8_t> m_luma, m_bgr;
};

void ForwardTicks(benchmark::State& state) {
    const auto& video = test_media::CachedH264Stream(704, 480);
    exp_writer::CExpTestWriter w("TK7555", 4);
    for (size_t i = 0; i < video.units.size(); ++i) {
        exp_writer::ExpWriterRecord r;
        r.frameKind = video.key[i] ? 0 : 1;
        r.time = 1700000000 + uint32_t(i / 30);
        r.micros = uint32_t(i % 30) * 33333;
        r.width = 704;
        r.height = 480;
        r.payload = video.units[i];
        w.Add(r);
    }
    const std::string path = "/tmp/tavelo-bench-" + std::to_string(getpid()) + ".exp";
    {
        const auto bytes = w.Bytes();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    tavelo::CHeadlessViewerWindow window;
    window.fileName = path;
    // The tick's own time is what is measured, so the stopwatch stands still.
    tavelo::CDisplayThread thread(tavelo::HeadlessServices({}));
    thread.Attach(&window);
    thread.InitInstance();
    thread.OnCommand(tavelo::VCMD_CHECK_ON, 0);
    thread.OnOpenExp();

    test_media::CBareH264Decoder bare(true);
    CBareDeinterlacingDecoder deinterlacing;
    size_t frame = 0;
    const std::vector<uint8_t>* unit = nullptr;
    // The tick and the two baselines take the frame in turn which goes
    // first, so that none always meets the caches the others left.
    std::vector<double> seconds;  // tick, bare, bare de-interlaced
    testutil::RunSidesInTurn(
        state, 3,
        [&](int which) {
            if (which == 0) {
                if (thread.TickExpForward() == 0) thread.OnCommand(tavelo::VCMD_PAUSE, 0);
            } else if (which == 1) {
                bare.Decode(*unit);
            } else {
                deinterlacing.Decode(*unit);
            }
        },
        seconds,
        [&] {
            if (!thread.IsPlaying()) {
                thread.OnCommand(tavelo::VCMD_STOP, 0);
                thread.OnCommand(tavelo::VCMD_PLAY, 0);
                frame = 0;
            }
            window.pictures.clear();
            unit = &video.units[frame++ % video.units.size()];
        });
    const double tickSeconds = seconds[0], bareSeconds = seconds[1], deinterlacingSeconds = seconds[2];
    state.counters["vs_bare"] = bareSeconds > 0 ? tickSeconds / bareSeconds : 0;
    state.counters["vs_bare_deinterlaced"] = deinterlacingSeconds > 0 ? tickSeconds / deinterlacingSeconds : 0;
    std::remove(path.c_str());
}

}  // namespace

BENCHMARK(ForwardTicks)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_MAIN();
