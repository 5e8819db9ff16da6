#pragma once
// Reader of a box's index file: a header and time-ordered frame records,
// read in blocks into a fixed buffer and walked as a cursor.
#include "libs/dornik/db_byte_order.h"
#include "libs/dornik/db_file.h"
#include "libs/dornik/db_records.h"

#include <memory>
#include <string>

namespace dornik {

class CMultiPartTable;

class CDBIdx : public CDBFile {
public:
    static constexpr uint32_t kBlock = 320;

    CDBIdx();
    ~CDBIdx() override;

    void SetMultiPartTable(const CMultiPartTable* table) { m_pParts = table; }

    // Opens the index, looking for it on every drive of its backup set.
    // The opened path (possibly on another drive) is Path().
    bool Open(const std::string& path, int mode, const DBInfo& info);
    void CloseIdx();

    void read_IdxHdr(IdxHdr& out);
    // Reads n records from record first into out (widened to 80 bytes); returns records read.
    uint32_t read_IdxInfoBlock(IdxInfo* out, uint32_t first, uint32_t n);
    // Binary search by seconds over records lo..hi (see the definition for which record).
    uint32_t read_IdxInfo(uint32_t sec, uint32_t lo, uint32_t hi, int direction = 0);

    // Cursor operations; each gives true when it handed out a record (unconverted).
    bool find(uint32_t sec, int direction, IdxInfo& out);
    bool next(IdxInfo& out);
    bool prev(IdxInfo& out);
    bool first(IdxInfo& out);
    bool last(IdxInfo& out);
    bool Step(int direction, IdxInfo& out) { return direction == 0 ? next(out) : prev(out); }

    // Valid records: the header's count, bounded by what the file holds.
    uint32_t RecordCount() const { return m_Count; }
    uint32_t RecordSize() const { return m_RecSize; }

private:
    void ReloadHeader();
    uint32_t LoadBlock(uint32_t from, uint32_t n);
    void HandOut(uint32_t i, IdxInfo& out) { out = m_Buf[i]; }

    IdxHdr m_Hdr{};
    DBInfo m_Info{};
    const CMultiPartTable* m_pParts = nullptr;
    std::unique_ptr<IdxInfo[]> m_Buf;
    uint32_t m_RecSize = kIdxInfoSize;
    uint32_t m_Count = 0;  // T
    uint32_t m_First = 0;  // record index of buffer[0]
    uint32_t m_b = 0;      // between records: next forward is buffer[b], backward buffer[b-1]
    uint32_t m_c = 0;      // records in the buffer
};

}  // namespace dornik
