#include "common/audio_codecs/g711.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace {

constexpr int kEncodeTableSize = 16384;  // (sample + 32768) >> 2
constexpr int kZeroIndex = 8192;         // index of samples 0..3

struct Tables {
    std::array<int16_t, 256> alawDecode{};
    std::array<int16_t, 256> ulawDecode{};
    std::array<uint8_t, kEncodeTableSize> alawEncode{};
    std::array<uint8_t, kEncodeTableSize> ulawEncode{};
};

Tables g_tables;
std::once_flag g_built;

// The code is inverted with 0x55; bit 7 set is a positive sample.
int AlawExpand(uint8_t code) {
    const int a = code ^ 0x55;
    const int segment = (a >> 4) & 7;
    int t = (a & 0x0F) << 4;
    if (segment == 0) {
        t += 8;
    } else {
        t += 0x108;
        t <<= segment - 1;
    }
    return (a & 0x80) ? t : -t;
}

// The code is complemented; bit 7 set is a negative sample; bias 132.
int UlawExpand(uint8_t code) {
    const int u = uint8_t(~code);
    int t = ((u & 0x0F) << 3) + 0x84;
    t <<= (u >> 4) & 7;
    return (u & 0x80) ? (0x84 - t) : (t - 0x84);
}

// Fills the compression table from the positive magnitudes 0..127 (code =
// magnitude ^ mask). Each index gets the code whose expansion is nearest:
// the decision point between two steps of a segment lies halfway, the one
// after the last step of a segment on the segment's end. The negative half
// (sign bit 0x80 flipped) mirrors the positive half: index i takes the
// negated code of index `mirrorSum` - i.
void BuildEncodeTable(std::array<uint8_t, kEncodeTableSize>& table, int (*expand)(uint8_t), uint8_t mask,
                      int mirrorSum) {
    int value[128];
    for (int m = 0; m < 128; ++m) value[m] = expand(uint8_t(m ^ mask));
    int j = 0;  // offset of the index above kZeroIndex
    for (int m = 0; m < 127 && j < kEncodeTableSize - kZeroIndex; ++m) {
        const int decision = (m & 15) != 15 ? (value[m] + value[m + 1]) / 2
                                            : value[m] + (value[m] - value[m - 1]) / 2;
        const int limit = (decision + 2) >> 2;  // in index steps of 4 samples
        for (; j < limit && j < kEncodeTableSize - kZeroIndex; ++j) table[size_t(kZeroIndex + j)] = uint8_t(m ^ mask);
    }
    for (; j < kEncodeTableSize - kZeroIndex; ++j) table[size_t(kZeroIndex + j)] = uint8_t(127 ^ mask);
    // Negative half. A-law has no zero code: index 8191 - k mirrors
    // 8192 + k. Mu-law has one (index 8192): 8192 - k mirrors 8192 + k, and
    // index 0 (-32768) takes the largest magnitude.
    for (int index = 0; index < kZeroIndex; ++index) {
        const int partner = std::min(mirrorSum - index, kEncodeTableSize - 1);
        table[size_t(index)] = uint8_t(table[size_t(partner)] ^ 0x80);
    }
}

void Build() {
    for (int c = 0; c < 256; ++c) {
        g_tables.alawDecode[size_t(c)] = int16_t(AlawExpand(uint8_t(c)));
        g_tables.ulawDecode[size_t(c)] = int16_t(UlawExpand(uint8_t(c)));
    }
    BuildEncodeTable(g_tables.alawEncode, AlawExpand, 0xD5, 2 * kZeroIndex - 1);
    BuildEncodeTable(g_tables.ulawEncode, UlawExpand, 0xFF, 2 * kZeroIndex);
}

}  // namespace

void G711BuildTables() { std::call_once(g_built, Build); }

int G711Decode(int muLaw, int16_t* out, const uint8_t* in, int count) {
    if (count <= 0 || !out || !in) return 0;
    G711BuildTables();
    const int16_t* table = muLaw ? g_tables.ulawDecode.data() : g_tables.alawDecode.data();
    for (int i = 0; i < count; ++i) out[i] = table[in[i]];
    return count * 2;
}

int G711Encode(int muLaw, uint8_t* out, const int16_t* in, int inBytes) {
    if (inBytes < 2 || !out || !in) return 0;
    G711BuildTables();
    const uint8_t* table = muLaw ? g_tables.ulawEncode.data() : g_tables.alawEncode.data();
    const int count = inBytes / 2;
    for (int i = 0; i < count; ++i) out[i] = table[(int(in[i]) + 32768) >> 2];
    return count;
}
