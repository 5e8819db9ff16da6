/*
 * Moves a password between its enciphered field and an edit control. Reveal keeps a copy of the
 * enciphered field, then deciphers it for display; Store enciphers the edit's text and compares
 * the result with that copy to decide whether the old bytes stay. Reveal therefore has to run
 * before Store for an unchanged or unreadable field to be kept.
 */
#include "common/setup_pages/setup_password.h"

#include "common/setup_pages/text_limits.h"
#include "platform/win/text_codec.h"

#include <algorithm>
#include <cstring>

namespace setup_pages {

namespace {

// Overwrites clear text so that it does not linger in freed memory.
void Wipe(void* p, size_t n) {
    // Writes through a volatile pointer count as side effects, so the compiler cannot drop them as
    // dead stores before the buffer is freed.
    volatile auto* v = static_cast<volatile uint8_t*>(p);
    while (n--) *v++ = 0;
}

}  // namespace

CSetupPassword::CSetupPassword() { m_cipher.SetSetupKey(); }

CSetupPassword::~CSetupPassword() { Wipe(m_stored.data(), m_stored.size()); }

std::u16string CSetupPassword::Reveal(const uint8_t* field, size_t fieldSize, uint32_t storedLength) {
    // Copied before the checks below, so that Store can put back even a field that fails them. A
    // null field leaves the copy empty, which matches no field size that Store accepts.
    m_stored.assign(field, field ? field + fieldSize : field);
    m_nStoredLength = storedLength;
    m_bRevealed = false;
    if (!field || storedLength == 0 || storedLength % common::CBlowfishCipher::BLOCK_SIZE != 0 ||
        storedLength > fieldSize)
        return {};
    std::vector<uint8_t> clear(storedLength + 1, 0);
    const int n = m_cipher.Decrypt(field, static_cast<int>(storedLength), clear.data());
    std::u16string text;
    if (n > 0) {
        const auto* c = reinterpret_cast<const char*>(clear.data());
        text = win::AnsiToUtf16(std::string_view(c, strnlen(c, static_cast<size_t>(n))));
        m_bRevealed = true;
    }
    Wipe(clear.data(), clear.size());
    return text;
}

void CSetupPassword::Store(std::u16string_view text, uint8_t* field, size_t fieldSize, uint32_t* storedLength) {
    if (!field || !storedLength || fieldSize < common::CBlowfishCipher::BLOCK_SIZE) return;
    // In a 20-byte field the cut leaves up to 19 bytes, which would need 24 of cipher text, so the
    // loop below trims them to 16.
    std::string clear = text.empty() ? std::string() : EncodeCut(text, fieldSize - 1, TextCoding::Ansi);
    // Room for the cipher text: the clear text rounded up to a whole block.
    while (!clear.empty() &&
           static_cast<size_t>(common::CBlowfishCipher::EncryptedSize(static_cast<int>(clear.size()))) > fieldSize)
        clear.pop_back();
    std::vector<uint8_t> cipher(fieldSize, 0);
    uint32_t length = 0;
    if (!clear.empty()) {
        std::memcpy(cipher.data(), clear.data(), clear.size());
        length = static_cast<uint32_t>(m_cipher.Encrypt(cipher.data(), static_cast<int>(clear.size())));
    }
    // Comparing cipher text avoids holding a clear copy of the password between calls.
    const bool keep = (!m_bRevealed && text.empty() && m_stored.size() == fieldSize) ||
                      (m_bRevealed && m_stored.size() == fieldSize && length == m_nStoredLength &&
                       std::equal(cipher.begin(), cipher.begin() + length, m_stored.begin()));
    if (keep) {
        std::memcpy(field, m_stored.data(), fieldSize);
        *storedLength = m_nStoredLength;
    } else {
        std::memcpy(field, cipher.data(), fieldSize);
        *storedLength = length;
        // The new field becomes the reference, so a second Store of the same text finds it
        // unchanged.
        m_stored = cipher;
        m_nStoredLength = length;
        m_bRevealed = length > 0;
    }
    Wipe(clear.data(), clear.size());
    Wipe(cipher.data(), cipher.size());
}

}  // namespace setup_pages
