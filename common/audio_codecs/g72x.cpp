#include "common/audio_codecs/g72x.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace {

// Tables of one code size: quantizer decision levels, inverse quantizer
// (log of the quantized difference), scale-factor weights W(I) and the
// speed-control values F(I), indexed by code.
struct CodeTables {
    const int16_t* decision;
    int decisions;
    const int16_t* dqln;
    const int32_t* wi;
    const int16_t* fi;
};

constexpr int16_t kQuant16[] = {261};
constexpr int16_t kDqln16[] = {116, 365, 365, 116};
constexpr int32_t kWi16[] = {-704, 14048, 14048, -704};
constexpr int16_t kFi16[] = {0, 0xE00, 0xE00, 0};

constexpr int16_t kQuant24[] = {8, 218, 331};
constexpr int16_t kDqln24[] = {-2048, 135, 273, 373, 373, 273, 135, -2048};
constexpr int32_t kWi24[] = {-128, 960, 4384, 18624, 18624, 4384, 960, -128};
constexpr int16_t kFi24[] = {0, 0x200, 0x400, 0xE00, 0xE00, 0x400, 0x200, 0};

constexpr int16_t kQuant32[] = {-124, 80, 178, 246, 300, 349, 400};
constexpr int16_t kDqln32[] = {-2048, 4, 135, 213, 273, 323, 373, 425, 425, 373, 323, 273, 213, 135, 4, -2048};
constexpr int32_t kWi32[] = {-12 << 5,  18 << 5,  41 << 5,  64 << 5,  112 << 5, 198 << 5, 355 << 5, 1122 << 5,
                             1122 << 5, 355 << 5, 198 << 5, 112 << 5, 64 << 5,  41 << 5,  18 << 5,  -12 << 5};
constexpr int16_t kFi32[] = {0, 0, 0, 0x200, 0x200, 0x200, 0x600, 0xE00, 0xE00, 0x600, 0x200, 0x200, 0x200, 0, 0, 0};

constexpr int16_t kQuant40[] = {-122, -16, 68, 139, 198, 250, 298, 339, 378, 413, 445, 475, 502, 528, 553};
constexpr int16_t kDqln40[] = {-2048, -66, 28,  104, 169, 224, 274, 318, 358, 395, 429, 459, 488, 514, 539, 566,
                               566,   539, 514, 488, 459, 429, 395, 358, 318, 274, 224, 169, 104, 28,  -66, -2048};
constexpr int32_t kWi40[] = {448,  448,   768,   1248,  1280,  1312,  1856,  3200,  4512,  5728, 7008,
                             8960, 11456, 14080, 16928, 22272, 22272, 16928, 14080, 11456, 8960, 7008,
                             5728, 4512,  3200,  1856,  1312,  1280,  1248,  768,   448,   448};
constexpr int16_t kFi40[] = {0,     0,     0,     0,     0,     0x200, 0x200, 0x200, 0x200, 0x200, 0x400,
                             0x600, 0x800, 0xA00, 0xC00, 0xC00, 0xC00, 0xC00, 0xA00, 0x800, 0x600, 0x400,
                             0x200, 0x200, 0x200, 0x200, 0x200, 0,     0,     0,     0,     0};

constexpr CodeTables kTables[4] = {
    {kQuant16, 1, kDqln16, kWi16, kFi16},
    {kQuant24, 3, kDqln24, kWi24, kFi24},
    {kQuant32, 7, kDqln32, kWi32, kFi32},
    {kQuant40, 15, kDqln40, kWi40, kFi40},
};

const CodeTables& TablesFor(int codeBits) { return kTables[codeBits - 2]; }

// Number of powers of two (1 .. 0x4000) not above `value`.
int Log2Count(int value) { return value <= 0 ? 0 : std::min(15, int(std::bit_width(unsigned(value)))); }

// Index of the first decision level above `value`.
int Quan(int value, const int16_t* table, int size) {
    int i = 0;
    while (i < size && value >= table[i]) ++i;
    return i;
}

