#pragma once
// MD5 message digest (RFC 1321).
#include <array>
#include <cstddef>
#include <cstdint>

// Working state of one digest computation.
struct MD5_CTX {
    uint32_t state[4];   // A, B, C, D
    uint32_t count[2];   // message length in bits, low word first
    uint8_t buffer[64];  // input block being gathered
};
static_assert(sizeof(MD5_CTX) == 88);

class CMD5 {
public:
    static constexpr size_t kDigestSize = 16;
    using Digest16 = std::array<uint8_t, kDigestSize>;

    CMD5() = default;
    virtual ~CMD5() = default;

    // One-shot digest of `count` bytes into `out`. All state lives on the
    // caller's stack, so calls from several threads at once are safe.
    void Digest(const void* data, size_t count, uint8_t out[kDigestSize]) const;
    Digest16 Digest(const void* data, size_t count) const;

    // The incremental steps the one-shot form is built from.
    static void Init(MD5_CTX& ctx);
    static void Update(MD5_CTX& ctx, const void* data, size_t count);
    // Pads, appends the bit length, writes the digest and clears the context.
    static void Final(uint8_t out[kDigestSize], MD5_CTX& ctx);
};

// The program-wide instance callers use.
extern const CMD5 g_md5;
