#include "tavelo/core/exp_source.h"

#include <cstring>

namespace tavelo {

size_t CExpMemorySource::Read(void* dst, size_t count) {
    // An empty payload is read into an empty buffer, whose data may be null.
    if (count == 0 || m_pos >= m_bytes.size()) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, m_bytes.size() - m_pos));
    std::memcpy(dst, m_bytes.data() + m_pos, n);
    m_pos += n;
    return n;
}

bool CExpMemorySource::Seek(uint64_t position) {
    if (position > m_bytes.size()) return false;
    m_pos = position;
    return true;
}

CExpFileSource::~CExpFileSource() { Close(); }

bool CExpFileSource::Open(const std::string& path) {
    Close();
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) return false;
    if (fseeko(m_file, 0, SEEK_END) != 0) {
        Close();
        return false;
    }
    const off_t end = ftello(m_file);
    if (end < 0 || fseeko(m_file, 0, SEEK_SET) != 0) {
        Close();
        return false;
    }
    m_size = static_cast<uint64_t>(end);
    m_pos = 0;
    return true;
}

void CExpFileSource::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_pos = m_size = 0;
}

size_t CExpFileSource::Read(void* dst, size_t count) {
    if (!m_file) return 0;
    const size_t n = std::fread(dst, 1, count, m_file);
    m_pos += n;
    return n;
}

bool CExpFileSource::Seek(uint64_t position) {
    if (!m_file || position > m_size) return false;
    if (fseeko(m_file, static_cast<off_t>(position), SEEK_SET) != 0) return false;
    m_pos = position;
    return true;
}

}  // namespace tavelo
