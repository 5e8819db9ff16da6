#pragma once
// Rewrites a CAVLC H.264 stream to a smaller log2_max_frame_num, so that
// its frame numbers wrap inside one group of pictures: the sequence
// parameter sets get the new field, every slice header its frame_num modulo
// the new range. The stream stays valid; the wrap can then be decoded.
#include <cstdint>
#include <vector>

#include "common/h264_syntax/h264_syntax.h"
#include "testing/media/test_media.h"

namespace zr_filters_test {

class BitWriter {
public:
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) m_bits.push_back((value >> i & 1u) != 0);
    }
    void PutUE(uint32_t value) {
        const uint32_t v = value + 1;
        int n = 0;
        while ((v >> n) > 1) ++n;
        Put(0, n);
        Put(v, n + 1);
    }
    std::vector<bool>& Bits() { return m_bits; }

private:
    std::vector<bool> m_bits;
};

inline std::vector<uint8_t> Unescape(const uint8_t* p, size_t n) {
    std::vector<uint8_t> out;
    int zeros = 0;
    for (size_t i = 0; i < n; ++i) {
        if (zeros >= 2 && p[i] == 3) {
            zeros = 0;
            continue;
        }
        zeros = p[i] == 0 ? zeros + 1 : 0;
        out.push_back(p[i]);
    }
    return out;
}

inline std::vector<uint8_t> Escape(const std::vector<uint8_t>& rbsp) {
    std::vector<uint8_t> out;
    int zeros = 0;
    for (uint8_t b : rbsp) {
        if (zeros >= 2 && b <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        zeros = b == 0 ? zeros + 1 : 0;
        out.push_back(b);
    }
    return out;
}

// Content bits of an RBSP (without the stop bit and the alignment).
inline std::vector<bool> ContentBits(const std::vector<uint8_t>& rbsp) {
    std::vector<bool> bits;
    for (uint8_t b : rbsp)
        for (int i = 7; i >= 0; --i) bits.push_back((b >> i & 1) != 0);
    while (!bits.empty() && !bits.back()) bits.pop_back();
    if (!bits.empty()) bits.pop_back();  // the stop bit
    return bits;
}

inline std::vector<uint8_t> ToRbsp(std::vector<bool> bits) {
    bits.push_back(true);
    while (bits.size() % 8) bits.push_back(false);
    std::vector<uint8_t> out(bits.size() / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) out[i / 8] |= uint8_t(0x80 >> (i % 8));
    return out;
}

// Rewrites one NAL payload (behind its header byte); false when it cannot.
inline bool RewriteNal(int type, std::vector<uint8_t>* payload, int* oldBits, int newBits) {
    const std::vector<uint8_t> rbsp = Unescape(payload->data(), payload->size());
    const std::vector<bool> content = ContentBits(rbsp);
    zr_h264::CBitReader reader(rbsp.data(), int32_t(rbsp.size()));
    int64_t from = 0, to = 0;
    BitWriter field;
    if (type == 7) {
        const uint32_t profile = reader.GetBits(8);
        reader.GetBits(16);
        reader.GetUE();
        if (profile >= 100) {
            if (reader.GetUE() == 3) reader.GetBits(1);
            reader.GetUE();
            reader.GetUE();
            reader.GetBits(1);
            if (reader.GetBits(1)) return false;  // scaling matrices: not written by the encoder here
        }
        from = reader.BitPosition();
        *oldBits = int(reader.GetUE()) + 4;
        to = reader.BitPosition();
        field.PutUE(uint32_t(newBits - 4));
    } else if (type == 1 || type == 5) {
        if (*oldBits == 0) return false;
        reader.GetUE();
        reader.GetUE();
        reader.GetUE();
        from = reader.BitPosition();
        const uint32_t frameNum = reader.GetBits(*oldBits);
        to = reader.BitPosition();
        field.Put(frameNum % (1u << newBits), newBits);
    } else {
        return true;
    }
    if (reader.Failed()) return false;
    std::vector<bool> bits(content.begin(), content.begin() + from);
    bits.insert(bits.end(), field.Bits().begin(), field.Bits().end());
    bits.insert(bits.end(), content.begin() + to, content.end());
    *payload = Escape(ToRbsp(bits));
    return true;
}

inline bool RewriteFrameNumBits(test_media::EncodedVideo* video, int newBits) {
    int oldBits = 0;
    for (auto& unit : video->units) {
        // Start codes (00 00 01) and the NAL units between them.
        std::vector<size_t> starts;
        for (size_t i = 0; i + 3 <= unit.size(); ++i)
            if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1) starts.push_back(i);
        std::vector<uint8_t> out(unit.begin(), unit.begin() + long(starts.empty() ? unit.size() : starts[0]));
        for (size_t k = 0; k < starts.size(); ++k) {
            size_t end = k + 1 < starts.size() ? starts[k + 1] : unit.size();
            if (k + 1 < starts.size() && end > 0 && unit[end - 1] == 0) --end;  // a four-byte start code
            const size_t header = starts[k] + 3;
            if (header >= end) return false;
            std::vector<uint8_t> payload(unit.begin() + long(header) + 1, unit.begin() + long(end));
            if (!RewriteNal(unit[header] & 0x1F, &payload, &oldBits, newBits)) return false;
            out.insert(out.end(), {0, 0, 1, unit[header]});
            out.insert(out.end(), payload.begin(), payload.end());
            if (end < (k + 1 < starts.size() ? starts[k + 1] : unit.size())) out.push_back(0);
        }
        unit = out;
    }
    return true;
}

}  // namespace zr_filters_test
