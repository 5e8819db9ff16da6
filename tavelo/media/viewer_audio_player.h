#pragma once
// CViewerAudioPlayer: turns the audio records of exported files into 16-bit
// PCM and plays it through the wave-out player. Records larger than the
// player's buffers are decoded and queued in slices; a change of sample rate
// or bits reopens the output first.
#include <cstdint>
#include <memory>
#include <vector>

#include "common/audio_codecs/g72x.h"
#include "imports/zephran/zephran.h"
#include "common/media/pcm_block_joiner.h"

namespace tavelo {

// The four words passed with each audio record: word 1 bits per sample (PCM,
// 204-byte IMA ADPCM) or G.726 code size, word 2 sample rate (PCM, 204-byte
// IMA ADPCM), word 3 the OKI code type of AVI streams.
struct tagViewerAudioInfo {
    uint32_t dwWords[4];
};

// E_CODEC_ID of a codec name ("H264" 6 ... "I_ADPCM" 17), -1 when unknown.
int CodecIdFromName(const char* name);

class CViewerAudioPlayer : public CZephran {
public:
    static constexpr int kBufferSize = 32000;
    using SettleFn = void (*)();

    // The device the audio setting picks.
    CViewerAudioPlayer();
    // A device of the caller's; `settle` waits for the device after a reset
    // or an open (tests pass one that returns at once).
    CViewerAudioPlayer(std::unique_ptr<media::WaveOut> device, SettleFn settle);
    ~CViewerAudioPlayer() override;

    void ResetOutput(int sampleRate, int bits, win::BOOL resetCodecs);
    // Reopens at the format when the output's differs, then queues (with
    // the stamp when one is given). 1 = queued.
    int WriteBlock(win::WAVEHDR* header, int sampleRate, int bits, const tagZephranStamp* stamp);

    // The .exp path: every codec of E_CODEC_ID the viewer plays. Returns the
    // device state, or 0 when nothing was played.
    int PlayExpAudio(int length, const uint8_t* data, int codec, const tagZephranStamp* stamp,
                     const tagViewerAudioInfo* info, win::BOOL pcmBlocks);
    // The AVI path: codecs 2, 4, 5, 10 and 9 only.
    int PlayAviAudio(int length, const uint8_t* data, int codec, const tagViewerAudioInfo* info, win::BOOL pcmBlocks);

    int DeviceState() const { return m_nDeviceState; }
    int G726Rate() const { return m_nG726Rate; }

private:
    int Play(int length, const uint8_t* data, int codec, const tagZephranStamp* stamp, const tagViewerAudioInfo* info,
             bool pcmBlocks);
    // Coded bytes of one slice whose PCM fits the decode buffer; 0 when the
    // codec is not played.
    int SliceLength(int codec, const tagViewerAudioInfo* info) const;
    // Decodes the input buffer's first `length` bytes; the PCM bytes, or a
    // value <= 0 when nothing is to be played.
    int DecodeSlice(int length, int codec, const tagViewerAudioInfo* info, bool pcmBlocks, int* rate, int* bits);
    void ResetCodecs();

    SettleFn m_settle;
    std::vector<uint8_t> m_decode;
    std::vector<uint8_t> m_input;
    int m_nDeviceState = 0;
    int m_nBufferSize = kBufferSize;
    media::CPcmBlockJoiner m_joiner;
    int m_nG726Rate = 0;
    G72X_STATE m_g721{};
    G72X_STATE m_g726{};
};

}  // namespace tavelo
