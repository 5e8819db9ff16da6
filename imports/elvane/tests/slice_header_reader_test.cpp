#include "imports/elvane/slice_header_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Writes an RBSP bit by bit, Exp-Golomb codes included.
class BitWriter {
public:
    void Bits(uint64_t value, int n) {
        for (int i = n - 1; i >= 0; --i) m_bits.push_back(((value >> i) & 1) != 0);
    }
    void Ue(uint64_t value) {
        const uint64_t coded = value + 1;
        int length = 0;
        while ((coded >> length) > 1) ++length;
        Bits(0, length);
        Bits(coded, length + 1);
    }
    void Se(int64_t value) { Ue(value > 0 ? uint64_t(2 * value - 1) : uint64_t(-2 * value)); }
    // The NAL unit: its header byte, the bits padded with ones, emulation
    // prevention bytes put in.
    std::vector<uint8_t> Unit(uint8_t header) const {
        std::vector<uint8_t> rbsp;
        for (size_t i = 0; i < m_bits.size() || i % 8 != 0; ++i) {
            if (i % 8 == 0) rbsp.push_back(0);
            if (i >= m_bits.size() || m_bits[i]) rbsp.back() |= uint8_t(0x80 >> (i % 8));
        }
        std::vector<uint8_t> unit = {0, 0, 1, header};
        int zeros = 0;
        for (uint8_t b : rbsp) {
            if (zeros >= 2 && b <= 3) {
                unit.push_back(3);
                zeros = 0;
            }
            zeros = b == 0 ? zeros + 1 : 0;
            unit.push_back(b);
        }
        return unit;
    }

private:
    std::vector<bool> m_bits;
};

// A High-profile sequence parameter set whose first scaling list starts
// with `delta`, its picture parameter set and an IDR slice of frame_num 5.
std::vector<uint8_t> UnitWithScalingDelta(int64_t delta) {
    BitWriter sps;
    sps.Bits(100, 8);  // profile_idc: High
    sps.Bits(0x001F, 16);
    sps.Ue(0);  // seq_parameter_set_id
    sps.Ue(1);  // chroma_format_idc
    sps.Ue(0);
    sps.Ue(0);
    sps.Bits(0, 1);
    sps.Bits(1, 1);  // seq_scaling_matrix_present_flag
    sps.Bits(1, 1);  // the first list is present
    sps.Se(delta);
    for (int j = 1; j < 16; ++j) sps.Se(0);
    sps.Bits(0, 7);  // the other seven lists are not
    sps.Ue(0);       // log2_max_frame_num_minus4: four bits
    BitWriter pps;
    pps.Ue(0);
    pps.Ue(0);
    BitWriter slice;
    slice.Ue(0);  // first_mb_in_slice
    slice.Ue(7);  // slice_type: I
    slice.Ue(0);  // pic_parameter_set_id
    slice.Bits(5, 4);
    std::vector<uint8_t> unit = sps.Unit(0x67);
    for (const auto& part : {pps.Unit(0x68), slice.Unit(0x65)}) unit.insert(unit.end(), part.begin(), part.end());
    return unit;
}

// delta_scale is -128..127: a parameter set with any other value is
// damaged and is not taken, however large the value (it once overflowed).
TEST(SliceHeaderReader, AScalingListDeltaOutsideItsRangeDropsTheParameterSet) {
    const struct {
        int64_t delta;
        bool read;
    } cases[] = {{0, true}, {127, true}, {-128, true}, {128, false}, {-129, false}, {0x7FFFFFFF, false}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> unit = UnitWithScalingDelta(c.delta);
        elvane::SliceHeaderReader reader;
        const auto frameNum = reader.Scan(unit.data(), int32_t(unit.size()));
        if (c.read) EXPECT_EQ(frameNum, 5) << c.delta;
        else EXPECT_EQ(frameNum, std::nullopt) << c.delta;
    }
}

}  // namespace
