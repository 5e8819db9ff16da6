#pragma once
// The recorder's side of the message frame: a u32 little-endian length of
// what follows, three ASCII digits of command, a flag byte (1 = the body is
// Blowfish-CBC enciphered) and the body. Built and parsed here on their own,
// not through the client's code, so that a field one side misreads shows.
#include "common/blowfish/blowfish_cipher.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tk_recorder {

constexpr uint32_t kMaxMessageLength = 0x400021;  // largest length word a peer accepts
constexpr size_t kHeaderSize = 8;

struct TkMessage {
    std::string code;           // three ASCII digits
    uint8_t flag = 0;           // as received
    uint32_t length = 0;        // the length word as received
    std::vector<uint8_t> body;  // plain body (deciphered when flagged)
};

// Whole wire bytes of one message. With encipher the body is padded and
// enciphered and the length word is 4 + the padded length; an empty body is
// then sent as an empty flagged message (length 4).
std::vector<uint8_t> BuildMessage(std::string_view code, const std::vector<uint8_t>& body, bool encipher,
                                  const common::CBlowfishCipher& cipher);

// A flagged message whose deciphered last byte is padByte instead of a valid
// pad count: the body is filled up to a multiple of 8 with padByte and
// enciphered without the cipher's own padding block.
std::vector<uint8_t> BuildBadPaddingMessage(std::string_view code, const std::vector<uint8_t>& body, uint8_t padByte,
                                            const common::CBlowfishCipher& cipher);

// True for three ASCII digits.
bool IsCommandCode(std::string_view code);

// Reassembles the messages of one connection from the bytes as they come.
// A message that breaks the frame (length below 4 or above the limit, a code
// that is not three digits, a flag other than 0 or 1, an enciphered body
// that is not whole blocks or whose padding is bad) is an error: the reader
// stops there and keeps the reason.
class CMessageReader {
public:
    explicit CMessageReader(const common::CBlowfishCipher& cipher, uint32_t maxLength = kMaxMessageLength)
        : m_cipher(cipher), m_maxLength(maxLength) {}

    void Feed(const uint8_t* data, size_t n);

    // 1: out holds the next message; 0: more bytes are needed; -1: the
    // stream is broken (Error() says why, out holds what was read of it).
    int Take(TkMessage& out);

    const std::string& Error() const { return m_error; }
    // Bytes received but not yet taken.
    size_t Pending() const { return m_buffer.size() - m_offset; }

private:
    const common::CBlowfishCipher& m_cipher;
    uint32_t m_maxLength;
    std::vector<uint8_t> m_buffer;
    size_t m_offset = 0;
    std::string m_error;
};

}  // namespace tk_recorder
