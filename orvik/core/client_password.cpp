/*
 * Makes, reads, stores and checks the client password record. ReadConfig yields a hash from the
 * hash keys, a record rebuilt from an older client's value through ReadLegacy, or the default when
 * neither is stored. FromPassword gives each new hash its own random salt, and Check derives the
 * candidate again with the record's salt and count. Failures while making or parsing a hash end in
 * Unusable, which matches nothing. Reading never changes the file; a hash reaches it through
 * SetInConfig, called by WriteConfig or by a caller that saves the document itself.
 */
#include "orvik/core/client_password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>

#include "common/blowfish/blowfish_cipher.h"
#include "orvik/core/config_values.h"
#include "platform/win/install_settings.h"
#include "platform/win/profile_ini.h"
#include "platform/win/secret_store.h"
#include "platform/win/text_codec.h"

namespace orvik {

namespace {

constexpr char16_t kSection[] = u"Password";
constexpr char16_t kHashKey[] = u"ClientPWHash";
constexpr char16_t kSaltKey[] = u"ClientPWSalt";
constexpr char16_t kIterKey[] = u"ClientPWIter";
constexpr char16_t kLegacyKey[] = u"ClientPW";
constexpr char16_t kLegacyLengthKey[] = u"PWLength";

using SecretText = std::basic_string<char, std::char_traits<char>, win::WipingAllocator<char>>;

// The hash and the comparison with the default both work on these UTF-8 bytes, so another encoding
// here would make stored hashes of non-ASCII passwords stop matching.
SecretText PasswordBytes(std::u16string_view password) {
    const std::string utf8 = win::Utf16ToUtf8(password);
    SecretText out(utf8.begin(), utf8.end());
    win::WipeMemory(const_cast<char*>(utf8.data()), utf8.size());
    return out;
}

// out is sized before the call because its size is the key length asked for; its content is a hash
// only when this returns true.
bool Derive(std::u16string_view password, const std::vector<uint8_t>& salt, uint32_t iterations,
            std::vector<uint8_t>& out) {
    const SecretText bytes = PasswordBytes(password);
    out.assign(ClientPasswordRecord::kHashSize, 0);
    return PKCS5_PBKDF2_HMAC(bytes.data(), static_cast<int>(bytes.size()), salt.data(), static_cast<int>(salt.size()),
                             static_cast<int>(iterations), EVP_sha256(), static_cast<int>(out.size()), out.data()) == 1;
}

// CRYPTO_memcmp takes a single length, so the sizes are compared first.
bool SameBytes(const void* a, size_t na, const void* b, size_t nb) { return na == nb && CRYPTO_memcmp(a, b, na) == 0; }

// The password that an older client wrote enciphered; Unusable when it does
// not parse or decipher.
ClientPasswordRecord ReadLegacy(const std::u16string& stored, const std::optional<std::u16string>& lengthText) {
    const std::string text = win::Utf16ToAnsi(stored);
    const int64_t length = lengthText ? ParseDecimal(*lengthText).value_or(0) : 0;
    // The default password may be stored in clear, so it is recognised before any deciphering.
    if (text == win::DefaultClientPassword()) return ClientPasswordRecord::FromPassword(stored);
    // Rounds to the next multiple of 8 above the length: 5 gives 8, 8 gives 16, and a missing
    // length counts as 0 and gives 8. Length 16 gives 24, which is not accepted as a cipher size,
    // so the stored text itself is then taken as the password.
    const int64_t n = (length + 8) & ~int64_t{7};
    if (n != 8 && n != 16) return ClientPasswordRecord::FromPassword(stored);

    uint8_t cipher[16] = {};
    uint8_t plain[17] = {};
    ClientPasswordRecord record = ClientPasswordRecord::Unusable();
    common::CBlowfishCipher bf;
    bf.SetProtocolKey();
    if (common::ParseCipherHex(text, static_cast<int>(n), cipher)) {
        const int got = bf.Decrypt(cipher, static_cast<int>(n), plain);
        if (got > 0) {
            std::u16string clear = win::AnsiToUtf16(std::string_view(reinterpret_cast<char*>(plain), got));
            record = ClientPasswordRecord::FromPassword(clear);
            win::WipeMemory(clear.data(), clear.size() * sizeof(char16_t));
        }
    }
    win::WipeMemory(plain, sizeof plain);
    return record;
}

}  // namespace

ClientPasswordRecord ClientPasswordRecord::FromPassword(std::u16string_view password, uint32_t iterations) {
    ClientPasswordRecord r;
    // Set first so that each early return below leaves a record that matches nothing; the initial
    // Default would accept the installation's password.
    r.m_kind = Kind::Unusable;
    r.m_iterations = iterations;
    r.m_salt.assign(kSaltSize, 0);
    if (iterations < kMinIterations || iterations > kMaxIterations) return r;
    if (RAND_bytes(r.m_salt.data(), static_cast<int>(r.m_salt.size())) != 1) return r;
    if (!Derive(password, r.m_salt, iterations, r.m_hash)) return r;
    r.m_kind = Kind::Hash;
    return r;
}

ClientPasswordRecord ClientPasswordRecord::Unusable() {
    ClientPasswordRecord r;
    r.m_kind = Kind::Unusable;
    return r;
}

ClientPasswordRecord ClientPasswordRecord::ReadConfig(const std::string& configFile) {
    ClientPasswordRecord r;
    const win::ProfileSnapshot snap = win::ProfileSnapshot::Load(configFile);
    if (snap.status() != win::ProfileSnapshot::Status::Ok) return r;

    const auto hash = snap.Get(kSection, kHashKey);
    if (hash) {
        // Once a hash key exists the older keys are not consulted: a damaged hash, salt or count
        // gives Unusable, not a fall back to them.
        r.m_kind = Kind::Unusable;
        const auto salt = snap.Get(kSection, kSaltKey);
        const auto iter = snap.Get(kSection, kIterKey);
        auto hashBytes = win::HexTextToBytes(win::Utf16ToUtf8(*hash));
        auto saltBytes = salt ? win::HexTextToBytes(win::Utf16ToUtf8(*salt)) : std::nullopt;
        // 0 for a missing or malformed count: below the smallest allowed.
        const int64_t count = iter ? ParseDecimal(*iter).value_or(0) : 0;
        // The count is checked as 64 bits before it is narrowed: 4294968296 would otherwise turn
        // into 1000 and pass.
        if (!hashBytes || hashBytes->size() != kHashSize || !saltBytes || saltBytes->size() != kSaltSize ||
            count < kMinIterations || count > kMaxIterations)
            return r;
        r.m_kind = Kind::Hash;
        r.m_hash = std::move(*hashBytes);
        r.m_salt = std::move(*saltBytes);
        r.m_iterations = static_cast<uint32_t>(count);
        return r;
    }
    // The older value is converted in memory only, with a new salt at each read; the file keeps it
    // until the record is written.
    if (const auto legacy = snap.Get(kSection, kLegacyKey))
        return ReadLegacy(*legacy, snap.Get(kSection, kLegacyLengthKey));
    return r;
}

void ClientPasswordRecord::SetInConfig(win::ProfileDocument& doc) const {
    switch (m_kind) {
    case Kind::Unusable: return;  // what is stored stays as it is
    case Kind::Default:
        for (const char16_t* key : {kHashKey, kSaltKey, kIterKey})
            if (doc.Get(kSection, key)) doc.Set(kSection, key, std::nullopt);
        return;
    case Kind::Hash: break;
    }
    char iter[16];
    std::snprintf(iter, sizeof iter, "%u", m_iterations);
    doc.Set(kSection, kHashKey, win::Utf8ToUtf16(win::BytesToHexText(m_hash)));
    doc.Set(kSection, kSaltKey, win::Utf8ToUtf16(win::BytesToHexText(m_salt)));
    doc.Set(kSection, kIterKey, win::Utf8ToUtf16(iter));
    // The hash replaces what older clients wrote.
    for (const char16_t* key : {kLegacyKey, kLegacyLengthKey})
        if (doc.Get(kSection, key)) doc.Set(kSection, key, std::nullopt);
}

bool ClientPasswordRecord::WriteConfig(const std::string& configFile) const {
    // Hash, salt and count in one write: a failure leaves the old three.
    win::ProfileDocument doc(configFile);
    SetInConfig(doc);
    return doc.Save();
}

int ClientPasswordRecord::Check(std::u16string_view candidate) const {
    switch (m_kind) {
    case Kind::Unusable: return 0;
    case Kind::Default: {
        // This kind has no salt or hash, so the typed bytes are compared with the default itself.
        const std::string def = win::DefaultClientPassword();
        const SecretText typed = PasswordBytes(candidate);
        return SameBytes(typed.data(), typed.size(), def.data(), def.size()) ? 1 : 0;
    }
    case Kind::Hash: break;
    }
    std::vector<uint8_t> derived;
    // A derivation that fails counts as a wrong password.
    if (!Derive(candidate, m_salt, m_iterations, derived)) return 0;
    return SameBytes(derived.data(), derived.size(), m_hash.data(), m_hash.size()) ? 1 : 0;
}

// Reads the file anew at each call, so a password changed there counts at the next check.
int CheckClientPasswordInConfig(const std::string& configFile, std::u16string_view candidate) {
    return ClientPasswordRecord::ReadConfig(configFile).Check(candidate);
}

}  // namespace orvik
