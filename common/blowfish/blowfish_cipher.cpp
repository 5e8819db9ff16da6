#include "common/blowfish/blowfish_cipher.h"

// The low-level Blowfish calls are deprecated in OpenSSL 3 but still the
// only ones that work without the legacy provider.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/crypto.h>

#include <cstring>
#include <utility>
#include <vector>

#include "platform/win/byte_order.h"
#include "platform/win/install_settings.h"
#include "platform/win/last_error.h"

namespace common {

namespace {

// The key schedule of a call: the one SetKey built, which only the cipher
// calls read, or one of its own until SetKey has run; the vector is the
// call's own, since the chaining writes it. Key material is wiped afterwards.
struct Schedule {
    BF_KEY own;
    const BF_KEY* key;
    unsigned char iv[CBlowfishCipher::VECTOR_SIZE];
    Schedule(const BF_KEY* built, const uint8_t* k, const uint8_t* v) : key(built) {
        if (!key) {
            BF_set_key(&own, CBlowfishCipher::KEY_SIZE, k);
            key = &own;
        }
        std::memcpy(iv, v, sizeof iv);
    }
    ~Schedule() {
        if (key == &own) OPENSSL_cleanse(&own, sizeof own);
        OPENSSL_cleanse(iv, sizeof iv);
    }
};

// Blowfish decryption of N blocks side by side. One block's rounds form a
// single chain of table look-ups; N independent chains keep the processor
// busy while each waits for its loads.
template <int N>
void DecryptBlocks(const BF_KEY& key, uint32_t (&l)[N], uint32_t (&r)[N]) {
    const BF_LONG* S = key.S;
    auto f = [S](uint32_t x) {
        return ((S[x >> 24] + S[256 + ((x >> 16) & 0xFF)]) ^ S[512 + ((x >> 8) & 0xFF)]) + S[768 + (x & 0xFF)];
    };
    for (int b = 0; b < N; ++b) l[b] ^= key.P[BF_ROUNDS + 1];
    for (int round = BF_ROUNDS; round > 0; round -= 2) {
        for (int b = 0; b < N; ++b) r[b] ^= key.P[round] ^ f(l[b]);
        for (int b = 0; b < N; ++b) l[b] ^= key.P[round - 1] ^ f(r[b]);
    }
    for (int b = 0; b < N; ++b) {
        r[b] ^= key.P[0];
        std::swap(l[b], r[b]);
    }
}

// CBC decryption of n bytes (a multiple of 8) from in to out, which may be
// the same buffer; each block's cipher text is read before its plain text
// is written.
template <int N>
const uint8_t* DecryptRun(const BF_KEY& key, const uint8_t* in, uint8_t* out, int blocks, const uint8_t* chain,
                          uint8_t* keep) {
    for (; blocks >= N; blocks -= N, in += 8 * N, out += 8 * N) {
        uint32_t l[N], r[N], pl[N], pr[N];
        pl[0] = win::LoadBE32(chain);
        pr[0] = win::LoadBE32(chain + 4);
        for (int b = 0; b < N; ++b) {
            l[b] = win::LoadBE32(in + 8 * b);
            r[b] = win::LoadBE32(in + 8 * b + 4);
            if (b + 1 < N) {
                pl[b + 1] = l[b];
                pr[b + 1] = r[b];
            }
        }
        // The last cipher block chains into the next run; kept apart, since
        // writing in place overwrites it.
        std::memcpy(keep, in + 8 * (N - 1), 8);
        chain = keep;
        DecryptBlocks(key, l, r);
        for (int b = 0; b < N; ++b) {
            win::StoreBE32(out + 8 * b, l[b] ^ pl[b]);
            win::StoreBE32(out + 8 * b + 4, r[b] ^ pr[b]);
        }
    }
    return chain;
}

void DecryptCbc(const BF_KEY& key, const uint8_t* in, uint8_t* out, int n, const uint8_t* vector) {
    uint8_t keep[2][8];
    const int blocks = n / 8;
    const int wide = blocks / 4 * 4;
    const uint8_t* chain = DecryptRun<4>(key, in, out, wide, vector, keep[0]);
    DecryptRun<1>(key, in + 8 * wide, out + 8 * wide, blocks - wide, chain, keep[1]);
    OPENSSL_cleanse(keep, sizeof keep);
}

void WipeSchedule(const BF_KEY* key) {
    OPENSSL_cleanse(const_cast<BF_KEY*>(key), sizeof *key);
    delete key;
}

}  // namespace

CBlowfishCipher::CBlowfishCipher() = default;

int CBlowfishCipher::SetKey(const uint8_t* key, const uint8_t* vector) {
    if (key) std::memcpy(m_key.data(), key, KEY_SIZE);
    if (vector) std::memcpy(m_vector.data(), vector, VECTOR_SIZE);
    auto* schedule = new BF_KEY;
    BF_set_key(schedule, KEY_SIZE, m_key.data());
    m_schedule = std::shared_ptr<const BF_KEY>(schedule, WipeSchedule);
    win::SetLastError(win::ERROR_SUCCESS);
    return 1;
}

int CBlowfishCipher::SetProtocolKey() {
    const auto key = win::ProtocolCipherKey();
    const auto vector = win::ProtocolCipherVector();
    return SetKey(key.data(), vector.data());
}

int CBlowfishCipher::SetSetupKey() {
    const auto key = win::SetupCipherKey();
    const auto vector = win::SetupCipherVector();
    return SetKey(key.data(), vector.data());
}

int CBlowfishCipher::Encrypt(const uint8_t* in, int n, uint8_t* out) const {
    if (n < 0 || (!in && n > 0)) return 0;
    if (!out) out = const_cast<uint8_t*>(in);
    if (!out) return 0;  // nothing to write the padding block into
    Schedule s(m_schedule.get(), m_key.data(), m_vector.data());
    const int whole = n / BLOCK_SIZE * BLOCK_SIZE;
    const int pad = BLOCK_SIZE - n % BLOCK_SIZE;
    // The tail block is formed apart so that reading the input never goes
    // past n, even when enciphering in place.
    unsigned char last[BLOCK_SIZE];
    if (n > whole) std::memcpy(last, in + whole, static_cast<size_t>(n - whole));
    std::memset(last + (n - whole), pad, static_cast<size_t>(pad));
    if (whole > 0) BF_cbc_encrypt(in, out, whole, s.key, s.iv, BF_ENCRYPT);
    BF_cbc_encrypt(last, out + whole, BLOCK_SIZE, s.key, s.iv, BF_ENCRYPT);
    OPENSSL_cleanse(last, sizeof last);
    return n + pad;
}

int CBlowfishCipher::Decrypt(const uint8_t* in, int n, uint8_t* out) const {
    if (!in || n <= 0 || n % BLOCK_SIZE != 0) return 0;
    if (!out) out = const_cast<uint8_t*>(in);
    Schedule s(m_schedule.get(), m_key.data(), m_vector.data());
    DecryptCbc(*s.key, in, out, n, s.iv);
    const int p = out[n - 1];
    if (p < 1 || p > BLOCK_SIZE || p >= n) return 0;
    out[n - p] = 0;
    return n - p;
}

int CipherTextSizeForLength(int plainLength) {
    if (plainLength < 0) return 0;
    return (plainLength + CBlowfishCipher::BLOCK_SIZE) / CBlowfishCipher::BLOCK_SIZE * CBlowfishCipher::BLOCK_SIZE;
}

std::string FormatCipherHex(const uint8_t* bytes, int n) {
    if (!bytes || (n != 8 && n != 16)) return {};
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(static_cast<size_t>(n) * 3);
    for (int i = 0; i < n; ++i) {
        if (i) text.push_back(' ');
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 15]);
    }
    return text;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

bool ParseCipherHex(const std::string& text, int n, uint8_t* out) {
    if (!out || (n != 8 && n != 16)) return false;
    uint8_t bytes[16];
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        int value = 0, digits = 0;
        while (digits < 2 && pos < text.size() && HexDigit(text[pos]) >= 0) {
            value = value * 16 + HexDigit(text[pos++]);
            ++digits;
        }
        if (digits == 0) return false;
        bytes[i] = static_cast<uint8_t>(value);
    }
    std::memcpy(out, bytes, static_cast<size_t>(n));
    return true;
}

}  // namespace common
