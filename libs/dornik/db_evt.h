#pragma once
// Reader of a box's event file: a header and 16-byte event records in
// recording order, read 100 at a time and walked both ways.
#include "libs/dornik/db_block_cursor.h"
#include "libs/dornik/db_records.h"

#include <string>

namespace dornik {

class CDBEvt : public CBlockCursor<EvtInfo, 100> {
public:
    CDBEvt();
    ~CDBEvt() override;

    // True when the file opened and its header names an event file. With
    // readFirstBlock the first block comes in the same read, for a walk that
    // goes on from the file's first or last record at once.
    bool Open(const std::string& path, int mode, const DBInfo& info, bool readFirstBlock = false);
    void CloseEvt();

    // Index of the first record on the local calendar day of sec, or -1.
    int64_t find_EvtInfo(uint32_t sec);
    // Forward: the day's first record, the walk going on after it. Backward:
    // the last of the block of records that starts with the day's first.
    bool find(uint32_t sec, int direction, EvtInfo& out);
    // The cursor lies between records, so a change of direction needs no realignment.
    void turn(int /*direction*/) {}

protected:
    void ReloadHeader() override;
    // A changed header ends the file's records; it never adds any.
    bool ReloadMayAddRecords() const override { return false; }
    // A block that ends within the file's first page comes in the header's read.
    void ReloadHeaderBefore(uint32_t from) override;
    uint32_t ReadBlock(EvtInfo* out, uint32_t first, uint32_t n) override;
    uint32_t Search(uint32_t sec, uint32_t lo, uint32_t hi, int direction) override;

private:
    int64_t DayStart(uint32_t sec, uint32_t held, const EvtInfo* records, bool readRest);
    // Takes the re-read header's bytes; false when they do not name the count of the open.
    bool HeaderUnchanged(const uint8_t* bytes, uint32_t got) const;

    // The first page as the last header re-read found it, holding the block
    // from record m_PageFrom for the load that follows (m_PageRecords records).
    uint8_t m_Page[4096] = {};
    uint32_t m_PageFrom = 0;
    uint32_t m_PageRecords = 0;

    EvtHdr m_Hdr{};
    DBInfo m_Info{};
    uint32_t m_OpenCount = 0;  // the header's count when the file was opened
};

// Reader of a box's ATM/POS text file: a header and 144-byte text records,
// read one by one.
class CDBPos : public CDBFile {
public:
    bool Open(const std::string& path, int mode, const DBInfo& info);
    void ClosePos();

    bool find_day(uint32_t sec);
    bool find(uint32_t sec, int direction, PosInfo& out);
    bool next(PosInfo& out);
    bool prev(PosInfo& out);
    bool first(PosInfo& out);
    bool last(PosInfo& out);
    bool Step(int direction, PosInfo& out) { return direction == 0 ? next(out) : prev(out); }
    bool FirstOrLast(int direction, PosInfo& out) { return direction == 0 ? first(out) : last(out); }
    // Record n as stored.
    bool read(uint32_t n, PosInfo& out);
    uint32_t RecordCount() const { return m_Count; }

private:
    PosHdr m_Hdr{};
    DBInfo m_Info{};
    uint32_t m_Count = 0;
    uint32_t m_Index = 0;  // next forward is this record, backward the one before
};

// "YYYYMMDD" of the local day of sec, as a number.
uint32_t LocalDate(uint32_t sec);

}  // namespace dornik
