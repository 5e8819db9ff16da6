#include "imports/elvane/slice_header_reader.h"

#include <vector>

namespace elvane {

uint32_t BitReader::Bits(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t bit = 0;
        if (pos_ < bits_) bit = (data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1;
        else failed_ = true;
        ++pos_;
        v = (v << 1) | bit;
    }
    return v;
}

uint32_t BitReader::Ue() {
    int zeros = 0;
    while (Bits(1) == 0) {
        if (failed_ || ++zeros > 31) {
            failed_ = true;
            return 0;
        }
    }
    if (zeros == 0) return 0;
    return ((1u << zeros) - 1) + Bits(zeros);
}

int32_t BitReader::Se() {
    const uint32_t k = Ue();
    return (k & 1) ? int32_t((k + 1) / 2) : -int32_t(k / 2);
}

int32_t UnescapeNal(const uint8_t* nal, int32_t size, uint8_t* out, int32_t max) {
    int32_t n = 0, zeros = 0;
    for (int32_t i = 0; i < size && n < max; ++i) {
        if (zeros >= 2 && nal[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = nal[i] == 0 ? zeros + 1 : 0;
        out[n++] = nal[i];
    }
    return n;
}

namespace {

// False for a damaged list: each delta_scale is -128..127.
bool SkipScalingList(BitReader& br, int size) {
    int last = 8, next = 8;
    for (int j = 0; j < size && !br.failed(); ++j) {
        if (next != 0) {
            const int32_t delta = br.Se();
            if (delta < -128 || delta > 127) return false;
            next = (last + delta + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
    return !br.failed();
}

}  // namespace

void SliceHeaderReader::ReadSps(const uint8_t* rbsp, int32_t size) {
    BitReader br(rbsp, size);
    const uint32_t profile = br.Bits(8);
    br.Bits(16);  // constraint flags, level
    const uint32_t id = br.Ue();
    if (id >= sps_.size() || br.failed()) return;
    Sps sps;
    if (profile == 100 || profile == 110 || profile == 122 || profile == 244 || profile == 44 || profile == 83 ||
        profile == 86 || profile == 118 || profile == 128 || profile == 138 || profile == 139 || profile == 134 ||
        profile == 135) {
        const uint32_t chroma = br.Ue();
        if (chroma == 3) sps.separateColourPlane = br.Bits(1) != 0;
        br.Ue();
        br.Ue();
        br.Bits(1);
        if (br.Bits(1)) {
            const int lists = chroma != 3 ? 8 : 12;
            for (int i = 0; i < lists && !br.failed(); ++i)
                if (br.Bits(1) && !SkipScalingList(br, i < 6 ? 16 : 64)) return;
        }
    }
    // log2_max_frame_num_minus4 is 0..12; a larger value (which could also
    // wrap the sum) marks a damaged parameter set.
    const uint32_t log2Minus4 = br.Ue();
    if (br.failed() || log2Minus4 > 12) return;
    sps.log2MaxFrameNum = int(log2Minus4 + 4);
    sps.valid = true;
    sps_[id] = sps;
}

void SliceHeaderReader::ReadPps(const uint8_t* rbsp, int32_t size) {
    BitReader br(rbsp, size);
    const uint32_t pps = br.Ue();
    const uint32_t sps = br.Ue();
    if (br.failed() || pps >= ppsToSps_.size() || sps >= sps_.size()) return;
    ppsToSps_[pps] = int16_t(sps);
}

std::optional<int32_t> SliceHeaderReader::ReadSlice(const uint8_t* rbsp, int32_t size) const {
    BitReader br(rbsp, size);
    br.Ue();  // first_mb_in_slice
    br.Ue();  // slice_type
    const uint32_t pps = br.Ue();
    if (br.failed() || pps >= ppsToSps_.size() || ppsToSps_[pps] < 0) return std::nullopt;
    const Sps& sps = sps_[size_t(ppsToSps_[pps])];
    if (!sps.valid) return std::nullopt;
    if (sps.separateColourPlane) br.Bits(2);
    const uint32_t frameNum = br.Bits(sps.log2MaxFrameNum);
    if (br.failed()) return std::nullopt;
    return int32_t(frameNum);
}

std::optional<int32_t> SliceHeaderReader::Scan(const uint8_t* data, int32_t size) {
    // Parameter sets and slice headers are short; a bounded prefix is enough.
    uint8_t rbsp[512];
    int32_t i = 0;
    while (i + 3 < size) {
        if (!(data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)) {
            ++i;
            continue;
        }
        const int32_t start = i + 3;
        // Only the first bytes of a unit are read, so its end is looked for
        // no further than that.
        const int32_t limit = size - start > 600 ? start + 600 : size;
        int32_t end = start;
        while (end + 2 < limit && !(data[end] == 0 && data[end + 1] == 0 && (data[end + 2] == 1 || data[end + 2] == 0)))
            ++end;
        if (end + 2 >= limit) end = limit;
        const uint8_t header = data[start];
        const int type = header & 0x1F;
        if ((header & 0x80) == 0 && end > start + 1) {
            const int32_t n = UnescapeNal(data + start + 1, end - start - 1, rbsp, int32_t(sizeof rbsp));
            if (type == 7) ReadSps(rbsp, n);
            else if (type == 8) ReadPps(rbsp, n);
            else if (type == 1 || type == 5) return ReadSlice(rbsp, n);  // the rest is slice data
        }
        i = end;
    }
    return std::nullopt;
}

}  // namespace elvane
