#pragma once
// Reader of a box's smart-search file: a header and time-ordered records of
// a picture's index part and motion data, walked like the index.
#include "libs/dornik/db_block_cursor.h"
#include "libs/dornik/db_records.h"

#include <string>

namespace dornik {

class CDBSmt : public CBlockCursor<SmtInfo, 320> {
public:
    CDBSmt();
    ~CDBSmt() override;

    void SetMultiPartTable(const CMultiPartTable* table) { m_pParts = table; }

    // Opens the file wherever its backup set holds it; false when it is
    // missing, shorter than a header or of another kind.
    bool Open(const std::string& path, int mode, const DBInfo& info);
    void CloseSmt();

    void read_SmtHdr(SmtHdr& out);
    uint32_t read_SmtInfoBlock(SmtInfo* out, uint32_t first, uint32_t n);
    uint32_t read_SmtInfo(uint32_t sec, uint32_t lo, uint32_t hi, int direction = 0);

protected:
    void ReloadHeader() override;
    uint32_t ReadBlock(SmtInfo* out, uint32_t first, uint32_t n) override { return read_SmtInfoBlock(out, first, n); }
    uint32_t Search(uint32_t sec, uint32_t lo, uint32_t hi, int direction) override {
        return read_SmtInfo(sec, lo, hi, direction);
    }

private:
    SmtHdr m_Hdr{};
    DBInfo m_Info{};
    const CMultiPartTable* m_pParts = nullptr;
};

}  // namespace dornik