// Product of a predictor coefficient (a 16-bit one shifted right by 2, so
// |an| <= 8192) and a value in the floating format, worked without branches:
// the mantissa is normalised to 6 bits by one shift, and the product scaled
// by one shift through 64 bits whichever way its exponent points
// (19 - exponent is 10 .. 38).
int FloatMultiply(int an, int srn) {
    const int anmag = std::abs(an) & 0x1FFF;
    const int bits = int(std::bit_width(unsigned(anmag)));  // at most 13
    const int anmant = anmag == 0 ? 32 : (anmag << 6) >> bits;
    const int wanmant = (anmant * (srn & 077) + 0x30) >> 4;
    const int shift = 38 - bits - ((srn >> 6) & 0xF);
    const int product = int((uint64_t(unsigned(wanmant)) << 19 >> shift) & 0x7FFF);
    const int negative = (an ^ srn) >> 31;
    return (product ^ negative) - negative;
}

int PredictorZero(const G72X_STATE& s) {
    int sezi = 0;
    for (int i = 0; i < 6; ++i) sezi += FloatMultiply(s.b[i] >> 2, s.dq[i]);
    return sezi;
}

int PredictorPole(const G72X_STATE& s) {
    return FloatMultiply(s.a[1] >> 2, s.sr[1]) + FloatMultiply(s.a[0] >> 2, s.sr[0]);
}

int StepSize(const G72X_STATE& s) {
    if (s.ap >= 256) return s.yu;
    int y = s.yl >> 6;
    const int dif = s.yu - y;
    const int al = s.ap >> 2;
    // Rounded towards zero either way (a zero difference adds nothing).
    y += (dif * al + (dif < 0 ? 0x3F : 0)) >> 6;
    return y;
}

// The code for difference d at scale y.
int Quantize(int d, int y, const CodeTables& t, int codeBits) {
    const int dqm = std::abs(d);
    const int exp = Log2Count(dqm >> 1);
    const int mant = ((dqm << 7) >> exp) & 0x7F;
    const int dl = (exp << 7) + mant;
    const int dln = dl - (y >> 2);
    const int i = Quan(dln, t.decision, t.decisions);
    if (d < 0) return (t.decisions << 1) + 1 - i;
    // Sizes with a zero level send the positive zero as the negative one.
    if (i == 0 && codeBits != 2) return (t.decisions << 1) + 1;
    return i;
}

// The quantized difference, sign in bit 15 (negative values below zero).
int Reconstruct(bool sign, int dqln, int y) {
    const int dql = dqln + (y >> 2);
    if (dql < 0) return sign ? -0x8000 : 0;
    const int dex = (dql >> 7) & 15;
    const int dqt = 128 + (dql & 127);
    const int dq = (dqt << 7) >> (14 - dex);
    return sign ? dq - 0x8000 : dq;
}

int16_t ToFloat(int magnitude, bool negative) {
    const int exp = Log2Count(magnitude);
    const int f = (exp << 6) + ((magnitude << 6) >> exp);
    return int16_t(negative ? f - 0x400 : f);
}

