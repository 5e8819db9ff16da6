#include "libs/dornik/db_idx.h"

#include "libs/dornik/db_expt.h"
#include "libs/dornik/multi_part_table.h"

#include <algorithm>
#include <cstring>

namespace dornik {

bool OpenOnParts(CDBFile& file, const CMultiPartTable* parts, const std::string& path, uint8_t* hdr, uint32_t hdrSize,
                 bool* read) {
    const std::vector<std::string> candidates = parts ? parts->Candidates(path) : std::vector<std::string>{path};
    for (const auto& c : candidates) {
        uint32_t got = 0;
        const CDBFile::FirstRead r = file.OpenAndRead(c, 0, hdr, hdrSize, hdrSize, &got);
        if (r == CDBFile::FirstRead::NotOpened) continue;
        *read = r == CDBFile::FirstRead::Read;
        // A read that brought nothing, or a failed one of a file with no bytes: empty.
        if (*read ? got > 0 : file.OpenedSize() > 0) return true;
    }
    return false;
}

CDBIdx::CDBIdx() = default;
CDBIdx::~CDBIdx() = default;

void CDBIdx::CloseIdx() {
    ReleaseBuffer();
    ResetCursor();
    Close();
}

bool CDBIdx::Open(const std::string& path, int mode, const DBInfo& info) {
    m_Hdr.Clear();
    std::memcpy(m_Hdr.raw + 2, "ZRXIDX", 6);
    m_Hdr.SetU32(16, 1);
    m_Info = info;
    ResetCursor();
    if (mode != MODE_READ) return false;
    EnsureBuffer();
    IdxHdr h;
    h.Clear();
    bool read = false;
    if (!OpenOnParts(*this, m_pParts, path, h.raw, kIdxHdrSize, &read)) {
        CloseIdx();
        return false;
    }
    if (!HeldAtOpen(kIdxHdrSize)) DB_THROW("CDBIdx::Open", Path());
    // The header came in the open's read.
    if (!read) DB_THROW("CDBIdx::read_IdxHdr", Path());
    CDBByteOrder(m_Info).Convert(h);
    m_Hdr = h;
    if (!m_Hdr.MagicOk()) {
        CloseIdx();
        return false;
    }
    const uint16_t v = m_Hdr.Version();
    m_RecSize = (m_Info.byteOrder == 1 && (v == 1 || v == 2)) ? kIdxInfoSizeOld : kIdxInfoSize;
    // The header just read, bounded by the size the file opened with.
    m_Count = RecordsHeldAtOpen(*this, m_Hdr.RecordCount(), kIdxHdrSize, m_RecSize);
    return true;
}

void CDBIdx::read_IdxHdr(IdxHdr& out) {
    out.Clear();
    if (!ReadAt(0, out.raw, kIdxHdrSize)) DB_THROW("CDBIdx::read_IdxHdr", Path());
    CDBByteOrder(m_Info).Convert(out);
}

void CDBIdx::ReloadHeader() {
    read_IdxHdr(m_Hdr);
    m_Count = Held(m_Hdr.RecordCount(), kIdxHdrSize, m_RecSize);
}

uint32_t CDBIdx::read_IdxInfoBlock(IdxInfo* out, uint32_t first, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) out[i].Clear();
    const uint64_t at = kIdxHdrSize + uint64_t(first) * m_RecSize;
    if (m_RecSize == kIdxInfoSize) {
        if (!ReadAt(at, out, n * kIdxInfoSize)) DB_THROW("CDBIdx::read_IdxInfoBlock", Path());
        return n;
    }
    // Old records: 48 bytes each, widened; the frame kind moves from 36 to 34.
    uint8_t tmp[kBlock * kIdxInfoSizeOld];
    for (uint32_t done = 0; done < n;) {
        const uint32_t k = std::min(n - done, kBlock);
        std::memset(tmp, 0, sizeof tmp);
        if (!ReadAt(at + uint64_t(done) * kIdxInfoSizeOld, tmp, k * kIdxInfoSizeOld))
            DB_THROW("CDBIdx::read_IdxInfoBlock", Path());
        for (uint32_t i = 0; i < k; ++i) {
            IdxInfo& r = out[done + i];
            std::memcpy(r.raw, tmp + i * kIdxInfoSizeOld, kIdxInfoSizeOld);
            r.raw[34] = r.raw[36];
            std::memset(r.raw + 36, 0, 4);
        }
        done += k;
    }
    return n;
}

uint32_t CDBIdx::read_IdxInfo(uint32_t sec, uint32_t lo, uint32_t hi, int direction) {
    return SearchSeconds(m_Info, kIdxHdrSize, m_RecSize, "CDBIdx::read_IdxInfo", sec, lo, hi, direction);
}

}  // namespace dornik
