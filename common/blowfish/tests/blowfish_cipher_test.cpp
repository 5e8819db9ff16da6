/*
 * Checks the cipher against OpenSSL's own Blowfish CBC, then checks the hex text form that carries
 * enciphered values in INI files. TestCipher gives a cipher with the fixed key and vector, and
 * RawCbc runs the same pair through OpenSSL without any padding. That lets a test pad by hand and
 * compare the result, or craft blocks whose padding Encrypt would not write. The last test joins
 * both halves: encipher, format, parse, decipher.
 */
#include "common/blowfish/blowfish_cipher.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win/install_settings.h"
#include "platform/win/last_error.h"

using common::CBlowfishCipher;

namespace {

// The settings test below spells this key and the vector again as hex digits, so a change here has
// to be made there too.
const uint8_t kKey[16] = {'t', 'e', 's', 't', '-', 'k', 'e', 'y', '-', '0', '1', '2', 0, 0, 0, 0};
const uint8_t kVector[8] = {'T', 'E', 'S', 'T', 'V', 0, 0, 0};

CBlowfishCipher TestCipher() {
    CBlowfishCipher c;
    c.SetKey(kKey, kVector);
    return c;
}

// Plain OpenSSL CBC over whole blocks, as the independent reference.
std::vector<uint8_t> RawCbc(std::vector<uint8_t> data, int mode) {
    BF_KEY key;
    BF_set_key(&key, 16, kKey);
    // BF_cbc_encrypt writes the running vector back through this pointer, so it works on a copy
    // and the next call starts from kVector again.
    unsigned char iv[8];
    std::memcpy(iv, kVector, 8);
    std::vector<uint8_t> out(data.size());
    // OpenSSL adds no PKCS #5 padding here, so the data must already be whole blocks and the
    // output is as long as the input.
    BF_cbc_encrypt(data.data(), out.data(), static_cast<long>(data.size()), &key, iv, mode);
    return out;
}

}  // namespace

// The lengths sit on both sides of the block borders. At 8 and 16 bytes a whole block of padding
// is added, which gives 16 and 24.
TEST(BlowfishCipher, EnciphersWithPkcs5PaddingAgainstReference) {
    struct Case {
        int n;
        int expected;
    } cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {9, 16}, {15, 16}, {16, 24}, {31, 32}};
    const CBlowfishCipher c = TestCipher();
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.n);
        std::vector<uint8_t> plain(tc.n);
        for (int i = 0; i < tc.n; ++i) plain[i] = static_cast<uint8_t>('a' + i);
        std::vector<uint8_t> out(CBlowfishCipher::EncryptedSize(tc.n), 0xEE);
        ASSERT_EQ(c.Encrypt(plain.data(), tc.n, out.data()), tc.expected);
        ASSERT_EQ(static_cast<int>(out.size()), tc.expected);

        std::vector<uint8_t> padded = plain;
        // The padding bytes hold their own count: 9 bytes of text grow to 16, so p is 7 and seven
        // bytes of value 7 follow. For 8 bytes p is 8.
        const int p = tc.expected - tc.n;
        padded.insert(padded.end(), p, static_cast<uint8_t>(p));
        EXPECT_EQ(out, RawCbc(padded, BF_ENCRYPT));

        // The zero byte behind the plain text fits without extra room, because at least one
        // padding byte was there: index n is always inside the enciphered size.
        std::vector<uint8_t> back(out.size());
        const int plainLen = c.Decrypt(out.data(), tc.expected, back.data());
        if (tc.n == 0) {
            EXPECT_EQ(plainLen, 0);  // an empty text cannot be told from a bad one
        } else {
            ASSERT_EQ(plainLen, tc.n);
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin()));
            EXPECT_EQ(back[tc.n], 0);
        }
    }
}

TEST(BlowfishCipher, EmptyInputIsOneBlockOfEights) {
    const CBlowfishCipher c = TestCipher();
    uint8_t out[8];
    // With a length of 0 there is nothing to read, so the input may be null; the block is padding
    // alone.
    ASSERT_EQ(c.Encrypt(nullptr, 0, out), 8);
    // Deciphering with the raw reference keeps the padding visible, which Decrypt would take off.
    EXPECT_EQ(RawCbc(std::vector<uint8_t>(out, out + 8), BF_DECRYPT), std::vector<uint8_t>(8, 8));
    EXPECT_EQ(c.Decrypt(out, 8), 0);
}

// Equal output from two calls on one object shows that the first call leaves no chained vector
// behind for the second.
TEST(BlowfishCipher, VectorRestartsOnEveryCallAndInPlaceMatches) {
    const CBlowfishCipher c = TestCipher();
    const uint8_t plain[8] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
    uint8_t a[16], b[16];
    ASSERT_EQ(c.Encrypt(plain, 8, a), 16);
    ASSERT_EQ(c.Encrypt(plain, 8, b), 16);
    EXPECT_EQ(0, std::memcmp(a, b, 16));

    // The text is 8 bytes but the buffer needs 16, since enciphering in place writes the padding
    // block behind the text.
    uint8_t inPlace[16] = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
    ASSERT_EQ(c.Encrypt(inPlace, 8), 16);
    EXPECT_EQ(0, std::memcmp(a, inPlace, 16));
    ASSERT_EQ(c.Decrypt(inPlace, 16), 8);
    EXPECT_EQ(0, std::memcmp(inPlace, plain, 8));
    EXPECT_EQ(inPlace[8], 0);
}

