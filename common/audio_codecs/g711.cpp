#include "common/audio_codecs/g711.h"

#include <algorithm>
#include <array>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        const int decision = (m & 15) != 15 ? (value[m] + value[m + 1]) / 2 : value[m] + (value[m] - value[m - 1]) / 2;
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

#if defined(__SSE2__)
namespace {

// 1 << k for k = 0..7 in each 16-bit lane.
__m128i PowerOfTwo(__m128i k) {
    const __m128i one = _mm_set1_epi16(1);
    const __m128i bit0 = _mm_and_si128(k, one);
    const __m128i bit1 = _mm_and_si128(_mm_srli_epi16(k, 1), one);
    const __m128i bit2 = _mm_and_si128(_mm_srli_epi16(k, 2), one);
    __m128i p = _mm_add_epi16(one, bit0);
    p = _mm_mullo_epi16(p, _mm_add_epi16(one, _mm_mullo_epi16(bit1, _mm_set1_epi16(3))));
    return _mm_mullo_epi16(p, _mm_add_epi16(one, _mm_mullo_epi16(bit2, _mm_set1_epi16(15))));
}

// The expansions of UlawExpand and AlawExpand, eight codes at a time; the
// codes left over go through the table. Returns the codes expanded.
int ExpandEight(int muLaw, int16_t* out, const uint8_t* in, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low4 = _mm_set1_epi16(0x0F), seven = _mm_set1_epi16(7), sign = _mm_set1_epi16(0x80);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i codes = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i)), zero);
        __m128i magnitude;
        __m128i negative;
        if (muLaw) {
            const __m128i u = _mm_xor_si128(codes, _mm_set1_epi16(0xFF));
            const __m128i base = _mm_add_epi16(_mm_slli_epi16(_mm_and_si128(u, low4), 3), _mm_set1_epi16(0x84));
            const __m128i segment = _mm_and_si128(_mm_srli_epi16(u, 4), seven);
            magnitude = _mm_sub_epi16(_mm_mullo_epi16(base, PowerOfTwo(segment)), _mm_set1_epi16(0x84));
            negative = _mm_cmpeq_epi16(_mm_and_si128(u, sign), sign);
        } else {
            const __m128i a = _mm_xor_si128(codes, _mm_set1_epi16(0x55));
            const __m128i segment = _mm_and_si128(_mm_srli_epi16(a, 4), seven);
            const __m128i first = _mm_cmpeq_epi16(segment, zero);
            const __m128i bias =
                _mm_or_si128(_mm_and_si128(first, _mm_set1_epi16(8)), _mm_andnot_si128(first, _mm_set1_epi16(0x108)));
            const __m128i base = _mm_add_epi16(_mm_slli_epi16(_mm_and_si128(a, low4), 4), bias);
            magnitude = _mm_mullo_epi16(base, PowerOfTwo(_mm_subs_epu16(segment, _mm_set1_epi16(1))));
            negative = _mm_cmpeq_epi16(_mm_and_si128(a, sign), zero);
        }
        const __m128i samples = _mm_sub_epi16(_mm_xor_si128(magnitude, negative), negative);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), samples);
    }
    return i;
}

}  // namespace
#endif

int G711Decode(int muLaw, int16_t* out, const uint8_t* in, int count) {
    if (count <= 0 || !out || !in) return 0;
    G711BuildTables();
    const int16_t* table = muLaw ? g_tables.ulawDecode.data() : g_tables.alawDecode.data();
    int i = 0;
#if defined(__SSE2__)
    i = ExpandEight(muLaw, out, in, count);
#endif
    for (; i < count; ++i) out[i] = table[in[i]];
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
