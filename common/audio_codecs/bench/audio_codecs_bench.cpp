// One minute of 8 kHz sound decoded by our codecs against libavcodec's
// decoder for the same stream in the same run, interleaved.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/audio_codecs/g711.h"
#include "common/audio_codecs/g72x.h"
#include "common/audio_codecs/ima_adpcm.h"
#include "testing/media/test_media.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

constexpr int kRate = 8000;
constexpr int kSamples = kRate * 60;

const std::vector<int16_t>& Minute() {
    static const auto pcm = test_media::Tone(440.0, kRate, kSamples);
    return pcm;
}

// libavcodec's decoder, opened once; each run decodes the stream in packets
// of `packet` bytes.
class AvDecoder {
public:
    AvDecoder(const char* name, int bitsPerCodedSample, int blockAlign) {
        const AVCodec* codec = avcodec_find_decoder_by_name(name);
        if (!codec) throw std::runtime_error(name);
        ctx_ = avcodec_alloc_context3(codec);
        ctx_->sample_rate = kRate;
        av_channel_layout_default(&ctx_->ch_layout, 1);
        ctx_->bits_per_coded_sample = bitsPerCodedSample;
        ctx_->block_align = blockAlign;
        if (avcodec_open2(ctx_, codec, nullptr) < 0) throw std::runtime_error(name);
        pkt_ = av_packet_alloc();
        frame_ = av_frame_alloc();
    }
    ~AvDecoder() {
        av_frame_free(&frame_);
        av_packet_free(&pkt_);
        avcodec_free_context(&ctx_);
    }
    int64_t Decode(const std::vector<uint8_t>& data, size_t packet) {
        int64_t samples = 0;
        for (size_t pos = 0; pos < data.size(); pos += packet) {
            const size_t n = std::min(packet, data.size() - pos);
            av_new_packet(pkt_, int(n));
            std::memcpy(pkt_->data, &data[pos], n);
            avcodec_send_packet(ctx_, pkt_);
            av_packet_unref(pkt_);
            while (avcodec_receive_frame(ctx_, frame_) == 0) {
                samples += frame_->nb_samples;
                benchmark::DoNotOptimize(frame_->data[0]);
                av_frame_unref(frame_);
            }
        }
        return samples;
    }

private:
    AVCodecContext* ctx_ = nullptr;
    AVPacket* pkt_ = nullptr;
    AVFrame* frame_ = nullptr;
};

// Our decoders get the stream in blocks of the player's sizes.
constexpr size_t kPacket = 1000;

using Clock = std::chrono::steady_clock;

// Each iteration decodes the minute once through ours and once through
// libavcodec; the reported time is ours, "vs_libavcodec" its ratio.
template <typename Ours, typename Theirs>
void Compare(benchmark::State& state, Ours ours, Theirs theirs) {
    double oursSeconds = 0, theirSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours();
        const auto t1 = Clock::now();
        theirs();
        const auto t2 = Clock::now();
        const double mine = std::chrono::duration<double>(t1 - t0).count();
        oursSeconds += mine;
        theirSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(mine);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
    state.counters["vs_libavcodec"] = theirSeconds > 0 ? oursSeconds / theirSeconds : 0;
}

// Feeds the stream to one of our decoders in blocks of `block` bytes.
template <typename DecodeBlock>
void InBlocks(const std::vector<uint8_t>& data, size_t block, DecodeBlock decode) {
    for (size_t pos = 0; pos < data.size(); pos += block) decode(&data[pos], int(std::min(block, data.size() - pos)));
}

void G711(benchmark::State& state, int muLaw) {
    const char* name = muLaw ? "pcm_mulaw" : "pcm_alaw";
    const auto data = test_media::EncodeAudio(name, Minute(), kRate);
    std::vector<int16_t> out(kPacket);
    AvDecoder dec(name, 0, 0);
    Compare(
        state,
        [&] {
            InBlocks(data, kPacket, [&](const uint8_t* in, int n) {
                G711Decode(muLaw, out.data(), in, n);
                benchmark::DoNotOptimize(out.data());
            });
        },
        [&] { benchmark::DoNotOptimize(dec.Decode(data, kPacket)); });
}

void G726(benchmark::State& state) {
    const int rate = int(state.range(0));
    const auto data = test_media::EncodeAudio("g726", Minute(), kRate, rate);
    G72X_STATE s{};
    std::vector<int16_t> out(kPacket * 8 / 2);
    Compare(
        state,
        [&] {
            G726Init(&s, rate);
            InBlocks(data, kPacket, [&](const uint8_t* in, int n) {
                G726Decode(&s, out.data(), in, n);
                benchmark::DoNotOptimize(out.data());
            });
        },
        [&] {
            AvDecoder dec("g726", rate / kRate, 0);  // a fresh state per minute, as ours
            // libavcodec wants whole codes in a packet: a multiple of the code size in bytes.
            benchmark::DoNotOptimize(dec.Decode(data, kPacket / size_t(rate / kRate) * size_t(rate / kRate)));
        });
}

void G721(benchmark::State& state) {
    const auto data = test_media::EncodeAudio("g726le", Minute(), kRate, 32000);
    G72X_STATE s{};
    std::vector<int16_t> out(kPacket * 2);
    Compare(
        state,
        [&] {
            G721InitState(&s);
            InBlocks(data, kPacket, [&](const uint8_t* in, int n) {
                G721Decode(&s, out.data(), in, n);
                benchmark::DoNotOptimize(out.data());
            });
        },
        [&] {
            AvDecoder dec("g726le", 4, 0);
            benchmark::DoNotOptimize(dec.Decode(data, kPacket));
        });
}

// IMA: libavcodec's encoder writes 1024-byte blocks; both decoders take the
// same blocks.
constexpr int kImaBlock = 1024;

void Ima(benchmark::State& state) {
    const auto data = test_media::EncodeAudio("adpcm_ima_wav", Minute(), kRate, 0, kImaBlock);
    std::vector<int16_t> out(size_t(ImaAdpcmDecodedBytes(kImaBlock, kImaBlock)) / 2);
    AvDecoder dec("adpcm_ima_wav", 4, kImaBlock);
    Compare(
        state,
        [&] {
            for (size_t pos = 0; pos + kImaBlock <= data.size(); pos += kImaBlock) {
                ImaAdpcmDecode(out.data(), &data[pos], kImaBlock, kImaBlock);
                benchmark::DoNotOptimize(out.data());
            }
        },
        [&] { benchmark::DoNotOptimize(dec.Decode(data, kImaBlock)); });
}

}  // namespace

BENCHMARK_CAPTURE(G711, alaw, 0)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(G711, mulaw, 1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(G726)->Arg(16000)->Arg(24000)->Arg(32000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(G721)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Ima)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
