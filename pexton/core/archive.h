#pragma once
// Byte archive in the class library's file form: little-endian numbers and
// length-prefixed strings. A storing archive fills a byte buffer; a loading
// archive reads one and fails (sticky) at the first value that does not fit
// in the bytes left, before anything is allocated for it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pexton {

class CArchive {
public:
    // A storing archive.
    CArchive() = default;
    // A loading archive over bytes that outlive it.
    explicit CArchive(std::string_view bytes) : m_loading(true), m_in(bytes) {}

    bool IsLoading() const { return m_loading; }
    bool IsStoring() const { return !m_loading; }
    bool Failed() const { return m_failed; }
    size_t BytesLeft() const { return m_in.size() - m_pos; }

    void WriteU32(uint32_t v);
    void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
    void WriteI64(int64_t v);
    // UTF-16 form: FF FE FF, length (1 byte below 255; FF + u16 below
    // 0xFFFE; FF FFFF + u32), code units without terminator.
    void WriteString(std::u16string_view text);

    bool ReadU32(uint32_t* v);
    bool ReadI32(int32_t* v);
    bool ReadI64(int64_t* v);
    // Either form: UTF-16 with its mark, or 8-bit text of the ANSI code page.
    bool ReadString(std::u16string* text);

    const std::vector<uint8_t>& Bytes() const { return m_out; }
    // A storing archive starts again, keeping its buffer.
    void Restart() { m_out.clear(); }

private:
    bool Take(size_t n, const uint8_t** p);
    bool Fail() {
        m_failed = true;
        return false;
    }

    bool m_loading = false;
    bool m_failed = false;
    std::vector<uint8_t> m_out;
    std::string_view m_in;
    size_t m_pos = 0;
};

}  // namespace pexton
