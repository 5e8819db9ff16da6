#pragma once
// The cursor shared by the index and smart-search readers: time-ordered
// records of one file read in blocks into a fixed buffer, found by a binary
// search over their seconds and walked both ways.
#include "libs/dornik/db_byte_order.h"
#include "libs/dornik/db_expt.h"
#include "libs/dornik/db_file.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dornik {

class CMultiPartTable;

// Opens the first candidate of path (on every drive of its backup set) that
// exists and is not empty; false when none does. Its header (hdrSize bytes)
// comes in the open's read: *read tells whether that read succeeded.
bool OpenOnParts(CDBFile& file, const CMultiPartTable* parts, const std::string& path, uint8_t* hdr, uint32_t hdrSize,
                 bool* read);

// Records of a file of size bytes whose header counts count: those it holds whole.
inline uint32_t RecordsHeld(uint64_t size, uint32_t count, uint64_t hdrSize, uint64_t recSize) {
    const uint64_t held = size > hdrSize ? (size - hdrSize) / recSize : 0;
    return static_cast<uint32_t>(std::min<uint64_t>(count, held));
}
// The same for the size an open file had when it was opened.
inline uint32_t RecordsHeldAtOpen(const CDBFile& f, uint32_t count, uint64_t hdrSize, uint64_t recSize) {
    if (f.HeldAtOpen(hdrSize + uint64_t(count) * recSize)) return count;
    return RecordsHeld(f.OpenedSize(), count, hdrSize, recSize);
}

template <typename Rec, uint32_t Block>
class CBlockCursor : public CDBFile {
public:
    static constexpr uint32_t kBlock = Block;

    // Cursor operations; each gives true when it handed out a record (unconverted).
    bool find(uint32_t sec, int direction, Rec& out) {
        if (!Ready()) return false;
        TakeOpenedBlock();
        ReloadHeader();
        m_First = m_b = m_c = 0;
        if (m_Count == 0) return false;
        const uint32_t i = Search(sec, 0, m_Count - 1, direction);
        // A backward walk goes on below record i, a forward one above it.
        LoadBlock(i, std::min(kBlock, m_Count - i));
        out = m_Buf[0];
        m_b = direction == 0 ? 1 : 0;
        return true;
    }
    bool next(Rec& out) {
        if (!Ready()) return false;
        const uint32_t opened = TakeOpenedBlock();
        if (m_b < m_c) {
            out = m_Buf[m_b++];
            return true;
        }
        const uint32_t from = m_First + m_c;
        if (from == 0 && UseOpenedBlock(opened)) {
            out = m_Buf[m_b++];
            return true;
        }
        // A re-read that can only take records away cannot help a file already walked to its end.
        if (!ReloadMayAddRecords() && m_Count <= from) return false;
        ReloadHeaderBefore(from);
        if (m_Count <= from) return false;
        LoadBlock(from, std::min(kBlock, m_Count - from));
        out = m_Buf[m_b++];
        return true;
    }
    bool prev(Rec& out) {
        if (!Ready()) return false;
        TakeOpenedBlock();
        if (m_b > 0) {
            out = m_Buf[--m_b];
            return true;
        }
        if (m_First == 0) return false;
        ReloadHeader();
        const uint32_t end = std::min(m_First, m_Count);
        if (end == 0) return false;
        const uint32_t from = end > kBlock ? end - kBlock : 0;
        LoadBlock(from, end - from);
        m_b = m_c;
        out = m_Buf[--m_b];
        return true;
    }
    bool first(Rec& out) {
        if (!Ready()) return false;
        if (UseOpenedBlock(TakeOpenedBlock())) {
            out = m_Buf[m_b++];
            return true;
        }
        ReloadHeader();
        m_First = m_b = m_c = 0;
        if (m_Count == 0) return false;
        LoadBlock(0, std::min(kBlock, m_Count));
        out = m_Buf[m_b++];
        return true;
    }
    bool last(Rec& out) {
        if (!Ready()) return false;
        const uint32_t opened = TakeOpenedBlock();
        if (m_Count <= kBlock && UseOpenedBlock(opened)) {
            m_b = m_c;
            out = m_Buf[--m_b];
            return true;
        }
        ReloadHeader();
        m_First = m_b = m_c = 0;
        if (m_Count == 0) return false;
        const uint32_t from = m_Count > kBlock ? m_Count - kBlock : 0;
        LoadBlock(from, m_Count - from);
        m_b = m_c;
        out = m_Buf[--m_b];
        return true;
    }
    bool Step(int direction, Rec& out) { return direction == 0 ? next(out) : prev(out); }
    // The step for a record already in the buffer, as Step hands it out;
    // false (nothing changed) when Step would have to load or re-read.
    bool StepInBlock(int direction, Rec& out) {
        if (m_Opened != 0 || !Ready()) return false;
        if (direction == 0) {
            if (m_b >= m_c) return false;
            out = m_Buf[m_b++];
        } else {
            if (m_b == 0) return false;
            out = m_Buf[--m_b];
        }
        return true;
    }
    // The records forward steps would hand out from the buffer without a
    // load, in order, left in place (as StepInBlock hands them out: none
    // right after an open); TakeAhead(n) then takes the first n of them.
    uint32_t AheadInBlock(const Rec** first) const {
        if (m_Opened != 0 || !Ready() || m_b >= m_c) return 0;
        *first = m_Buf.get() + m_b;
        return m_c - m_b;
    }
    void TakeAhead(uint32_t n) { m_b += n; }
    bool FirstOrLast(int direction, Rec& out) { return direction == 0 ? first(out) : last(out); }

