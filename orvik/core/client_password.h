#pragma once
// The client password that guards the whole program. It is kept in
// config.ini, section Password, only as a salted PBKDF2-HMAC-SHA256 hash
// (keys ClientPWHash, ClientPWSalt, ClientPWIter). A value written by older
// clients (ClientPW, enciphered with the protocol cipher, and PWLength) is
// still accepted and is replaced by the hash at the next write. Without
// either the installation's default client password applies.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/profile_ini.h"

namespace orvik {

class ClientPasswordRecord {
public:
    enum class Kind {
        Default,   // nothing stored: the installation's default password
        Hash,      // a salted hash
        Unusable,  // a stored value that cannot be read: no password matches
    };

    static constexpr uint32_t kDefaultIterations = 100000;
    static constexpr uint32_t kMinIterations = 1000;
    static constexpr uint32_t kMaxIterations = 10000000;
    static constexpr size_t kSaltSize = 16;
    static constexpr size_t kHashSize = 32;

    ClientPasswordRecord() = default;

    // A fresh salt and the hash of the password.
    static ClientPasswordRecord FromPassword(std::u16string_view password, uint32_t iterations = kDefaultIterations);

    // A record that no password matches.
    static ClientPasswordRecord Unusable();

    // Reads section Password of the file (missing file: Default).
    static ClientPasswordRecord ReadConfig(const std::string& configFile);
    // Writes the hash keys (Default: removes them) and removes the older
    // keys. False when the file cannot be written.
    bool WriteConfig(const std::string& configFile) const;
    // The same keys set in a document the caller saves.
    void SetInConfig(win::ProfileDocument& doc) const;

    // 1 when the candidate is the password (compared in constant time).
    int Check(std::u16string_view candidate) const;

    Kind kind() const { return m_kind; }
    uint32_t iterations() const { return m_iterations; }

private:
    Kind m_kind = Kind::Default;
    uint32_t m_iterations = 0;
    std::vector<uint8_t> m_salt;
    std::vector<uint8_t> m_hash;
};

// The check the start-up prompt makes against config.ini before the site
// store exists: 1 when the candidate is the stored (or default) password.
int CheckClientPasswordInConfig(const std::string& configFile, std::u16string_view candidate);

}  // namespace orvik
