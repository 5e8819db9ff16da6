#pragma once
// Protection of small secrets (stored passwords) for the current user, in
// place of the system's data-protection service.
//
// A blob is: version byte (1), 12-byte random nonce, the AES-256-GCM cipher
// text (as long as the clear text), 16-byte tag. The key is 32 random bytes in
// "secret.key" in UserConfigDir(), mode 0600, made on first protection. A key
// file that is not a private regular file of 32 bytes is refused with a
// message on standard error and left as it is: replacing it would lose every
// secret stored under it.
#include "platform/win/zr_export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// Overwrites memory in a way the compiler cannot drop.
ZR_EXPORT void WipeMemory(void* p, size_t n);

// An allocator that wipes what it hands back, so that clear text held in a
// container leaves no copy behind, reallocations included.
template <typename T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <typename U>
    WipingAllocator(const WipingAllocator<U>&) {}
    T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, size_t n) {
        WipeMemory(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <typename U>
    bool operator==(const WipingAllocator<U>&) const {
        return true;
    }
};

using SecretBytes = std::vector<uint8_t, WipingAllocator<uint8_t>>;

constexpr uint8_t kSecretBlobVersion = 1;
constexpr size_t kSecretNonceSize = 12;
constexpr size_t kSecretTagSize = 16;
constexpr size_t kSecretBlobOverhead = 1 + kSecretNonceSize + kSecretTagSize;

// The blob for the clear text; none when the key cannot be had (the reason
// went to standard error) or the text is too long.
ZR_EXPORT std::optional<std::vector<uint8_t>> ProtectSecret(std::span<const uint8_t> clear);
ZR_EXPORT std::optional<std::vector<uint8_t>> ProtectSecret(std::string_view clear);

// The clear text of a blob made by ProtectSecret under this user's key; none
// for a blob that is truncated, altered, of another version or made under
// another key, and when there is no usable key. Never creates a key.
ZR_EXPORT std::optional<SecretBytes> UnprotectSecret(std::span<const uint8_t> blob);

// Blobs as INI text: two-digit upper-case hex numbers separated by single
// blanks ("0A FF 3C"). Reading accepts either case and nothing else.
ZR_EXPORT std::string BytesToHexText(std::span<const uint8_t> bytes);
ZR_EXPORT std::optional<std::vector<uint8_t>> HexTextToBytes(std::string_view text);

}  // namespace win