    // Valid records: the header's count, bounded by what the file holds.
    uint32_t RecordCount() const { return m_Count; }

protected:
    // Re-reads the header and sets m_Count.
    virtual void ReloadHeader() = 0;
    // Whether a re-read header can raise m_Count (a file still being written).
    virtual bool ReloadMayAddRecords() const { return true; }
    // Re-reads the header before a forward load from record `from`.
    virtual void ReloadHeaderBefore(uint32_t /*from*/) { ReloadHeader(); }
    // Reads n records from record first into out (cleared first); returns records read.
    virtual uint32_t ReadBlock(Rec* out, uint32_t first, uint32_t n) = 0;

    void ResetCursor() { m_Count = m_First = m_b = m_c = m_Opened = 0; }
    // Every load clears the buffer before it reads, so a new one is not cleared here.
    void EnsureBuffer() {
        if (!m_Buf) m_Buf = std::make_unique_for_overwrite<Rec[]>(kBlock);
    }
    void ReleaseBuffer() { m_Buf.reset(); }
    bool Ready() const { return IsOpen() && m_Buf; }

    // Forward: the first record whose seconds are not earlier than the key;
    // backward: the last whose seconds are not later. Within lo..hi.
    uint32_t SearchSeconds(const DBInfo& info, uint64_t hdrSize, uint64_t recSize, const char* operation, uint32_t sec,
                           uint32_t lo, uint32_t hi, int direction) {
        const CDBByteOrder order(info);
        uint64_t l = lo, h = uint64_t(hi) + 1;
        while (l < h) {
            const uint64_t mid = (l + h) / 2;
            Rec r;
            r.Clear();
            if (!ReadAt(hdrSize + mid * recSize, r.raw, 8)) DB_THROW(operation, Path());
            order.ConvertTime(r);
            if (direction == 0 ? r.Sec() < sec : r.Sec() <= sec) l = mid + 1;
            else h = mid;
        }
        if (direction != 0) return l > lo ? static_cast<uint32_t>(l - 1) : lo;
        return static_cast<uint32_t>(std::min<uint64_t>(l, hi));
    }
    virtual uint32_t Search(uint32_t sec, uint32_t lo, uint32_t hi, int direction) = 0;

    // Valid records of a file whose header counts count: bounded by the file's size.
    uint32_t Held(uint32_t count, uint64_t hdrSize, uint64_t recSize) const {
        return RecordsHeld(Size(), count, hdrSize, recSize);
    }

    // The records [0, n) stand in the buffer, read in one go with the header
    // by an open that nothing has followed yet: the first load after it
    // takes them instead of reading the header and the block again.
    void SetOpenedBlock(uint32_t n) { m_Opened = n; }
    uint32_t TakeOpenedBlock() { return std::exchange(m_Opened, 0); }
    // Makes the opened records the first block when they cover it.
    bool UseOpenedBlock(uint32_t opened) {
        const uint32_t n = std::min(kBlock, m_Count);
        if (n == 0 || opened < n) return false;
        m_First = m_b = 0;
        m_c = n;
        return true;
    }

    uint32_t m_Count = 0;  // T

    uint32_t LoadBlock(uint32_t from, uint32_t n) {
        for (uint32_t i = 0; i < kBlock; ++i) m_Buf[i].Clear();
        m_First = from;
        m_b = 0;
        m_c = n ? ReadBlock(m_Buf.get(), from, n) : 0;
        return m_c;
    }
    void EmptyCursor() { m_First = m_b = m_c = 0; }
    uint32_t m_Opened = 0;

    std::unique_ptr<Rec[]> m_Buf;
    uint32_t m_First = 0;  // record index of buffer[0]
    uint32_t m_b = 0;      // between records: next forward is buffer[b], backward buffer[b-1]
    uint32_t m_c = 0;      // records in the buffer
};

}  // namespace dornik
