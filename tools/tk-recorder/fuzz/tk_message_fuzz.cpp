// The simulated recorder's message reader over what a client sends. The
// first byte sets the size of the pieces the bytes arrive in and, in its
// top bit, a small length limit; the rest is the stream.
#include "tools/tk-recorder/tk_message.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    static const common::CBlowfishCipher cipher = [] {
        common::CBlowfishCipher c;
        c.SetProtocolKey();
        return c;
    }();
    const size_t piece = (data[0] & 0x7F) + 1;
    tk_recorder::CMessageReader reader(cipher, data[0] & 0x80 ? 64 : tk_recorder::kMaxMessageLength);
    const uint8_t* p = data + 1;
    size_t left = size - 1;
    while (true) {
        const size_t n = left < piece ? left : piece;
        reader.Feed(p, n);
        p += n;
        left -= n;
        tk_recorder::TkMessage m;
        int r;
        while ((r = reader.Take(m)) == 1) {
            if (!tk_recorder::IsCommandCode(m.code) || m.flag > 1) __builtin_trap();
            if (m.flag == 0 && m.body.size() + 4 != m.length) __builtin_trap();
        }
        if (r < 0) {
            if (reader.Error().empty()) __builtin_trap();  // a broken stream says why
            break;
        }
        if (left == 0) break;
    }
    return 0;
}
