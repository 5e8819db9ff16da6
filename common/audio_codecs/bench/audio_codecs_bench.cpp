// One minute of 8 kHz sound decoded by our codecs against libavcodec's
// decoder for the same stream in the same run.
#include <benchmark/benchmark.h>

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

void Report(benchmark::State& state) {
    state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

void G711Ours(benchmark::State& state, int muLaw) {
    const auto data = test_media::EncodeAudio(muLaw ? "pcm_mulaw" : "pcm_alaw", Minute(), kRate);
    std::vector<int16_t> out(kPacket);
    for (auto _ : state) {
        for (size_t pos = 0; pos < data.size(); pos += kPacket) {
            const int n = int(std::min(kPacket, data.size() - pos));
            G711Decode(muLaw, out.data(), &data[pos], n);
            benchmark::DoNotOptimize(out.data());
        }
    }
    Report(state);
}

void G711Av(benchmark::State& state, int muLaw) {
    const auto data = test_media::EncodeAudio(muLaw ? "pcm_mulaw" : "pcm_alaw", Minute(), kRate);
    AvDecoder dec(muLaw ? "pcm_mulaw" : "pcm_alaw", 0, 0);
    for (auto _ : state) benchmark::DoNotOptimize(dec.Decode(data, kPacket));
    Report(state);
}

void G726Ours(benchmark::State& state) {
    const int rate = int(state.range(0));
    const auto data = test_media::EncodeAudio("g726", Minute(), kRate, rate);
    G72X_STATE s{};
    std::vector<int16_t> out(kPacket * 8 / 2);
    for (auto _ : state) {
        G726Init(&s, rate);
        for (size_t pos = 0; pos < data.size(); pos += kPacket) {
            const int n = int(std::min(kPacket, data.size() - pos));
            G726Decode(&s, out.data(), &data[pos], n);
            benchmark::DoNotOptimize(out.data());
        }
    }
    Report(state);
}

void G726Av(benchmark::State& state) {
    const int rate = int(state.range(0));
    const auto data = test_media::EncodeAudio("g726", Minute(), kRate, rate);
    for (auto _ : state) {
        AvDecoder dec("g726", rate / kRate, 0);  // a fresh state per minute, as ours
        // libavcodec wants whole codes in a packet: a multiple of the code size in bytes.
        benchmark::DoNotOptimize(dec.Decode(data, kPacket / size_t(rate / kRate) * size_t(rate / kRate)));
    }
    Report(state);
}

void G721Ours(benchmark::State& state) {
    const auto data = test_media::EncodeAudio("g726le", Minute(), kRate, 32000);
    G72X_STATE s{};
    std::vector<int16_t> out(kPacket * 2);
    for (auto _ : state) {
        G721InitState(&s);
        for (size_t pos = 0; pos < data.size(); pos += kPacket) {
            const int n = int(std::min(kPacket, data.size() - pos));
            G721Decode(&s, out.data(), &data[pos], n);
            benchmark::DoNotOptimize(out.data());
        }
    }
    Report(state);
}

void G721Av(benchmark::State& state) {
    const auto data = test_media::EncodeAudio("g726le", Minute(), kRate, 32000);
    for (auto _ : state) {
        AvDecoder dec("g726le", 4, 0);
        benchmark::DoNotOptimize(dec.Decode(data, kPacket));
    }
    Report(state);
}

// IMA: libavcodec's encoder writes 1024-byte blocks; both decoders take the
// same blocks.
constexpr int kImaBlock = 1024;

void ImaOurs(benchmark::State& state) {
    const auto data = test_media::EncodeAudio("adpcm_ima_wav", Minute(), kRate, 0, kImaBlock);
    std::vector<int16_t> out(size_t(ImaAdpcmDecodedBytes(kImaBlock, kImaBlock)) / 2);
    for (auto _ : state) {
        for (size_t pos = 0; pos + kImaBlock <= data.size(); pos += kImaBlock) {
            ImaAdpcmDecode(out.data(), &data[pos], kImaBlock, kImaBlock);
            benchmark::DoNotOptimize(out.data());
        }
    }
    Report(state);
}

void ImaAv(benchmark::State& state) {
    const auto data = test_media::EncodeAudio("adpcm_ima_wav", Minute(), kRate, 0, kImaBlock);
    AvDecoder dec("adpcm_ima_wav", 4, kImaBlock);
    for (auto _ : state) benchmark::DoNotOptimize(dec.Decode(data, kImaBlock));
    Report(state);
}

}  // namespace

BENCHMARK_CAPTURE(G711Ours, alaw, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(G711Av, alaw, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(G711Ours, mulaw, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(G711Av, mulaw, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(G726Ours)->Arg(16000)->Arg(24000)->Arg(32000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(G726Av)->Arg(16000)->Arg(24000)->Arg(32000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(G721Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(G721Av)->Unit(benchmark::kMillisecond);
BENCHMARK(ImaOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(ImaAv)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
