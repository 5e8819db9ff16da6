#pragma once
// Bounded reading of a received body: nothing is read past its end. Fields
// that the body does not reach read as zero; fixed records are copied at
// most to their size and as far as the body goes, the rest zero; counted
// records are taken only while whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/win/byte_order.h"

namespace orvik {

class CReplyBody {
public:
    CReplyBody(const uint8_t* data, int length) : m_data(data), m_length(data && length > 0 ? length : 0) {}

    int Length() const { return m_length; }
    const uint8_t* Data() const { return m_data; }
    bool Holds(int64_t offset, int64_t size) const { return offset >= 0 && size >= 0 && offset + size <= m_length; }

    uint8_t Byte(int offset) const { return Holds(offset, 1) ? m_data[offset] : 0; }
    uint32_t Word(int offset) const { return Holds(offset, 4) ? win::LoadLE32(m_data + offset) : 0; }
    uint32_t BigWord(int offset) const { return Holds(offset, 4) ? win::LoadBE32(m_data + offset) : 0; }
    // A word in the recorder's order: little-endian when the site says so, else big-endian.
    uint32_t RecorderWord(int offset, bool littleEndian) const { return littleEndian ? Word(offset) : BigWord(offset); }

    // Copies the bytes from offset into a block of size bytes; what the body
    // does not cover is zero.
    void CopyFixed(int offset, void* out, size_t size) const {
        std::memset(out, 0, size);
        if (offset < 0 || offset >= m_length) return;
        const size_t n = std::min(size, static_cast<size_t>(m_length - offset));
        std::memcpy(out, m_data + offset, n);
    }

    // How many whole records of recordSize the body holds from offset, at most count.
    int WholeRecords(int offset, uint64_t count, int recordSize) const {
        if (recordSize <= 0 || offset < 0 || offset > m_length) return 0;
        const uint64_t fit = static_cast<uint64_t>(m_length - offset) / static_cast<uint64_t>(recordSize);
        return static_cast<int>(std::min(count, fit));
    }

private:
    const uint8_t* m_data;
    int m_length;
};

}  // namespace orvik
