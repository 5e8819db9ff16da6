#pragma once
// Explicit little- and big-endian loads and stores for byte-exact records.
// Every stored or transmitted record is read and written through these,
// never by copying a native struct.
#include <cstdint>
#include <cstring>

namespace win {

namespace detail {
template <typename T>
inline T LoadRaw(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T>
inline void StoreRaw(void* p, T v) {
    std::memcpy(p, &v, sizeof v);
}
}  // namespace detail

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the loaders assume a little-endian host");

inline uint16_t ByteSwap16(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t ByteSwap32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t ByteSwap64(uint64_t v) { return __builtin_bswap64(v); }

inline uint16_t LoadLE16(const void* p) { return detail::LoadRaw<uint16_t>(p); }
inline uint32_t LoadLE32(const void* p) { return detail::LoadRaw<uint32_t>(p); }
inline uint64_t LoadLE64(const void* p) { return detail::LoadRaw<uint64_t>(p); }
inline uint16_t LoadBE16(const void* p) { return ByteSwap16(detail::LoadRaw<uint16_t>(p)); }
inline uint32_t LoadBE32(const void* p) { return ByteSwap32(detail::LoadRaw<uint32_t>(p)); }
inline uint64_t LoadBE64(const void* p) { return ByteSwap64(detail::LoadRaw<uint64_t>(p)); }

inline void StoreLE16(void* p, uint16_t v) { detail::StoreRaw(p, v); }
inline void StoreLE32(void* p, uint32_t v) { detail::StoreRaw(p, v); }
inline void StoreLE64(void* p, uint64_t v) { detail::StoreRaw(p, v); }
inline void StoreBE16(void* p, uint16_t v) { detail::StoreRaw(p, ByteSwap16(v)); }
inline void StoreBE32(void* p, uint32_t v) { detail::StoreRaw(p, ByteSwap32(v)); }
inline void StoreBE64(void* p, uint64_t v) { detail::StoreRaw(p, ByteSwap64(v)); }

// Loads and stores in a byte order chosen at run time (stores of either order).
inline uint16_t Load16(const void* p, bool bigEndian) { return bigEndian ? LoadBE16(p) : LoadLE16(p); }
inline uint32_t Load32(const void* p, bool bigEndian) { return bigEndian ? LoadBE32(p) : LoadLE32(p); }
inline uint64_t Load64(const void* p, bool bigEndian) { return bigEndian ? LoadBE64(p) : LoadLE64(p); }
inline void Store16(void* p, uint16_t v, bool bigEndian) { bigEndian ? StoreBE16(p, v) : StoreLE16(p, v); }
inline void Store32(void* p, uint32_t v, bool bigEndian) { bigEndian ? StoreBE32(p, v) : StoreLE32(p, v); }
inline void Store64(void* p, uint64_t v, bool bigEndian) { bigEndian ? StoreBE64(p, v) : StoreLE64(p, v); }

}  // namespace win
