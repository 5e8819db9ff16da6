/*
 * Bits go out most significant first into a growing byte vector, and small builders chain the
 * writer's calls into SPS and slice bodies. Nal puts a start code and a header byte in front of
 * such a body, and Concat joins the results into one unit. Finish has to be the last call on a
 * writer, since it closes the body with the stop bit.
 */
#pragma once
// Builds H.264 headers bit by bit for the tests.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace media_test {

class BitWriter {
public:
    BitWriter& U(int n, uint32_t v) {
        for (int i = n - 1; i >= 0; --i) Bit((v >> i) & 1u);
        return *this;
    }
    // Codes v + 1 in 64 bits, so that 0xFFFFFFFF does not wrap to 0. For v = 3, x is 4 and len is
    // 2: two zeros, then 100.
    BitWriter& Ue(uint32_t v) {
        const uint64_t x = uint64_t(v) + 1;
        int len = 0;
        while ((x >> len) > 1) ++len;
        U(len, 0);
        for (int i = len; i >= 0; --i) Bit(uint32_t(x >> i) & 1u);
        return *this;
    }
    BitWriter& Se(int32_t v) { return Ue(v > 0 ? uint32_t(2 * v - 1) : uint32_t(-2 * int64_t(v))); }
    // rbsp trailing bits
    std::vector<uint8_t> Finish() {
        Bit(1);
        while (bits_ % 8) Bit(0);
        return bytes_;
    }

private:
    void Bit(uint32_t b) {
        if (bits_ % 8 == 0) bytes_.push_back(0);
        if (b) bytes_.back() |= uint8_t(0x80 >> (bits_ % 8));
        ++bits_;
    }
    std::vector<uint8_t> bytes_;
    size_t bits_ = 0;
};

struct SpsFields {
    uint32_t profile = 66;
    uint32_t log2FrameNumMinus4 = 0;
    uint32_t pocType = 2;
    uint32_t refFrames = 1;
    uint32_t widthMbs = 22;
    // With frameMbsOnly set a unit is 16 lines, so 15 gives 240.
    uint32_t heightUnits = 15;
    uint32_t frameMbsOnly = 1;
    uint32_t cropBottom = 0;
};

// seq_parameter_set_data() after the NAL header byte.
inline std::vector<uint8_t> SpsBody(const SpsFields& f) {
    BitWriter w;
    w.U(8, f.profile).U(8, 0).U(8, 30).Ue(0);
    // Profiles from 100 up carry chroma format, bit depth and scaling fields here; without them a
    // parser would misread what follows.
    if (f.profile >= 100) w.Ue(1).Ue(0).Ue(0).U(1, 0).U(1, 0);
    w.Ue(f.log2FrameNumMinus4).Ue(f.pocType);
    if (f.pocType == 0) w.Ue(2);
    w.Ue(f.refFrames).U(1, 0).Ue(f.widthMbs - 1).Ue(f.heightUnits - 1).U(1, f.frameMbsOnly);
    if (!f.frameMbsOnly) w.U(1, 0);
    w.U(1, 1);
    if (f.cropBottom) w.U(1, 1).Ue(0).Ue(0).Ue(0).Ue(f.cropBottom);
    else w.U(1, 0);
    w.U(1, 0);
    return w.Finish();
}

// A NAL with a 4-byte start code.
inline std::vector<uint8_t> Nal(int type, const std::vector<uint8_t>& body) {
    // The body is copied without emulation prevention bytes, so it must not contain a start code
    // pattern itself.
    std::vector<uint8_t> out(5 + body.size(), 0);
    out[3] = 1;
    out[4] = uint8_t(0x60 | type);
    std::copy(body.begin(), body.end(), out.begin() + 5);
    return out;
}

// Just the low log2MaxFrameNum bits of frameNum are written, and that length must match the SPS in
// use.
inline std::vector<uint8_t> SliceBody(uint32_t sliceType, uint32_t frameNum, int log2MaxFrameNum) {
    BitWriter w;
    w.Ue(0).Ue(sliceType).Ue(0).U(log2MaxFrameNum, frameNum).U(8, 0x5A);
    return w.Finish();
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace media_test
