#include "libs/dornik/db_smt.h"

#include "libs/dornik/db_expt.h"

#include <cstring>

namespace dornik {

CDBSmt::CDBSmt() = default;
CDBSmt::~CDBSmt() = default;

void CDBSmt::CloseSmt() {
    ReleaseBuffer();
    ResetCursor();
    Close();
}

bool CDBSmt::Open(const std::string& path, int mode, const DBInfo& info) {
    // The defaults of a new file.
    m_Hdr.Clear();
    m_Hdr.SetU16(0, 1);
    std::memcpy(m_Hdr.raw + 2, "ZRXSMT", 6);
    m_Hdr.SetU32(16, 1);
    std::memcpy(m_Hdr.raw + 32, "TPS4815", 7);
    m_Hdr.raw[63] = 24;
    m_Info = info;
    ResetCursor();
    if (mode != MODE_READ) return false;
    EnsureBuffer();
    SmtHdr h;
    h.Clear();
    bool read = false;
    if (!OpenOnParts(*this, m_pParts, path, h.raw, kSmtHdrSize, &read) || !HeldAtOpen(kSmtHdrSize)) {
        CloseSmt();
        return false;
    }
    // The header came in the open's read.
    if (!read) DB_THROW("CDBSmt::read_SmtHdr", Path());
    CDBByteOrder(m_Info).Convert(h);
    m_Hdr = h;
    if (!m_Hdr.MagicOk()) {
        CloseSmt();
        return false;
    }
    // The header just read, bounded by the size the file opened with.
    m_Count = RecordsHeldAtOpen(*this, m_Hdr.RecordCount(), kSmtHdrSize, kSmtInfoSize);
    return true;
}

void CDBSmt::read_SmtHdr(SmtHdr& out) {
    out.Clear();
    if (!ReadAt(0, out.raw, kSmtHdrSize)) DB_THROW("CDBSmt::read_SmtHdr", Path());
    CDBByteOrder(m_Info).Convert(out);
}

void CDBSmt::ReloadHeader() {
    read_SmtHdr(m_Hdr);
    m_Count = Held(m_Hdr.RecordCount(), kSmtHdrSize, kSmtInfoSize);
}

uint32_t CDBSmt::read_SmtInfoBlock(SmtInfo* out, uint32_t first, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) out[i].Clear();
    if (!ReadAt(kSmtHdrSize + uint64_t(first) * kSmtInfoSize, out, n * kSmtInfoSize))
        DB_THROW("CDBSmt::read_SmtInfoBlock", Path());
    return n;
}

uint32_t CDBSmt::read_SmtInfo(uint32_t sec, uint32_t lo, uint32_t hi, int direction) {
    return SearchSeconds(m_Info, kSmtHdrSize, kSmtInfoSize, "CDBSmt::read_SmtInfo", sec, lo, hi, direction);
}

}  // namespace dornik
