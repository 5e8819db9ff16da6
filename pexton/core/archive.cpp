/*
 * Writes numbers and strings as little-endian bytes at the end of m_out, and reads the same forms
 * back from m_in. Each read goes through Take, which checks the length, moves m_pos and sets the
 * lasting failure flag, so a caller can chain reads and test only the result. Values carry no type
 * or name, so they must be read in the order they were written.
 */
#include "pexton/core/archive.h"

#include "platform/win/text_codec.h"
#include "platform/win/byte_order.h"

namespace pexton {

void CArchive::WriteU32(uint32_t v) {
    uint8_t b[4];
    win::StoreLE32(b, v);
    m_out.insert(m_out.end(), b, b + 4);
}

void CArchive::WriteI64(int64_t v) {
    uint8_t b[8];
    win::StoreLE64(b, static_cast<uint64_t>(v));
    m_out.insert(m_out.end(), b, b + 8);
}

void CArchive::WriteString(std::u16string_view text) {
    const uint8_t mark[3] = {0xFF, 0xFE, 0xFF};
    m_out.insert(m_out.end(), mark, mark + 3);
    size_t n = text.size();
    uint8_t b[4];
    // 0xFF in the length byte announces a longer form, and 0xFFFE in the word is the UTF-16 mark,
    // so neither can stand for a length. 254 units give the byte FE, 300 units give FF 2C 01, and
    // 65534 units already need the double word.
    if (n < 0xFF) {
        m_out.push_back(static_cast<uint8_t>(n));
    } else if (n < 0xFFFE) {
        m_out.push_back(0xFF);
        win::StoreLE16(b, static_cast<uint16_t>(n));
        m_out.insert(m_out.end(), b, b + 2);
    } else {
        m_out.push_back(0xFF);
        m_out.push_back(0xFF);
        m_out.push_back(0xFF);
        win::StoreLE32(b, static_cast<uint32_t>(n));
        m_out.insert(m_out.end(), b, b + 4);
    }
    const size_t at = m_out.size();
    m_out.resize(at + 2 * n);
    uint8_t* units = m_out.data() + at;
    for (size_t i = 0; i < n; ++i) win::StoreLE16(units + 2 * i, text[i]);
}

// On failure m_pos and *p stay as they were. Comparing n with the bytes left, rather than adding
// it to m_pos, keeps a huge damaged length from overflowing.
bool CArchive::Take(size_t n, const uint8_t** p) {
    if (m_failed || !m_loading || n > BytesLeft()) return Fail();
    *p = reinterpret_cast<const uint8_t*>(m_in.data()) + m_pos;
    m_pos += n;
    return true;
}

bool CArchive::ReadU32(uint32_t* v) {
    const uint8_t* p;
    if (!Take(4, &p)) return false;
    *v = win::LoadLE32(p);
    return true;
}

bool CArchive::ReadI32(int32_t* v) {
    uint32_t u;
    if (!ReadU32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
}

bool CArchive::ReadI64(int64_t* v) {
    const uint8_t* p;
    if (!Take(8, &p)) return false;
    *v = static_cast<int64_t>(win::LoadLE64(p));
    return true;
}

bool CArchive::ReadString(std::u16string* text) {
    // Length prefix: one byte; 0xFF then a word; 0xFFFF then a double word.
    // A word of 0xFFFE after a first 0xFF is the UTF-16 mark, after which
    // the length follows again in the same form.
    const uint8_t* p;
    bool wide = false;
    uint32_t len = 0;
    for (;;) {
        if (!Take(1, &p)) return false;
        if (*p != 0xFF) {
            len = *p;
            break;
        }
        if (!Take(2, &p)) return false;
        uint16_t w = win::LoadLE16(p);
        // The mark FF FE FF reads as the byte 0xFF and the little-endian word 0xFFFE.
        if (w == 0xFFFE) {
            if (wide) return Fail();  // a second mark
            wide = true;
            continue;
        }
        if (w != 0xFFFF) {
            len = w;
            break;
        }
        if (!Take(4, &p)) return false;
        len = win::LoadLE32(p);
        break;
    }
    // Widened before doubling, so that where size_t has 64 bits a large length cannot wrap to a
    // small byte count.
    size_t bytes = wide ? static_cast<size_t>(len) * 2 : len;
    if (!Take(bytes, &p)) return false;
    if (wide) {
        text->resize(len);
        for (uint32_t i = 0; i < len; ++i) (*text)[i] = win::LoadLE16(p + 2 * i);
    } else {
        *text = win::AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(p), len));
    }
    return true;
}

}  // namespace pexton
