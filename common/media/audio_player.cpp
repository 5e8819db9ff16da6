#include "common/media/audio_player.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/audio_codecs/g711.h"
#include "common/audio_codecs/ima_adpcm.h"
#include "imports/oki_adpcm/oki_adpcm.h"
#include "platform/win/win_paths.h"

using namespace media;

namespace {

// The output device needs a moment after a reset or an open.
void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

constexpr int kImaSmallBlock = 16;
constexpr int kImaLargeBlock = 204;

// Whole blocks whose decoded form fits the output buffer.
int FitBlocks(int length, int blockSize) {
    const int maxBlocks = CAudioPlayer::kBufferSize / ImaAdpcmBlockBytes(blockSize, 1);
    return std::min(length, maxBlocks * blockSize);
}

bool PlayableFormat(uint32_t sampleRate, uint32_t bits) {
    if (sampleRate > 192000 || bits > 16) return false;
    const media::AudioFormat f{sampleRate, uint16_t(bits), 1};
    return f.Valid();
}

}  // namespace

CAudioPlayer::CAudioPlayer() : CAudioPlayer(HasLinuxDat(), media::CreateWaveOut()) {}

CAudioPlayer::CAudioPlayer(bool linuxDat, std::unique_ptr<media::WaveOut> device)
    : CZephran(std::move(device)), m_bLinuxDat(linuxDat) {
    OkiAdpcmDecode(kOkiCommandReset, 0, 0, nullptr, 0, nullptr);
    waveOutReset();
    if (!m_bLinuxDat) {
        OpenOutput(8000, 16);
        ResetDecoders();
        Settle();
    }
    m_output.assign(size_t(kBufferSize), 0);
    m_input.assign(size_t(kBufferSize), 0);
}

CAudioPlayer::~CAudioPlayer() { CloseAudioOutput(*this, Settle); }

void CloseAudioOutput(CZephran& player, void (*settle)()) {
    player.WaveOutStop();
    if (settle) settle();
}

bool CAudioPlayer::HasLinuxDat(const std::string& folder) {
    return win::FindPathNoCase(folder + "/linux.dat").has_value();
}

void CAudioPlayer::ResetDecoders() {
    G711BuildTables();
    G721InitState(&m_g721);
    m_nG726Rate = 0;
}

void CAudioPlayer::ResetOutput(int sampleRate, int bits, int force) {
    waveOutReset();
    const bool keepClosed = m_bLinuxDat && !force;
    m_refusedFormat.store(0);  // a reset may try any format again
    if (!keepClosed) OpenOutput(sampleRate, bits);
    m_dwQueuedBytes = 0;
    if (!keepClosed) ResetDecoders();
    Settle();
}

int CAudioPlayer::JoinPcmBlocks(uint8_t* out, const uint8_t* in, int length) { return m_joiner.Join(out, in, length); }

