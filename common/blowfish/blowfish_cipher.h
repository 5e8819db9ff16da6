#pragma once
// Blowfish in CBC mode with PKCS #5 padding, every call starting from the
// stored vector. One instance may serve several threads once SetKey has run:
// Encrypt and Decrypt only read the key, its schedule and the vector.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct bf_key_st;

namespace common {

class CBlowfishCipher {
public:
    static constexpr int KEY_SIZE = 16;
    static constexpr int VECTOR_SIZE = 8;
    static constexpr int BLOCK_SIZE = 8;

    CBlowfishCipher();

    // Copies the 16-byte key and the 8-byte vector and builds the key's
    // schedule once for every later call (building it costs about as much as
    // deciphering 4 KB); clears the thread's last error; returns 1.
    int SetKey(const uint8_t* key, const uint8_t* vector);

    // The pair shared with the recorders, from the installation settings.
    int SetProtocolKey();
    // The setup libraries' pair for the passwords inside setup data, from
    // the installation settings.
    int SetSetupKey();

    // Enciphers n bytes into out (null: in place). out must hold
    // EncryptedSize(n) bytes. Returns that size; 0 for a null input or a
    // negative length.
    int Encrypt(const uint8_t* in, int n, uint8_t* out = nullptr) const;

    // Deciphers n bytes (a positive multiple of 8) into out (null: in place)
    // and writes a zero byte behind the plain text. Returns the plain length,
    // or 0 when the padding is not valid or the arguments are bad.
    int Decrypt(const uint8_t* in, int n, uint8_t* out = nullptr) const;

    // The next multiple of 8 above n (1 to 8 bytes more).
    static int EncryptedSize(int n) { return n < 0 ? 0 : (n / BLOCK_SIZE + 1) * BLOCK_SIZE; }

private:
    std::array<uint8_t, KEY_SIZE> m_key{};
    std::array<uint8_t, VECTOR_SIZE> m_vector{};
    // Read-only once built, so copies share it; wiped when the last goes.
    // None before the first SetKey: each call then builds its own.
    std::shared_ptr<const bf_key_st> m_schedule;
};

// Text form of an enciphered value in INI files: two-digit upper-case hex
// numbers separated by single blanks, 8 or 16 of them.

// The number of enciphered bytes kept for a plain text of this length:
// 8 for lengths 0 to 7, 16 for 8 to 15, and so on.
int CipherTextSizeForLength(int plainLength);

// "%02X %02X ..." of n bytes (8 or 16); empty for any other count.
std::string FormatCipherHex(const uint8_t* bytes, int n);

// Reads n (8 or 16) hex numbers as the write format gives them (blanks
// between, one or two digits each, trailing text ignored). False when fewer
// than n numbers are there or n is not 8 or 16; out is then untouched.
bool ParseCipherHex(const std::string& text, int n, uint8_t* out);

}  // namespace common
