#include "libs/dornik/db_idx.h"

#include "libs/dornik/db_expt.h"
#include "libs/dornik/multi_part_table.h"

#include <algorithm>
#include <cstring>

namespace dornik {

CDBIdx::CDBIdx() = default;
CDBIdx::~CDBIdx() = default;

void CDBIdx::CloseIdx() {
    m_Buf.reset();
    m_Count = m_First = m_b = m_c = 0;
    Close();
}

bool CDBIdx::Open(const std::string& path, int mode, const DBInfo& info) {
    m_Hdr.Clear();
    std::memcpy(m_Hdr.raw + 2, "ZRXIDX", 6);
    m_Hdr.SetU32(16, 1);
    m_Info = info;
    m_Count = m_First = m_b = m_c = 0;
    if (mode == MODE_READ && !m_Buf) m_Buf = std::make_unique<IdxInfo[]>(kBlock);

    std::vector<std::string> candidates = m_pParts ? m_pParts->Candidates(path) : std::vector<std::string>{path};
    bool taken = false;
    for (const auto& c : candidates) {
        if (CDBFile::Open(c, mode) && Size() > 0) {
            taken = true;
            break;
        }
    }
    if (!taken) {
        CloseIdx();
        return false;
    }
    if (Size() < kIdxHdrSize) DB_THROW("CDBIdx::Open", Path());
    read_IdxHdr(m_Hdr);
    if (!m_Hdr.MagicOk()) {
        CloseIdx();
        return false;
    }
    const uint16_t v = m_Hdr.Version();
    m_RecSize = (m_Info.byteOrder == 1 && (v == 1 || v == 2)) ? kIdxInfoSizeOld : kIdxInfoSize;
    ReloadHeader();
    return true;
}

void CDBIdx::read_IdxHdr(IdxHdr& out) {
    out.Clear();
    if (!ReadAt(0, out.raw, kIdxHdrSize)) DB_THROW("CDBIdx::read_IdxHdr", Path());
    CDBByteOrder(m_Info).Convert(out);
}

void CDBIdx::ReloadHeader() {
    read_IdxHdr(m_Hdr);
    const uint64_t size = Size();
    const uint64_t held = size > kIdxHdrSize ? (size - kIdxHdrSize) / m_RecSize : 0;
    m_Count = static_cast<uint32_t>(std::min<uint64_t>(m_Hdr.RecordCount(), held));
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
    // Forward: the first record whose seconds are not earlier than the key.
    // Backward: the last record whose seconds are not later than the key.
    // The result stays within lo..hi.
    const CDBByteOrder order(m_Info);
    uint64_t l = lo, h = uint64_t(hi) + 1;
    while (l < h) {
        const uint64_t mid = (l + h) / 2;
        IdxInfo r;
        r.Clear();
        if (!ReadAt(kIdxHdrSize + mid * m_RecSize, r.raw, 8)) DB_THROW("CDBIdx::read_IdxInfo", Path());
        order.ConvertTime(r);
        if (direction == 0 ? r.Sec() < sec : r.Sec() <= sec)
            l = mid + 1;
        else
            h = mid;
    }
    if (direction != 0) return l > lo ? static_cast<uint32_t>(l - 1) : lo;
    return static_cast<uint32_t>(std::min<uint64_t>(l, hi));
}

uint32_t CDBIdx::LoadBlock(uint32_t from, uint32_t n) {
    for (uint32_t i = 0; i < kBlock; ++i) m_Buf[i].Clear();
    m_First = from;
    m_b = 0;
    m_c = n ? read_IdxInfoBlock(m_Buf.get(), from, n) : 0;
    return m_c;
}

bool CDBIdx::find(uint32_t sec, int direction, IdxInfo& out) {
    if (!IsOpen() || !m_Buf) return false;
    ReloadHeader();
    m_First = m_b = m_c = 0;
    if (m_Count == 0) return false;
    const uint32_t i = read_IdxInfo(sec, 0, m_Count - 1, direction);
    // A backward walk goes on below record i, a forward one above it.
    LoadBlock(i, std::min(kBlock, m_Count - i));
    HandOut(0, out);
    m_b = direction == 0 ? 1 : 0;
    return true;
}

bool CDBIdx::next(IdxInfo& out) {
    if (!IsOpen() || !m_Buf) return false;
    if (m_b < m_c) {
        HandOut(m_b++, out);
        return true;
    }
    ReloadHeader();
    const uint32_t from = m_First + m_c;
    if (m_Count <= from) return false;
    LoadBlock(from, std::min(kBlock, m_Count - from));
    HandOut(m_b++, out);
    return true;
}

bool CDBIdx::prev(IdxInfo& out) {
    if (!IsOpen() || !m_Buf) return false;
    if (m_b > 0) {
        HandOut(--m_b, out);
        return true;
    }
    if (m_First == 0) return false;
    ReloadHeader();
    const uint32_t end = std::min(m_First, m_Count);
    if (end == 0) return false;
    const uint32_t from = end > kBlock ? end - kBlock : 0;
    LoadBlock(from, end - from);
    m_b = m_c;
    HandOut(--m_b, out);
    return true;
}

bool CDBIdx::first(IdxInfo& out) {
    if (!IsOpen() || !m_Buf) return false;
    ReloadHeader();
    m_First = m_b = m_c = 0;
    if (m_Count == 0) return false;
    LoadBlock(0, std::min(kBlock, m_Count));
    HandOut(m_b++, out);
    return true;
}

bool CDBIdx::last(IdxInfo& out) {
    if (!IsOpen() || !m_Buf) return false;
    ReloadHeader();
    m_First = m_b = m_c = 0;
    if (m_Count == 0) return false;
    const uint32_t from = m_Count > kBlock ? m_Count - kBlock : 0;
    LoadBlock(from, m_Count - from);
    m_b = m_c;
    HandOut(--m_b, out);
    return true;
}

}  // namespace dornik