// Decodes the input buffer's first `length` bytes into the output buffer;
// the PCM bytes, or a value <= 0 when nothing is to be played.
int CAudioPlayer::DecodeBlock(int length, int codec, const tagFrameInfo* info, int* sampleRate, int* bits) {
    auto* in = m_input.data();
    auto* out = reinterpret_cast<int16_t*>(m_output.data());
    *sampleRate = 8000;
    *bits = 16;
    switch (codec) {
    case CODEC_2: {
        length = std::min(length, kBufferSize / 2);  // one code per byte, one sample per code
        for (int i = 0; i + 4 <= length; i += 4) {
            std::swap(in[i], in[i + 3]);
            std::swap(in[i + 1], in[i + 2]);
        }
        m_nG726Rate = 0;
        return OkiAdpcmDecode(kOkiCommandDecode, kOkiMonoChannel, kOkiCodePerByte, in, length, out) * 2;
    }
    case CODEC_4: m_nG726Rate = 0; return ImaAdpcmDecode(out, in, FitBlocks(length, kImaSmallBlock), kImaSmallBlock);
    case CODEC_5:
    case CODEC_ADPCM: m_nG726Rate = 0; return G721Decode(&m_g721, out, in, std::min(length, kBufferSize / 4));
    case CODEC_PCM: {
        m_nG726Rate = 0;
        if (!info || !PlayableFormat(info->words[2], info->words[1])) return 0;
        *sampleRate = int(info->words[2]);
        *bits = int(info->words[1]);
        // 8-bit blocks come in 625-byte chunks whose last byte is not
        // sound. 16-bit samples are copied whole: leaving out one byte
        // would shift every later sample by half its width.
        if (*bits == 8) return JoinPcmBlocks(m_output.data(), in, length);
        const int whole = length & ~1;
        std::memcpy(m_output.data(), in, size_t(whole));
        return whole;
    }
    case CODEC_G726: {
        if (!info) return 0;
        const int64_t rate = int64_t(info->words[1]) * 8000;
        const int bitRate = rate > 40000 ? -1 : int(rate);  // anything above 40,000 is refused alike
        const int stored = bitRate < 0 ? int(std::min<int64_t>(rate, INT32_MAX)) : bitRate;
        if (stored != m_nG726Rate) {
            m_nG726Rate = stored;
            G726Init(&m_g726, bitRate);  // an unknown rate keeps the state as it was
        }
        if (m_g726.codeBits >= 2 && m_g726.codeBits <= 5) {
            const int fits = (kBufferSize / 2 * m_g726.codeBits - m_g726.leftoverBits) / 8;
            length = std::min(length, fits);
        }
        return G726Decode(&m_g726, out, in, length);
    }
    case CODEC_PCMU:
    case CODEC_PCMA:
        m_nG726Rate = 0;
        return G711Decode(codec == CODEC_PCMU ? 1 : 0, out, in, std::min(length, kBufferSize / 2));
    case CODEC_I_ADPCM:
        m_nG726Rate = 0;
        // The decoder gives 16-bit samples; a block saying otherwise is bad.
        if (!info || info->words[1] != 16 || !PlayableFormat(info->words[2], 16)) return 0;
        *sampleRate = int(info->words[2]);
        return ImaAdpcmDecode(out, in, FitBlocks(length, kImaLargeBlock), kImaLargeBlock);
    default: return 0;
    }
}

int CAudioPlayer::PlayAudio(int byteCount, const uint8_t* data, int codec, const tagFrameStamp* stamp,
                            const tagFrameInfo* info) {
    if (!data || byteCount <= 0) return 0;
    const int length = std::min(byteCount, m_nBufferSize);
    std::memset(m_output.data(), 0, m_output.size());
    std::memset(m_input.data(), 0, m_input.size());
    std::memcpy(m_input.data(), data, size_t(length));
    int sampleRate = 8000, bits = 16;
    const int pcmBytes = DecodeBlock(length, codec, info, &sampleRate, &bits);
    if (pcmBytes <= 0) return 0;
    win::WAVEHDR header{reinterpret_cast<char*>(m_output.data()), uint32_t(pcmBytes), uint32_t(pcmBytes), 0, 1, 0};
    return WriteOutput(&header, sampleRate, bits, stamp);
}

// Opens the output, and notes a format the device refused, so that the
// blocks after it do not try again each time.
void CAudioPlayer::OpenOutput(int sampleRate, int bits) {
    const uint32_t format = RefusedFormatKey(sampleRate, bits);
    m_refusedFormat.store(WaveOutOpen(sampleRate, bits) ? 0 : format);
}

int CAudioPlayer::WriteOutput(win::WAVEHDR* header, int sampleRate, int bits, const tagFrameStamp* stamp) {
    const win::WAVEFORMATEX* format = GetWaveFormatInfoPtr();
    const bool open = IsOutputOpen();
    // A device that refused this format is not asked again before the next
    // reset: each try resets and waits, and the blocks come from the
    // receive side, which must not stall on a missing sound device.
    if (!open && m_refusedFormat.load() == RefusedFormatKey(sampleRate, bits)) return 0;
    // With the linux.dat flag the output stays closed until the first block.
    if (format->wBitsPerSample != bits || int(format->nSamplesPerSec) != sampleRate || !open) {
        waveOutReset();
        OpenOutput(sampleRate, bits);
        m_dwQueuedBytes = 0;
        ResetDecoders();
        Settle();
    }
    if (!stamp) return WaveOutWrite(header);
    // The player keeps the frame's stamp words as they came.
    const tagZephranStamp played{stamp->word0, stamp->word1};
    return WaveOutWrite(header, played);
}