void Update(G72X_STATE& s, int codeBits, int y, int wi, int fi, int dq, int sr, int dqsez) {
    const int pk0 = dqsez < 0 ? 1 : 0;
    const int mag = dq & 0x7FFF;

    // Transition detect.
    const int ylint = s.yl >> 15;
    const int ylfrac = (s.yl >> 10) & 0x1F;
    const int thr1 = (32 + ylfrac) << ylint;
    const int thr2 = ylint > 9 ? 31 << 10 : thr1;
    const int dqthr = (thr2 + (thr2 >> 1)) >> 1;
    const bool tr = s.td != 0 && mag > dqthr;

    // Quantizer scale factors.
    s.yu = int16_t(std::clamp(y + ((wi - y) >> 5), 544, 5120));
    s.yl += s.yu + ((-s.yl) >> 6);

    // Predictor coefficients.
    int a2p = 0;
    if (tr) {
        s.a[0] = s.a[1] = 0;
        for (auto& b : s.b) b = 0;
    } else {
        const int pks1 = pk0 ^ s.pk[0];
        a2p = s.a[1] - (s.a[1] >> 7);
        if (dqsez != 0) {
            const int fa1 = pks1 ? s.a[0] : -s.a[0];
            if (fa1 < -8191) a2p -= 0x100;
            else if (fa1 > 8191) a2p += 0xFF;
            else a2p += fa1 >> 5;
            if (pk0 ^ s.pk[1]) {
                if (a2p <= -12160) a2p = -12288;
                else if (a2p >= 12416) a2p = 12288;
                else a2p -= 0x80;
            } else if (a2p <= -12416) {
                a2p = -12288;
            } else if (a2p >= 12160) {
                a2p = 12288;
            } else {
                a2p += 0x80;
            }
        }
        s.a[1] = int16_t(a2p);
        int a1 = s.a[0] - (s.a[0] >> 8);
        if (dqsez != 0) a1 += pks1 == 0 ? 192 : -192;
        const int a1ul = 15360 - a2p;
        s.a[0] = int16_t(std::clamp(a1, -a1ul, a1ul));

        // Without branches: the signs of dq and dq[i] are random.
        const int leak = codeBits == 5 ? 9 : 8;
        const int step = mag ? 128 : 0;
        for (int i = 0; i < 6; ++i) {
            const int differ = (dq ^ s.dq[i]) >> 31;  // -1 when the signs differ
            s.b[i] = int16_t(s.b[i] - (s.b[i] >> leak) + ((step ^ differ) - differ));
        }
    }

    for (int i = 5; i > 0; --i) s.dq[i] = s.dq[i - 1];
    s.dq[0] = mag == 0 ? int16_t(dq >= 0 ? 0x20 : 0xFC20 - 0x10000) : ToFloat(mag, dq < 0);

    s.sr[1] = s.sr[0];
    if (sr == 0) s.sr[0] = 0x20;
    else if (sr == -32768) s.sr[0] = int16_t(0xFC20 - 0x10000);
    else s.sr[0] = ToFloat(std::abs(sr), sr < 0);

    s.pk[1] = s.pk[0];
    s.pk[0] = int16_t(pk0);

    // Tone detect.
    s.td = (!tr && a2p < -11776) ? 1 : 0;

    // Adaptation speed control.
    s.dms = int16_t(s.dms + ((fi - s.dms) >> 5));
    s.dml = int16_t(s.dml + (((fi << 2) - s.dml) >> 7));
    if (tr) s.ap = 256;
    else if (y < 1536 || s.td == 1 || std::abs((s.dms << 2) - s.dml) >= (s.dml >> 3))
        s.ap = int16_t(s.ap + ((0x200 - s.ap) >> 4));
    else s.ap = int16_t(s.ap + ((-s.ap) >> 4));
}

// The predictor, step and signal words are 16 bits wide in the integer
// form of the recommendation; sums that leave that range wrap as there.
struct Prediction {
    int16_t sez;  // zero-predictor part of the estimate
    int16_t se;   // signal estimate
    int16_t y;    // quantizer scale
};

// Inlined into each loop: the call and its spills cost as much as the work.
[[gnu::always_inline]] inline Prediction Predict(const G72X_STATE& s) {
    const int16_t sezi = int16_t(PredictorZero(s));
    const int16_t sei = int16_t(sezi + PredictorPole(s));
    return {int16_t(sezi >> 1), int16_t(sei >> 1), int16_t(StepSize(s))};
}

// Reconstructs and adapts for `code`; the reconstructed signal (14 bits).
[[gnu::always_inline]] inline int16_t Adapt(G72X_STATE& s, const CodeTables& t, const Prediction& p, int code) {
    const int16_t dq = int16_t(Reconstruct(code & (1 << (s.codeBits - 1)), t.dqln[code], p.y));
    const int16_t sr = int16_t(dq < 0 ? p.se - (dq & 0x7FFF) : p.se + dq);
    const int16_t dqsez = int16_t(sr - p.se + p.sez);
    Update(s, s.codeBits, p.y, t.wi[code], t.fi[code], dq, sr, dqsez);
    return sr;
}

