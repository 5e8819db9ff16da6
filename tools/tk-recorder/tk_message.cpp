/*
 * Turns a command and its body into wire bytes, and a received byte stream back into messages.
 * Both builders put the same header before the body and differ in how an enciphered body is
 * padded. The reader buffers what Feed brings and Take gives out one message per call, so a caller
 * repeats Take after a Feed until it returns 0 or -1. The first error is kept: from then on Feed
 * ignores its bytes and Take returns -1.
 */
#include "tools/tk-recorder/tk_message.h"

#include "platform/win/byte_order.h"

#include <algorithm>
#include <cstring>

namespace tk_recorder {

namespace {
// The length word does not count its own four bytes, so it is the message size less 4: a plain
// body of 10 bytes gives 14 for 18 bytes on the wire.
std::vector<uint8_t> Header(std::string_view code, uint32_t length, uint8_t flag) {
    std::vector<uint8_t> out(kHeaderSize, 0);
    win::StoreLE32(out.data(), length);
    for (size_t i = 0; i < 3 && i < code.size(); ++i) out[4 + i] = static_cast<uint8_t>(code[i]);
    out[7] = flag;
    return out;
}
}  // namespace

bool IsCommandCode(std::string_view code) {
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<uint8_t> BuildMessage(std::string_view code, const std::vector<uint8_t>& body, bool encipher,
                                  const common::CBlowfishCipher& cipher) {
    // A message without a body is plain whatever is asked: a flagged message
    // of length 4 is dropped by its receiver.
    if (!encipher || body.empty()) {
        std::vector<uint8_t> out = Header(code, static_cast<uint32_t>(4 + body.size()), 0);
        out.resize(kHeaderSize + body.size());
        if (!body.empty()) std::memcpy(out.data() + kHeaderSize, body.data(), body.size());
        return out;
    }
    const int padded = common::CBlowfishCipher::EncryptedSize(static_cast<int>(body.size()));
    std::vector<uint8_t> out = Header(code, static_cast<uint32_t>(4 + padded), 1);
    out.resize(kHeaderSize + static_cast<size_t>(padded));
    cipher.Encrypt(body.data(), static_cast<int>(body.size()), out.data() + kHeaderSize);
    return out;
}

std::vector<uint8_t> BuildBadPaddingMessage(std::string_view code, const std::vector<uint8_t>& body, uint8_t padByte,
                                            const common::CBlowfishCipher& cipher) {
    std::vector<uint8_t> plain = body;
    // Adds before it tests, so at least one padByte goes in: 5 bytes become 8, and 8 become 16.
    // Otherwise a body of whole blocks would end in its own last byte.
    do plain.push_back(padByte);
    while (plain.size() % common::CBlowfishCipher::BLOCK_SIZE != 0);
    // CBC of whole blocks: the cipher's output without its last (padding)
    // block is the enciphered text of exactly these blocks.
    std::vector<uint8_t> enciphered(static_cast<size_t>(common::CBlowfishCipher::EncryptedSize(int(plain.size()))));
    cipher.Encrypt(plain.data(), static_cast<int>(plain.size()), enciphered.data());
    std::vector<uint8_t> out = Header(code, static_cast<uint32_t>(4 + plain.size()), 1);
    out.resize(kHeaderSize + plain.size());
    std::memcpy(out.data() + kHeaderSize, enciphered.data(), plain.size());
    return out;
}

void CMessageReader::Feed(const uint8_t* data, size_t n) {
    if (!m_error.empty() || n == 0) return;
    if (m_offset > 0 && m_offset == m_buffer.size()) {
        m_buffer.clear();
        m_offset = 0;
    } else if (m_offset > (1u << 16) && m_offset * 2 > m_buffer.size()) {
        // Taken bytes are cut off here only when they exceed 64 KiB and half the buffer, so fewer
        // bytes are moved than dropped.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(m_offset));
        m_offset = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + n);
}

int CMessageReader::Take(TkMessage& out) {
    if (!m_error.empty()) return -1;
    const size_t avail = m_buffer.size() - m_offset;
    if (avail < 4) return 0;
    const uint8_t* p = m_buffer.data() + m_offset;
    const uint32_t length = win::LoadLE32(p);
    // out is overwritten even when the message is not complete yet; after a return of 0 it may
    // hold just the length, or the length, code and flag.
    out = TkMessage{};
    out.length = length;
    if (length < 4) {
        m_error = "length " + std::to_string(length) + " below 4";
        return -1;
    }
    if (length > m_maxLength) {
        m_error = "length " + std::to_string(length) + " above " + std::to_string(m_maxLength);
        return -1;
    }
    // The command and flag are checked as soon as they are there, so that a
    // broken frame is refused without waiting for a body that may never come.
    if (avail >= kHeaderSize) {
        out.code.assign(reinterpret_cast<const char*>(p + 4), 3);
        out.flag = p[7];
        if (!IsCommandCode(out.code)) {
            m_error = "command is not three digits";
            return -1;
        }
        if (out.flag > 1) {
            m_error = "flag " + std::to_string(out.flag) + " of " + out.code;
            return -1;
        }
    }
    // length is at least 4 here, so a message that passes this test has all 8 header bytes, and
    // its code and flag were checked above.
    if (avail < 4 + static_cast<size_t>(length)) return 0;
    out.body.assign(p + kHeaderSize, p + 4 + length);
    // The message counts as taken even if deciphering it fails below, so Pending() no longer
    // includes it. p stays valid because the buffer itself is not changed.
    m_offset += 4 + static_cast<size_t>(length);
    if (out.flag == 1 && !out.body.empty()) {
        if (out.body.size() % common::CBlowfishCipher::BLOCK_SIZE != 0) {
            m_error = "enciphered body of " + out.code + " is not whole blocks";
            return -1;
        }
        // Deciphers in place and returns the plain size; a result of 0 is refused like a negative
        // one.
        const int plain = m_cipher.Decrypt(out.body.data(), static_cast<int>(out.body.size()));
        if (plain <= 0) {
            m_error = "bad padding in " + out.code;
            return -1;
        }
        out.body.resize(static_cast<size_t>(plain));
    }
    return 1;
}

}  // namespace tk_recorder
