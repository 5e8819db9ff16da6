#pragma once
// Reads what libavcodec does not hand out: the frame_num of an access unit's
// first slice, from the sequence and picture parameter sets seen so far.
#include <array>
#include <cstdint>
#include <optional>

namespace elvane {

class SliceHeaderReader {
public:
    // Takes in every parameter set of the unit and returns the frame_num of
    // its first slice, or nothing when the unit has no readable slice.
    std::optional<int32_t> Scan(const uint8_t* data, int32_t size);

private:
    struct Sps {
        bool valid = false;
        int log2MaxFrameNum = 4;
        bool separateColourPlane = false;
    };
    void ReadSps(const uint8_t* rbsp, int32_t size);
    void ReadPps(const uint8_t* rbsp, int32_t size);
    std::optional<int32_t> ReadSlice(const uint8_t* rbsp, int32_t size) const;

    std::array<Sps, 32> sps_{};
    std::array<int16_t, 256> ppsToSps_ = [] {
        std::array<int16_t, 256> a{};
        a.fill(-1);
        return a;
    }();
};

// Bit reader over an RBSP (emulation prevention removed); reading past the
// end sets the failure flag and yields zeros.
class BitReader {
public:
    BitReader(const uint8_t* data, int32_t size) : data_(data), bits_(int64_t(size) * 8) {}
    uint32_t Bits(int n);
    uint32_t Ue();
    int32_t Se();
    bool failed() const { return failed_; }

private:
    const uint8_t* data_;
    int64_t bits_;
    int64_t pos_ = 0;
    bool failed_ = false;
};

// Copies at most `max` bytes of a NAL payload with emulation-prevention
// bytes removed; returns the length.
int32_t UnescapeNal(const uint8_t* nal, int32_t size, uint8_t* out, int32_t max);

}  // namespace elvane
