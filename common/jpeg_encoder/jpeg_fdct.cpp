/*
 * Turns 64 samples into 64 scaled DCT coefficients with one 8-point butterfly run sixteen times:
 * over each row into a 64-bit scratch block, then over each column of that block. The row run must
 * come first, because its shifts add the fraction bits that the column run's shifts take away
 * again. Nothing is kept between calls.
 */
#include "common/jpeg_encoder/jpeg_fdct.h"

namespace jpeg_fdct {

namespace {

constexpr int kConstBits = 13;
constexpr int kPassBits = 4;

// cos-derived factors, times 2^13.
constexpr int64_t FIX_0_298631336 = 2446;
constexpr int64_t FIX_0_390180644 = 3196;
constexpr int64_t FIX_0_541196100 = 4433;
constexpr int64_t FIX_0_765366865 = 6270;
constexpr int64_t FIX_0_899976223 = 7373;
constexpr int64_t FIX_1_175875602 = 9633;
constexpr int64_t FIX_1_501321110 = 12299;
constexpr int64_t FIX_1_847759065 = 15137;
constexpr int64_t FIX_1_961570560 = 16069;
constexpr int64_t FIX_2_053119869 = 16819;
constexpr int64_t FIX_2_562915447 = 20995;
constexpr int64_t FIX_3_072711026 = 25172;

// Rounds to nearest with ties going up: Descale(3, 1) is 2 and Descale(-3, 1) is -1. n must be at
// least 1, or the rounding term would shift by a negative count.
constexpr int64_t Descale(int64_t x, int n) { return (x + (int64_t{1} << (n - 1))) >> n; }

// One 8-point pass over in[0], in[step], ... in[7 * step]. The even outputs
// 0 and 4 are shifted left by `evenShift` (pass 1) or descaled by
// `-evenShift` (pass 2); the others are descaled by `oddShift`.
template <typename In>
void Pass(const In* in, int64_t* out, int step, int evenShift, int oddShift) {
    const int64_t d0 = in[0], d1 = in[step], d2 = in[2 * step], d3 = in[3 * step];
    const int64_t d4 = in[4 * step], d5 = in[5 * step], d6 = in[6 * step], d7 = in[7 * step];
    const int64_t tmp0 = d0 + d7, tmp7 = d0 - d7;
    const int64_t tmp1 = d1 + d6, tmp6 = d1 - d6;
    const int64_t tmp2 = d2 + d5, tmp5 = d2 - d5;
    const int64_t tmp3 = d3 + d4, tmp4 = d3 - d4;

    // Even part.
    const int64_t tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    const int64_t tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    if (evenShift >= 0) {
        out[0] = (tmp10 + tmp11) * (int64_t{1} << evenShift);
        // The difference can be negative, and shifting a negative value left is undefined before
        // C++20, hence the multiplication.
        out[4 * step] = (tmp10 - tmp11) * (int64_t{1} << evenShift);
    } else {
        out[0] = Descale(tmp10 + tmp11, -evenShift);
        out[4 * step] = Descale(tmp10 - tmp11, -evenShift);
    }
    // Sharing this product gives both rotated outputs with three multiplications instead of four.
    const int64_t e = (tmp12 + tmp13) * FIX_0_541196100;
    out[2 * step] = Descale(e + tmp13 * FIX_0_765366865, oddShift);
    out[6 * step] = Descale(e - tmp12 * FIX_1_847759065, oddShift);

    // Odd part.
    int64_t z1 = tmp4 + tmp7, z2 = tmp5 + tmp6, z3 = tmp4 + tmp6, z4 = tmp5 + tmp7;
    const int64_t z5 = (z3 + z4) * FIX_1_175875602;
    const int64_t t4 = tmp4 * FIX_0_298631336, t5 = tmp5 * FIX_2_053119869;
    const int64_t t6 = tmp6 * FIX_3_072711026, t7 = tmp7 * FIX_1_501321110;
    z1 *= -FIX_0_899976223;
    z2 *= -FIX_2_562915447;
    z3 = z3 * -FIX_1_961570560 + z5;
    z4 = z4 * -FIX_0_390180644 + z5;
    out[7 * step] = Descale(t4 + z1 + z3, oddShift);
    out[5 * step] = Descale(t5 + z2 + z4, oddShift);
    out[3 * step] = Descale(t6 + z2 + z3, oddShift);
    out[step] = Descale(t7 + z1 + z4, oddShift);
}

}  // namespace

void ForwardDct(const uint8_t samples[64], int32_t out[64]) {
    int64_t rows[64];
    for (int r = 0; r < 8; ++r) Pass(samples + 8 * r, rows + 8 * r, 1, kPassBits, kConstBits - kPassBits);
    int64_t cols[64];
    // A flat block of 255 gives row sums of 2040, stored as 2040 * 16 = 32640; this pass adds
    // eight of them and drops 4 bits, so out[0] is 16320.
    for (int c = 0; c < 8; ++c) Pass(rows + c, cols + c, 8, -kPassBits, kConstBits + kPassBits);
    for (int i = 0; i < 64; ++i) out[i] = static_cast<int32_t>(cols[i]);
}

}  // namespace jpeg_fdct
