#include "tavelo/media/viewer_audio_player.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/audio_codecs/g711.h"
#include "common/audio_codecs/ima_adpcm.h"
#include "imports/oki_adpcm/oki_adpcm.h"
#include "common/media/audio_player.h"
#include "common/media/frame_format.h"

namespace tavelo {
namespace {

void SettleDevice() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

// The audio numbers of E_CODEC_ID.
constexpr int kCodecOki = media::CODEC_2;
constexpr int kCodecIma16 = media::CODEC_4;
constexpr int kCodecG721 = media::CODEC_5;
constexpr int kCodecPcm = media::CODEC_PCM;
constexpr int kCodecAdpcm = media::CODEC_ADPCM;
constexpr int kCodecG726 = media::CODEC_G726;
constexpr int kCodecPcmu = media::CODEC_PCMU;
constexpr int kCodecPcma = media::CODEC_PCMA;
constexpr int kCodecIma204 = media::CODEC_I_ADPCM;

constexpr int kImaSmallBlock = 16;
constexpr int kImaLargeBlock = 204;

bool PlayableFormat(uint32_t rate, uint32_t bits) {
    if (rate > 192000 || bits > 16) return false;
    return media::AudioFormat{rate, uint16_t(bits), 1}.Valid();
}

// Whole blocks whose PCM fits `room` bytes.
int BlockSlice(int blockSize, int room) { return room / ImaAdpcmBlockBytes(blockSize, 1) * blockSize; }

}  // namespace

int CodecIdFromName(const char* name) {
    using namespace media;
    static const struct {
        const char* name;
        int id;
    } kNames[] = {{"H264", CODEC_H264}, {"MPEG4", CODEC_MPEG4},     {"MJPEG", CODEC_MJPEG},
                  {"PCM", CODEC_PCM},   {"ADPCM", CODEC_ADPCM},     {"G726", CODEC_G726},
                  {"PCMU", CODEC_PCMU}, {"PCMA", CODEC_PCMA},       {"AAC", CODEC_AAC},
                  {"MPA", CODEC_MPA},   {"I_ADPCM", CODEC_I_ADPCM}, {"UNKNOWN", CODEC_UNKNOWN}};
    if (!name) return -1;
    for (const auto& entry : kNames)
        if (std::strncmp(name, entry.name, 7) == 0) return entry.id;
    return -1;
}

CViewerAudioPlayer::CViewerAudioPlayer() : CViewerAudioPlayer(media::CreateWaveOut(), SettleDevice) {}

CViewerAudioPlayer::CViewerAudioPlayer(std::unique_ptr<media::WaveOut> device, SettleFn settle)
    : CZephran(std::move(device)), m_settle(settle) {
    OkiAdpcmDecode(kOkiCommandReset, 0, 0, nullptr, 0, nullptr);
    waveOutReset();
    m_nDeviceState = WaveOutOpen(8000, 16);
    ResetCodecs();
    if (m_settle) m_settle();
    m_decode.assign(size_t(kBufferSize), 0);
    m_input.assign(size_t(kBufferSize), 0);
}

CViewerAudioPlayer::~CViewerAudioPlayer() { CloseAudioOutput(*this, m_settle); }

void CViewerAudioPlayer::ResetCodecs() {
    G711BuildTables();
    G721InitState(&m_g721);
    m_nG726Rate = 0;
}

void CViewerAudioPlayer::ResetOutput(int sampleRate, int bits, win::BOOL resetCodecs) {
    waveOutReset();
    m_nDeviceState = WaveOutOpen(sampleRate, bits);
    m_dwQueuedBytes = 0;
    if (resetCodecs) ResetCodecs();
    if (m_settle) m_settle();
}

int CViewerAudioPlayer::WriteBlock(win::WAVEHDR* header, int sampleRate, int bits, const tagZephranStamp* stamp) {
    const win::WAVEFORMATEX* format = GetWaveFormatInfoPtr();
    if (format->wBitsPerSample != bits || int(format->nSamplesPerSec) != sampleRate)
        ResetOutput(sampleRate, bits, TRUE);
    return stamp ? WaveOutWrite(header, *stamp) : WaveOutWrite(header);
}

int CViewerAudioPlayer::PlayExpAudio(int length, const uint8_t* data, int codec, const tagZephranStamp* stamp,
                                     const tagViewerAudioInfo* info, win::BOOL pcmBlocks) {
    return Play(length, data, codec, stamp, info, pcmBlocks != FALSE);
}

int CViewerAudioPlayer::PlayAviAudio(int length, const uint8_t* data, int codec, const tagViewerAudioInfo* info,
                                     win::BOOL pcmBlocks) {
    switch (codec) {
    case kCodecOki:
    case kCodecIma16:
    case kCodecG721:
    case kCodecAdpcm:
    case kCodecPcm: return Play(length, data, codec, nullptr, info, pcmBlocks != FALSE);
    default: return 0;
    }
}

int CViewerAudioPlayer::SliceLength(int codec, const tagViewerAudioInfo* info) const {
    const int room = m_nBufferSize;
    switch (codec) {
    case kCodecOki: return room / 2;  // one code per byte, one sample per code
    case kCodecIma16: return BlockSlice(kImaSmallBlock, room);
    case kCodecG721:
    case kCodecAdpcm: return room / 4;  // two codes per byte
    case kCodecPcm: return room;
    case kCodecG726: {
        const uint32_t bits = info ? info->dwWords[1] : 0;
        if (bits < 2 || bits > 5) return 0;
        // One byte short, for the bits a previous slice left over.
        return room / 2 * int(bits) / 8 - 1;
    }
    case kCodecPcmu:
    case kCodecPcma: return room / 2;
    case kCodecIma204: return BlockSlice(kImaLargeBlock, room);
    default: return 0;
    }
}

int CViewerAudioPlayer::DecodeSlice(int length, int codec, const tagViewerAudioInfo* info, bool pcmBlocks, int* rate,
                                    int* bits) {
    uint8_t* in = m_input.data();
    auto* out = reinterpret_cast<int16_t*>(m_decode.data());
    *rate = 8000;
    *bits = 16;
    if (codec != kCodecG726) m_nG726Rate = 0;
    switch (codec) {
    case kCodecOki: {
        const int codeType = info && info->dwWords[3] ? int(info->dwWords[3]) : kOkiCodePerByte;
        return OkiAdpcmDecode(kOkiCommandDecode, kOkiMonoChannel, codeType, in, length, out) * 2;
    }
    case kCodecIma16: return ImaAdpcmDecode(out, in, length, kImaSmallBlock);
    case kCodecG721:
    case kCodecAdpcm: return G721Decode(&m_g721, out, in, length);
    case kCodecPcm: {
        if (!info || !PlayableFormat(info->dwWords[2], info->dwWords[1])) return 0;
        *rate = int(info->dwWords[2]);
        *bits = int(info->dwWords[1]);
        if (pcmBlocks) return m_joiner.Join(m_decode.data(), in, length);
        const int whole = *bits == 16 ? length & ~1 : length;
        std::memcpy(m_decode.data(), in, size_t(whole));
        return whole;
    }
    case kCodecG726: {
        const int bitRate = int(info->dwWords[1]) * 8000;
        if (bitRate != m_nG726Rate) {
            if (G726Init(&m_g726, bitRate) < 0) return 0;
            m_nG726Rate = bitRate;
        }
        return G726Decode(&m_g726, out, in, length);
    }
    case kCodecPcmu:
    case kCodecPcma: return G711Decode(codec == kCodecPcmu ? 1 : 0, out, in, length);
    case kCodecIma204:
        // The decoder gives 16-bit samples; a record saying otherwise is bad.
        if (!info || info->dwWords[1] != 16 || !PlayableFormat(info->dwWords[2], 16)) return 0;
        *rate = int(info->dwWords[2]);
        return ImaAdpcmDecode(out, in, length, kImaLargeBlock);
    default: return 0;
    }
}

int CViewerAudioPlayer::Play(int length, const uint8_t* data, int codec, const tagZephranStamp* stamp,
                             const tagViewerAudioInfo* info, bool pcmBlocks) {
    const int slice = SliceLength(codec, info);
    if (!data || length <= 0 || slice <= 0) {
        if (codec != kCodecG726) m_nG726Rate = 0;
        return 0;
    }
    int played = 0;
    for (int done = 0; done < length;) {
        const int take = std::min(slice, length - done);
        std::memset(m_decode.data(), 0, m_decode.size());
        std::memset(m_input.data(), 0, m_input.size());
        std::memcpy(m_input.data(), data + done, size_t(take));
        done += take;
        int rate = 8000, bits = 16;
        const int pcm = DecodeSlice(take, codec, info, pcmBlocks, &rate, &bits);
        if (pcm <= 0) return 0;
        win::WAVEHDR header{reinterpret_cast<char*>(m_decode.data()), uint32_t(pcm), uint32_t(pcm), 0, 1, 0};
        if (WriteBlock(&header, rate, bits, stamp)) played = 1;
    }
    return played ? m_nDeviceState : 0;
}

}  // namespace tavelo