// Deciphering runs several blocks side by side: every block count around
// the width of a run (and long messages) matches OpenSSL's CBC, in place and
// into another buffer.
TEST(BlowfishCipher, DeciphersEveryBlockCountAsTheReference) {
    const CBlowfishCipher c = TestCipher();
    for (int blocks : {1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 511, 512, 513}) {
        std::vector<uint8_t> plain(size_t(blocks) * 8);
        // The pattern differs from block to block and between block counts, so a swapped or
        // wrongly chained block shows up in the comparison.
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 37 + blocks);
        // The seven bytes before the last keep their pattern values, so the test also relies on
        // Decrypt judging the padding by the last byte alone.
        plain.back() = 8;  // a valid padding length, so Decrypt hands back the text
        const std::vector<uint8_t> cipher = RawCbc(plain, BF_ENCRYPT);
        const int n = int(cipher.size());

        std::vector<uint8_t> apart(cipher.size(), 0xEE);
        // For a single block n - 8 is 0, the same number a refusal gives, so there the comparison
        // of the two buffers below is the stronger check.
        ASSERT_EQ(c.Decrypt(cipher.data(), n, apart.data()), n - 8) << blocks;
        EXPECT_TRUE(std::equal(plain.begin(), plain.end() - 8, apart.begin())) << blocks;

        std::vector<uint8_t> inPlace = cipher;
        ASSERT_EQ(c.Decrypt(inPlace.data(), n), n - 8) << blocks;
        // The whole buffers are compared, so both ways must leave the same bytes in the last block
        // too, behind the plain text.
        EXPECT_EQ(inPlace, apart) << blocks;
    }
}

