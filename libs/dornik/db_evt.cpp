#include "libs/dornik/db_evt.h"

#include "libs/dornik/db_time.h"

#include <cstring>

namespace dornik {

uint32_t LocalDate(uint32_t sec) {
    const CDBTime t(sec, 0);
    return static_cast<uint32_t>(t.Year() * 10000 + t.Month() * 100 + t.Day());
}

CDBEvt::CDBEvt() = default;
CDBEvt::~CDBEvt() = default;

void CDBEvt::CloseEvt() {
    ResetCursor();
    m_PageRecords = 0;
    Close();
}

bool CDBEvt::Open(const std::string& path, int mode, const DBInfo& info, bool readFirstBlock) {
    m_Hdr.Clear();
    std::memcpy(m_Hdr.raw + 2, "ZRXEVT", 6);
    m_Info = info;
    ResetCursor();
    m_PageRecords = 0;
    m_OpenCount = 0;
    if (mode != MODE_READ) return false;
    EnsureBuffer();
    // The header and the rest of the file's first page in the open's read:
    // it holds the first block when asked, and for most event files it
    // reaches the file's end, which then needs no asking for the size.
    uint32_t got = 0;
    if (OpenAndRead(path, 0, m_Page, sizeof m_Page, kEvtHdrSize, &got) != FirstRead::Read || got < kEvtHdrSize) {
        CloseEvt();
        return false;
    }
    for (uint32_t i = 0; i < kBlock; ++i) m_Buf[i].Clear();
    EvtHdr h;
    std::memcpy(h.raw, m_Page, kEvtHdrSize);
    if (!h.MagicOk()) {
        CloseEvt();
        return false;
    }
    CDBByteOrder(m_Info).Convert(h);
    m_Hdr = h;
    m_OpenCount = h.RecordCount();
    m_Count = RecordsHeldAtOpen(*this, m_OpenCount, kEvtHdrSize, kEvtInfoSize);
    if (readFirstBlock) {
        const uint32_t came = std::min({m_Count, kBlock, (got - kEvtHdrSize) / kEvtInfoSize});
        std::memcpy(static_cast<void*>(m_Buf.get()), m_Page + kEvtHdrSize, size_t(came) * kEvtInfoSize);
        SetOpenedBlock(came);
    }
    return true;
}

// A header that cannot be read again, or whose count changed since the
// file was opened, leaves no further records to load.
void CDBEvt::ReloadHeader() {
    m_PageRecords = 0;
    uint8_t bytes[kEvtHdrSize];
    uint32_t got = 0;
    if (!ReadAt(0, bytes, kEvtHdrSize, &got) || !HeaderUnchanged(bytes, got)) m_Count = 0;
}

bool CDBEvt::HeaderUnchanged(const uint8_t* bytes, uint32_t got) const {
    if (got < kEvtHdrSize) return false;
    EvtHdr h;
    std::memcpy(h.raw, bytes, kEvtHdrSize);
    CDBByteOrder(m_Info).Convert(h);
    return h.RecordCount() == m_OpenCount;
}

void CDBEvt::ReloadHeaderBefore(uint32_t from) {
    const uint32_t n = from < m_Count ? std::min(kBlock, m_Count - from) : 0;
    const uint64_t end = kEvtHdrSize + uint64_t(from + n) * kEvtInfoSize;
    if (n == 0 || end > sizeof m_Page) {
        ReloadHeader();
        return;
    }
    m_PageRecords = 0;
    uint32_t got = 0;
    if (!ReadAt(0, m_Page, static_cast<uint32_t>(end), &got) || !HeaderUnchanged(m_Page, got)) {
        m_Count = 0;
        return;
    }
    // Bytes past the end of the file read as zeros, as a short read leaves a cleared block.
    std::memset(m_Page + got, 0, static_cast<size_t>(end - got));
    m_PageFrom = from;
    m_PageRecords = n;
}

uint32_t CDBEvt::ReadBlock(EvtInfo* out, uint32_t first, uint32_t n) {
    const bool fromPage = m_PageRecords != 0 && first == m_PageFrom && n <= m_PageRecords;
    m_PageRecords = 0;
    if (fromPage) {
        std::memcpy(static_cast<void*>(out), m_Page + kEvtHdrSize + size_t(first) * kEvtInfoSize,
                    size_t(n) * kEvtInfoSize);
        return n;
    }
    for (uint32_t i = 0; i < n; ++i) out[i].Clear();
    if (!ReadAt(kEvtHdrSize + uint64_t(first) * kEvtInfoSize, out, n * kEvtInfoSize)) return 0;
    return n;
}

int64_t CDBEvt::find_EvtInfo(uint32_t sec) {
    if (!IsOpen() || m_Count == 0) return -1;
    return DayStart(sec, 0, nullptr, true);
}

// The first record of the local day of sec, or -1. Records before `held`
// are taken from `records` (as stored); with readRest the others are read a
// block at a time.
int64_t CDBEvt::DayStart(uint32_t sec, uint32_t held, const EvtInfo* records, bool readRest) {
    const uint32_t want = LocalDate(sec);
    const CDBByteOrder order(m_Info);
    auto sameDay = [&](EvtInfo r) {
        order.ConvertTime(r);
        return LocalDate(r.Sec()) == want;
    };
    for (uint32_t i = 0; i < std::min(held, m_Count); ++i)
        if (sameDay(records[i])) return i;
    if (!readRest) return -1;
    EvtInfo block[kBlock];
    for (uint32_t i = std::min(held, m_Count); i < m_Count;) {
        const uint32_t n = std::min(kBlock, m_Count - i);
        for (uint32_t k = 0; k < n; ++k) block[k].Clear();
        if (!ReadAt(kEvtHdrSize + uint64_t(i) * kEvtInfoSize, static_cast<void*>(block), n * kEvtInfoSize)) return -1;
        for (uint32_t k = 0; k < n; ++k, ++i)
            if (sameDay(block[k])) return i;
    }
    return -1;
}

uint32_t CDBEvt::Search(uint32_t sec, uint32_t lo, uint32_t /*hi*/, int /*direction*/) {
    const int64_t i = find_EvtInfo(sec);
    return i < 0 ? lo : static_cast<uint32_t>(i);
}

bool CDBEvt::find(uint32_t sec, int direction, EvtInfo& out) {
    if (!Ready()) return false;
    // Right after an open that read the first block, a day found in it whose
    // block lies within it needs no further read.
    const uint32_t opened = TakeOpenedBlock();
    if (opened > 0 && m_Count > 0) {
        const int64_t day = DayStart(sec, opened, m_Buf.get(), false);
        const uint32_t i = static_cast<uint32_t>(day);
        if (day >= 0 && i + std::min(kBlock, m_Count - i) <= opened) {
            const uint32_t n = std::min(kBlock, m_Count - i);
            std::memmove(static_cast<void*>(m_Buf.get()), m_Buf.get() + i, size_t(n) * kEvtInfoSize);
            for (uint32_t k = n; k < kBlock; ++k) m_Buf[k].Clear();
            m_First = i;
            m_c = n;
            m_b = direction == 0 ? 0 : m_c;
            out = direction == 0 ? m_Buf[m_b++] : m_Buf[--m_b];
            return true;
        }
    }
    ReloadHeader();
    EmptyCursor();
    const int64_t day = find_EvtInfo(sec);
    if (day < 0) return false;
    const uint32_t i = static_cast<uint32_t>(day);
    if (LoadBlock(i, std::min(kBlock, m_Count - i)) == 0) return false;
    m_b = direction == 0 ? 0 : m_c;
    out = direction == 0 ? m_Buf[m_b++] : m_Buf[--m_b];
    return true;
}

// ---- text file --------------------------------------------------------------

void CDBPos::ClosePos() {
    m_Count = m_Index = 0;
    Close();
}

bool CDBPos::Open(const std::string& path, int mode, const DBInfo& info) {
    m_Hdr.Clear();
    m_Hdr.SetU16(0, 3);
    std::memcpy(m_Hdr.raw + 2, "ZRXPOS", 6);
    m_Info = info;
    m_Count = m_Index = 0;
    PosHdr h;
    h.Clear();
    uint32_t got = 0;
    if (!CDBFile::Open(path, mode) || OpenedSize() < kPosHdrSize || !ReadAt(0, h.raw, kPosHdrSize, &got) ||
        got < kPosHdrSize) {
        ClosePos();
        return false;
    }
    CDBByteOrder(m_Info).Convert(h);
    if (h.Version() < 3 || !h.MagicOk()) {
        ClosePos();
        return false;
    }
    m_Hdr = h;
    m_Count = RecordsHeldAtOpen(*this, h.RecordCount(), kPosHdrSize, kPosInfoSize);
    return true;
}

bool CDBPos::read(uint32_t n, PosInfo& out) {
    out.Clear();
    if (!IsOpen() || n >= m_Count) return false;
    uint32_t got = 0;
    return ReadAt(kPosHdrSize + uint64_t(n) * kPosInfoSize, out.raw, kPosInfoSize, &got) && got == kPosInfoSize;
}

bool CDBPos::find_day(uint32_t sec) {
    if (m_Count == 0) return false;
    const uint32_t want = LocalDate(sec);
    const CDBByteOrder order(m_Info);
    for (uint32_t i = 0; i < m_Count; ++i) {
        PosInfo r;
        if (!read(i, r)) return false;
        order.Convert(r);
        if (LocalDate(r.Sec()) == want) {
            m_Index = i;
            return true;
        }
    }
    return false;
}

bool CDBPos::find(uint32_t sec, int direction, PosInfo& out) {
    if (direction != 0 || !find_day(sec)) return false;
    return next(out);
}

bool CDBPos::next(PosInfo& out) {
    if (m_Count == 0 || m_Index >= m_Count) return false;
    return read(m_Index++, out);
}

bool CDBPos::prev(PosInfo& out) {
    if (m_Count == 0 || m_Index == 0) return false;
    return read(--m_Index, out);
}

bool CDBPos::first(PosInfo& out) {
    if (m_Count == 0 || !read(0, out)) return false;
    m_Index = 1;
    return true;
}

bool CDBPos::last(PosInfo& out) {
    if (m_Count == 0) return false;
    m_Index = m_Count - 1;
    return read(m_Index, out);
}

}  // namespace dornik