int DecodeCode(G72X_STATE& s, int code) { return Adapt(s, TablesFor(s.codeBits), Predict(s), code); }

// One 16-bit sample through the encoder; the code.
int EncodeSample(G72X_STATE& s, int sample) {
    const CodeTables& t = TablesFor(s.codeBits);
    const Prediction p = Predict(s);
    const int16_t d = int16_t((sample >> 2) - p.se);  // 14-bit range
    const int code = Quantize(d, p.y, t, s.codeBits);
    Adapt(s, t, p, code);
    return code;
}

int16_t ToSample(int sr) { return int16_t(std::clamp(sr * 4, -32768, 32767)); }

void InitState(G72X_STATE* s, int codeBits) {
    *s = G72X_STATE{};
    s->yl = 34816;
    s->yu = 544;
    for (auto& v : s->dq) v = 32;
    for (auto& v : s->sr) v = 32;
    s->codeBits = int8_t(codeBits);
}

bool Ready(const G72X_STATE* s) { return s && s->codeBits >= 2 && s->codeBits <= 5; }

}  // namespace

void G721InitState(G72X_STATE* state) {
    if (state) InitState(state, 4);
}

int G721Decode(G72X_STATE* state, int16_t* out, const uint8_t* in, int length) {
    if (!state || !out || !in || length <= 0) return 0;
    state->codeBits = 4;
    for (int i = 0; i < length; ++i) {
        out[2 * i] = ToSample(DecodeCode(*state, in[i] & 0x0F));
        out[2 * i + 1] = ToSample(DecodeCode(*state, in[i] >> 4));
    }
    return length * 4;
}

int G726Init(G72X_STATE* state, int bitRate) {
    if (!state) return -1;
    switch (bitRate) {
    case 16000:
    case 24000:
    case 32000:
    case 40000: InitState(state, bitRate / 8000); return 0;
    default: return -1;
    }
}

int G726Encode(G72X_STATE* state, uint8_t* out, const int16_t* in, int inBytes) {
    if (!Ready(state) || !out || !in) return -1;
    const int count = inBytes / 2;
    uint32_t acc = 0;
    int bits = 0;
    int written = 0;
    for (int i = 0; i < count; ++i) {
        acc = (acc << state->codeBits) | uint32_t(EncodeSample(*state, in[i]));
        bits += state->codeBits;
        while (bits >= 8) {
            bits -= 8;
            out[written++] = uint8_t(acc >> bits);
        }
        acc &= (1u << bits) - 1;
    }
    if (bits > 0) out[written++] = uint8_t(acc << (8 - bits));
    return written;
}

int G726DecodedSamples(const G72X_STATE* state, int length) {
    if (!Ready(state) || length <= 0) return 0;
    return (state->leftoverBits + 8 * length) / state->codeBits;
}

int G726Decode(G72X_STATE* state, int16_t* out, const uint8_t* in, int length) {
    if (!Ready(state) || !out || !in || length <= 0) return -1;
    const int codeBits = state->codeBits;
    const uint32_t mask = (1u << codeBits) - 1;
    int bits = std::clamp<int>(state->leftoverBits, 0, codeBits - 1);
    uint32_t acc = state->leftover & ((1u << bits) - 1);
    int samples = 0;
    for (int i = 0; i < length; ++i) {
        acc = (acc << 8) | in[i];
        bits += 8;
        while (bits >= codeBits) {
            bits -= codeBits;
            out[samples++] = ToSample(DecodeCode(*state, int((acc >> bits) & mask)));
        }
        acc &= (1u << bits) - 1;
    }
    state->leftoverBits = int8_t(bits);
    state->leftover = uint8_t(acc);
    return samples * 2;
}
