#include "common/audio_codecs/ima_adpcm.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<int16_t, 89> kStepTable = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
static_assert(kStepTable.back() == 32767);

constexpr int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct Channel {
    int predictor;
    int index;

    int16_t Expand(int code) {
        const int step = kStepTable[size_t(index)];
        const int diff = ((2 * (code & 7) + 1) * step) >> 3;
        predictor = std::clamp((code & 8) ? predictor - diff : predictor + diff, -32768, 32767);
        index = std::clamp(index + kIndexTable[code], 0, 88);
        return int16_t(predictor);
    }

    // The code whose step fractions come nearest the sample; the state then
    // follows it as the decoder's does.
    uint8_t Compress(int sample) {
        int step = kStepTable[size_t(index)];
        int diff = sample - predictor;
        int code = 0;
        if (diff < 0) {
            code = 8;
            diff = -diff;
        }
        for (int bit = 4; bit; bit >>= 1, step >>= 1) {
            if (diff >= step) {
                code |= bit;
                diff -= step;
            }
        }
        Expand(code);
        return uint8_t(code);
    }
};

// Data bytes of each channel in one block: whole 4-byte groups for two
// channels, every byte after the header for one.
int DataBytesPerChannel(int blockSize, int channels) {
    const int data = blockSize - 4 * channels;
    return channels == 1 ? data : (data / (4 * channels)) * 4;
}

}  // namespace

int ImaAdpcmBlockBytes(int blockSize, int channels) {
    if ((channels != 1 && channels != 2) || blockSize < 4 * channels) return 0;
    return (1 + 2 * DataBytesPerChannel(blockSize, channels)) * channels * 2;
}

int ImaAdpcmDecodeBlock(int16_t* out, const uint8_t* block, int blockSize, int channels) {
    const int bytes = ImaAdpcmBlockBytes(blockSize, channels);
    if (!out || !block || bytes == 0) return 0;
    Channel ch[2]{};
    for (int c = 0; c < channels; ++c) {
        const uint8_t* h = block + 4 * c;
        ch[c].predictor = int16_t(uint16_t(h[0] | (h[1] << 8)));
        ch[c].index = std::min<int>(h[2], 88);
        out[c] = int16_t(ch[c].predictor);
    }
    const uint8_t* data = block + 4 * channels;
    const int perChannel = DataBytesPerChannel(blockSize, channels);
    if (channels == 1) {
        for (int i = 0; i < perChannel; ++i) {
            out[1 + 2 * i] = ch[0].Expand(data[i] & 0x0F);
            out[2 + 2 * i] = ch[0].Expand(data[i] >> 4);
        }
        return bytes;
    }
    // Two channels: 4 bytes of the first, 4 of the second, in turn; each
    // group is 8 samples of its channel.
    for (int group = 0; group < perChannel / 4; ++group) {
        for (int c = 0; c < 2; ++c) {
            const uint8_t* g = data + (group * 2 + c) * 4;
            int16_t* o = out + 2 * (1 + group * 8) + c;
            for (int i = 0; i < 4; ++i) {
                o[2 * (2 * i)] = ch[c].Expand(g[i] & 0x0F);
                o[2 * (2 * i + 1)] = ch[c].Expand(g[i] >> 4);
            }
        }
    }
    return bytes;
}

int ImaAdpcmDecodedBytes(int length, int blockSize) {
    const int perBlock = ImaAdpcmBlockBytes(blockSize, 1);
    if (perBlock == 0 || length < blockSize) return 0;
    return (length / blockSize) * perBlock;
}

int ImaAdpcmDecode(int16_t* out, const uint8_t* in, int length, int blockSize) {
    const int perBlock = ImaAdpcmBlockBytes(blockSize, 1);
    if (!out || !in || perBlock == 0 || length < blockSize) return 0;
    int written = 0;
    for (int pos = 0; length - pos >= blockSize; pos += blockSize) {
        written += ImaAdpcmDecodeBlock(out + written / 2, in + pos, blockSize, 1);
    }
    return written;
}

std::vector<uint8_t> ImaAdpcmEncode(const int16_t* pcm, int samples, int blockSize) {
    std::vector<uint8_t> out;
    if (!pcm || samples <= 0 || blockSize < 5) return out;
    const int perBlock = 1 + 2 * (blockSize - 4);
    Channel ch{0, 0};
    for (int at = 0; samples - at >= perBlock; at += perBlock) {
        ch.predictor = pcm[at];
        const uint16_t first = uint16_t(pcm[at]);
        out.insert(out.end(), {uint8_t(first & 0xFF), uint8_t(first >> 8), uint8_t(ch.index), 0});
        for (int i = at + 1; i < at + perBlock; i += 2) {
            const uint8_t low = ch.Compress(pcm[i]);
            out.push_back(uint8_t(low | ch.Compress(pcm[i + 1]) << 4));
        }
    }
    return out;
}
