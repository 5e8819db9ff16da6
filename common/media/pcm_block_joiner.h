#pragma once
// 8-bit PCM of the recorders comes in 625-byte blocks whose last byte is not
// sound. The joiner copies such a stream leaving those bytes out; the place
// in the current block is carried from one call to the next.
#include <cstdint>

namespace media {

class CPcmBlockJoiner {
public:
    static constexpr int kBlockSize = 625;

    // Copies `length` bytes of `in` to `out` (which may be `in`); returns
    // the bytes written: length minus the blocks completed.
    int Join(uint8_t* out, const uint8_t* in, int length);
    void Reset() { m_nPosition = 0; }
    int Position() const { return m_nPosition; }

private:
    int m_nPosition = 0;  // bytes of the current block already taken
};

}  // namespace media
