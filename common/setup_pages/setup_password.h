#pragma once
// A password field of the setup data: the text enciphered with the setup
// libraries' pair (Cipher/SetupKey and Cipher/SetupVector) in a fixed-size
// field, beside its stored cipher length. The field is deciphered into a
// buffer of this object, never in place in the page's working copy, and
// only when the length is a whole number of cipher blocks inside the field;
// otherwise it shows empty and its stored bytes stay until the user types a
// new password. Clear text is wiped after use.
#include "common/blowfish/blowfish_cipher.h"
#include "platform/win/zr_export.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace setup_pages {

class ZR_EXPORT CSetupPassword {
public:
    CSetupPassword();
    ~CSetupPassword();
    CSetupPassword(const CSetupPassword&) = delete;
    CSetupPassword& operator=(const CSetupPassword&) = delete;

    // The stored field of `fieldSize` bytes and its stored length; returns
    // the text to show in the (masked) edit: the deciphered password
    // (ANSI code page), or empty when the field cannot be deciphered.
    std::u16string Reveal(const uint8_t* field, size_t fieldSize, uint32_t storedLength);
    // Whether the last Reveal could decipher the field.
    bool Revealed() const { return m_bRevealed; }

    // Writes the edit's text back: an unchanged password, or an empty edit
    // over a field that could not be deciphered, keeps the stored bytes and
    // length. Otherwise the field is cleared, the text (ANSI, cut on a whole
    // character to fieldSize - 1 bytes) enciphered into it, and its cipher
    // length stored; an empty text stores length 0.
    void Store(std::u16string_view text, uint8_t* field, size_t fieldSize, uint32_t* storedLength);

private:
    common::CBlowfishCipher m_cipher;
    std::vector<uint8_t> m_stored;  // the field as revealed, enciphered
    uint32_t m_nStoredLength = 0;
    bool m_bRevealed = false;
};

}  // namespace setup_pages
