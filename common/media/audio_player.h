#pragma once
// CAudioPlayer: turns the recorders' audio blocks into PCM and plays them
// through the wave-out player. The output format follows the blocks; a
// change of sample rate or bits reopens the output and resets the decoders.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/audio_codecs/g72x.h"
#include "imports/zephran/zephran.h"
#include "common/media/frame_format.h"
#include "common/media/pcm_block_joiner.h"

// How every player of the suite ends: the output stopped, then a moment for
// the device to settle (`settle` may be null) before the buffers go.
void CloseAudioOutput(CZephran& player, void (*settle)());

class CAudioPlayer : public CZephran {
public:
    static constexpr int kBufferSize = 48000;
    static constexpr int kPcmChunk = media::CPcmBlockJoiner::kBlockSize;

    // The device the audio setting picks; the linux.dat flag from the
    // working folder.
    CAudioPlayer();
    // The main frame's linux.dat flag and a device of the caller's (tests).
    CAudioPlayer(bool linuxDat, std::unique_ptr<media::WaveOut> device);
    ~CAudioPlayer() override;

    // Resets the output and reopens it at the format, unless the linux.dat
    // flag is set and force is 0; the decoder states are reset with it.
    void ResetOutput(int sampleRate, int bits, int force);

    // Decodes one block of `codec` (a media::E_CODEC_ID audio number) and
    // writes it, with the stamp when one is given. info: the block's info
    // words (word 1 and 2 carry the format of codecs 9, 12 and 17).
    // 1 = written; 0 = the codec is not played, the block is bad or did not
    // decode, or the output refused it.
    int PlayAudio(int byteCount, const uint8_t* data, int codec, const media::tagFrameStamp* stamp,
                  const media::tagFrameInfo* info);

    // Reopens the output when its format differs from the block's (or it is
    // closed), then queues the header. 1 = queued. A format the device
    // refused is not tried again before the next ResetOutput: 0.
    int WriteOutput(win::WAVEHDR* header, int sampleRate, int bits, const media::tagFrameStamp* stamp);

    // Copies `length` bytes leaving out the last byte of every 625-byte
    // chunk of the stream (the chunk position is kept between calls).
    // Returns the bytes written: length minus the chunks completed.
    int JoinPcmBlocks(uint8_t* out, const uint8_t* in, int length);
    int InsertPcm(uint8_t* out, const uint8_t* in, int length) { return JoinPcmBlocks(out, in, length); }

    // Whether "linux.dat" exists in `folder` (any case of the name).
    static bool HasLinuxDat(const std::string& folder = ".");

    // The bit rate the G.726 decoder state was last set up for (0 = none).
    int G726Rate() const { return m_nG726Rate; }

private:
    static uint32_t RefusedFormatKey(int sampleRate, int bits) {
        return (uint32_t(sampleRate) << 8) | (uint32_t(bits) & 0xFF);
    }
    void OpenOutput(int sampleRate, int bits);
    void ResetDecoders();
    int DecodeBlock(int length, int codec, const media::tagFrameInfo* info, int* sampleRate, int* bits);

    std::mutex m_lock;  // for callers that share the player; not taken here
    std::vector<uint8_t> m_output;
    std::vector<uint8_t> m_input;
    int m_nBufferSize = kBufferSize;
    int m_nCount = 50;
    media::CPcmBlockJoiner m_joiner;
    int m_nG726Rate = 0;
    bool m_bLinuxDat = false;
    // The format of the last open the device refused (see RefusedFormatKey);
    // 0 when the last open succeeded. Callers of several threads read it.
    std::atomic<uint32_t> m_refusedFormat{0};
    G72X_STATE m_g721{};
    G72X_STATE m_g726{};
};