// The schedule SetKey builds once enciphers as a schedule built for the call
// does (a cipher that never had SetKey); a copy keeps its key when the
// original takes another.
TEST(BlowfishCipher, TheKeptScheduleFollowsTheKey) {
    const uint8_t plain[12] = {'l', 'i', 'v', 'e', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    const uint8_t zeroKey[CBlowfishCipher::KEY_SIZE] = {}, zeroVector[CBlowfishCipher::VECTOR_SIZE] = {};
    // This cipher has no kept schedule and builds one within Encrypt from its initial key and
    // vector, the values that keyed is given explicitly.
    const CBlowfishCipher unset;
    CBlowfishCipher keyed;
    keyed.SetKey(zeroKey, zeroVector);
    uint8_t a[16], b[16];
    ASSERT_EQ(unset.Encrypt(plain, 12, a), 16);
    ASSERT_EQ(keyed.Encrypt(plain, 12, b), 16);
    EXPECT_EQ(0, std::memcmp(a, b, 16));

    // The copy shares the schedule by pointer. Assigning to keyed must replace that pointer and
    // leave the shared schedule as it is, or the copy would change its key as well.
    const CBlowfishCipher copy = keyed;
    keyed = TestCipher();
    ASSERT_EQ(copy.Encrypt(plain, 12, b), 16);
    EXPECT_EQ(0, std::memcmp(a, b, 16));
    ASSERT_EQ(keyed.Encrypt(plain, 12, b), 16);
    EXPECT_NE(0, std::memcmp(a, b, 16));
    ASSERT_EQ(keyed.Decrypt(b, 16), 12);
    EXPECT_EQ(0, std::memcmp(b, plain, 12));
}

// A valid last byte lies between 1 and 8. The values 0, 9 and 200 lie just outside and far outside
// that range, and RawCbc is needed to encipher them, as Encrypt writes valid padding.
TEST(BlowfishCipher, RefusesBadPaddingAndBadLengths) {
    const CBlowfishCipher c = TestCipher();
    for (uint8_t last : {uint8_t{0}, uint8_t{9}, uint8_t{200}}) {
        SCOPED_TRACE(int(last));
        std::vector<uint8_t> plain(16, 'x');
        plain[15] = last;
        std::vector<uint8_t> enc = RawCbc(plain, BF_ENCRYPT);
        EXPECT_EQ(c.Decrypt(enc.data(), 16), 0);
    }
    uint8_t block[24] = {};
    EXPECT_EQ(c.Decrypt(block, 0), 0);
    EXPECT_EQ(c.Decrypt(block, 12), 0);  // not whole blocks
    EXPECT_EQ(c.Decrypt(block, -8), 0);
    EXPECT_EQ(c.Decrypt(nullptr, 8), 0);
    EXPECT_EQ(c.Encrypt(block, -1, block), 0);
}

TEST(BlowfishCipher, SetKeyClearsLastError) {
    // An error is set first, so that reading success afterwards proves SetKey cleared it.
    win::SetLastError(win::ERROR_INVALID_PARAMETER);
    CBlowfishCipher c;
    EXPECT_EQ(c.SetKey(kKey, kVector), 1);
    EXPECT_EQ(win::GetLastError(), win::ERROR_SUCCESS);
}

TEST(BlowfishCipher, ProtocolKeyComesFromInstallationSettings) {
    // The process number in the name keeps test runs at the same time from sharing one file.
    const std::string path = testing::TempDir() + "blowfish_install_" + std::to_string(getpid()) + ".ini";
    {
        std::ofstream f(path);
        // These are the bytes of kKey and kVector as hex digits, with a blank in the middle of
        // each value that the reader has to accept. The enclosing block closes the stream, so the
        // text is on disk before the settings are read.
        f << "[Cipher]\nProtocolKey=746573742D6B65792D303132 00000000\nProtocolVector=5445535456 000000\n";
    }
    win::SetInstallSettingsFile(path);
    CBlowfishCipher fromSettings;
    fromSettings.SetProtocolKey();
    win::SetInstallSettingsFile("");
    // The file can go before the cipher is used, because the key was taken from it in
    // SetProtocolKey.
    std::remove(path.c_str());

    const uint8_t plain[3] = {'a', 'b', 'c'};
    uint8_t a[8], b[8];
    TestCipher().Encrypt(plain, 3, a);
    fromSettings.Encrypt(plain, 3, b);
    EXPECT_EQ(0, std::memcmp(a, b, 8));
}

TEST(BlowfishCipherText, HexFormsRoundTrip) {
    // The values cover a leading zero, letters as digits, and both sides of 0x80, where a signed
    // char would turn negative.
    const uint8_t bytes[16] = {0x00, 0x01, 0x0A, 0xFF, 0x7F, 0x80, 0xAB, 0xCD,
                               0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x9E};
    EXPECT_EQ(common::FormatCipherHex(bytes, 8), "00 01 0A FF 7F 80 AB CD");
    EXPECT_EQ(common::FormatCipherHex(bytes, 16), "00 01 0A FF 7F 80 AB CD 10 20 30 40 50 60 70 9E");
    EXPECT_EQ(common::FormatCipherHex(bytes, 12), "");

    struct Case {
        const char* text;
        int n;
        bool ok;
    } cases[] = {
        {"00 01 0A FF 7F 80 AB CD", 8, true},
        {"00 01 0a ff 7f 80 ab cd", 8, true},           // lower case reads too
        {"00 01 0A FF 7F 80 AB CD trailing", 8, true},  // what follows is not read
        {"00 01 0A FF 7F 80 AB", 8, false},             // one short
        {"00 01 0A FF 7F 80 AB CD", 16, false},
        {"", 8, false},
        {"zz 01 0A FF 7F 80 AB CD", 8, false},
        {"00 01 0A FF 7F 80 AB CD", 9, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.text);
        uint8_t out[16];
        // The filler differs from the first expected byte, 0x00, so a failed parse that wrote
        // anything there is noticed.
        std::memset(out, 0x55, sizeof out);
        EXPECT_EQ(common::ParseCipherHex(tc.text, tc.n, out), tc.ok);
        // The cases that succeed all read 8 numbers, so 8 bytes are compared.
        if (tc.ok) EXPECT_EQ(0, std::memcmp(out, bytes, 8));
        else EXPECT_EQ(out[0], 0x55);
    }
    uint8_t back[16];
    ASSERT_TRUE(common::ParseCipherHex(common::FormatCipherHex(bytes, 16), 16, back));
    EXPECT_EQ(0, std::memcmp(back, bytes, 16));
}

TEST(BlowfishCipherText, StoredByteCountFollowsPlainLength) {
    const std::pair<int, int> cases[] = {{0, 8}, {3, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 24}};
    for (auto [len, bytes] : cases) EXPECT_EQ(common::CipherTextSizeForLength(len), bytes) << len;

    // A six-character password written and read back as its INI text.
    const CBlowfishCipher c = TestCipher();
    const char pw[] = "123456";
    // Six characters take two padding bytes and make one block, so n is 8 and the 16 bytes leave
    // room to spare.
    uint8_t enc[16];
    const int n = common::CipherTextSizeForLength(6);
    ASSERT_EQ(c.Encrypt(reinterpret_cast<const uint8_t*>(pw), 6, enc), n);
    const std::string text = common::FormatCipherHex(enc, n);
    uint8_t read[16];
    ASSERT_TRUE(common::ParseCipherHex(text, n, read));
    ASSERT_EQ(c.Decrypt(read, n), 6);
    // Comparing as a C string works because Decrypt put a zero byte at read[6], where the padding
    // began.
    EXPECT_STREQ(reinterpret_cast<char*>(read), pw);
}
