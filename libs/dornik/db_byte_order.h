#pragma once
// Converts the records of a big-endian store in place to the little-endian
// form the accessors read; does nothing for a little-endian store.
#include "libs/dornik/db_records.h"

namespace dornik {

class CDBByteOrder {
public:
    explicit CDBByteOrder(const DBInfo& info) : m_Swap(info.byteOrder != 1) {}
    bool Swaps() const { return m_Swap; }

    void Convert(FSInfoHdr& r) const;
    void Convert(BoxInfo& r) const;
    void Convert(FrameInfo& r) const;
    void Convert(IdxHdr& r) const;
    void Convert(IdxInfo& r) const;
    // Called per record on the walks: a little-endian store returns at once.
    void Convert(TlmMinute& r) const {
        if (m_Swap) SwapMinute(r);
    }
    // The channel mask (first word) of a minute record as stored, in host
    // order: the one field a minute check reads, without copying the record.
    uint32_t MinuteChannels(const uint8_t* stored) const { return win::Load32(stored, m_Swap); }
    void Convert(EvtHdr& r) const;
    void Convert(EvtInfo& r) const {
        if (m_Swap) SwapEvent(r);
    }
    void Convert(PosHdr& r) const;
    void Convert(PosInfo& r) const;
    void Convert(SmtHdr& r) const;
    // The index part of a smart record, as an index record.
    void Convert(SmtInfo& r) const;
    // Only the time pair, as the binary search probes it.
    void ConvertTime(IdxInfo& r) const;
    void ConvertTime(EvtInfo& r) const;
    void ConvertTime(PosInfo& r) const;
    void ConvertTime(SmtInfo& r) const;

private:
    static void SwapMinute(TlmMinute& r);
    static void SwapEvent(EvtInfo& r);
    bool m_Swap;
};

}  // namespace dornik
