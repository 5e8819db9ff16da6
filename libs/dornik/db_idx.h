#pragma once
// Reader of a box's index file: a header and time-ordered frame records,
// read in blocks into a fixed buffer and walked as a cursor.
#include "libs/dornik/db_block_cursor.h"
#include "libs/dornik/db_records.h"

#include <string>

namespace dornik {

class CMultiPartTable;

class CDBIdx : public CBlockCursor<IdxInfo, 320> {
public:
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

    uint32_t RecordSize() const { return m_RecSize; }

protected:
    void ReloadHeader() override;
    uint32_t ReadBlock(IdxInfo* out, uint32_t first, uint32_t n) override { return read_IdxInfoBlock(out, first, n); }
    uint32_t Search(uint32_t sec, uint32_t lo, uint32_t hi, int direction) override {
        return read_IdxInfo(sec, lo, hi, direction);
    }

private:
    IdxHdr m_Hdr{};
    DBInfo m_Info{};
    const CMultiPartTable* m_pParts = nullptr;
    uint32_t m_RecSize = kIdxInfoSize;
};

}  // namespace dornik
