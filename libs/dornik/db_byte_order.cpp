/*
 * Rewrites record fields in place from big-endian to little-endian, by fixed byte offsets into
 * each record's raw bytes. Each Convert and ConvertTime returns at once unless the store's byte
 * order calls for swapping; bytes at unlisted offsets keep their stored order. Nothing marks a
 * record as converted, so a second pass over the same bytes would turn them back.
 */
#include "libs/dornik/db_byte_order.h"

#include <cstring>
#include <initializer_list>

namespace dornik {

namespace {
void Swap32(uint8_t* p, std::initializer_list<size_t> offs) {
    // Stored bytes 00 00 01 02 become 02 01 00 00, which the little-endian accessors read as 258.
    for (size_t o : offs) win::StoreLE32(p + o, win::LoadBE32(p + o));
}
void Swap16(uint8_t* p, std::initializer_list<size_t> offs) {
    for (size_t o : offs) win::StoreLE16(p + o, win::LoadBE16(p + o));
}
// A 16-bit field in a 4-byte slot: the slot's upper bytes become zero.
void Swap16Slot(uint8_t* p, std::initializer_list<size_t> offs) {
    for (size_t o : offs) win::StoreLE32(p + o, win::LoadBE16(p + o));
}
}  // namespace

void CDBByteOrder::Convert(FSInfoHdr& r) const {
    if (!m_Swap) return;
    Swap16(r.raw, {6});
    Swap32(r.raw, {8, 12, 16, 24, 28, 60});
}

void CDBByteOrder::Convert(BoxInfo& r) const {
    if (!m_Swap) return;
    Swap32(r.raw, {0, 8, 12, 16, 20, 24, 28, 32, 44, 92});
    Swap16Slot(r.raw, {36, 40});
}

void CDBByteOrder::Convert(FrameInfo& r) const {
    if (!m_Swap) return;
    Swap32(r.raw, {0, 4, 12, 16, 20, 24, 28, 32, 36, 40, 44});
}

void CDBByteOrder::Convert(IdxHdr& r) const {
    if (!m_Swap) return;
    Swap16(r.raw, {0});
    Swap32(r.raw, {8, 12, 16});
}

void CDBByteOrder::Convert(IdxInfo& r) const {
    if (!m_Swap) return;
    Swap32(r.raw, {0, 4, 36, 44});
    Swap16(r.raw, {32, 40, 42});
    // Must follow the swaps, since U32 reads little-endian. The pair is copied crosswise, word 0
    // to 12 and word 4 to 8, replacing what was stored there.
    r.SetU32(12, r.U32(0));
    r.SetU32(8, r.U32(4));
}

// Swaps unconditionally; the inline Convert tests m_Swap first.
void CDBByteOrder::SwapMinute(TlmMinute& r) { Swap32(r.raw, {0}); }

void CDBByteOrder::Convert(EvtHdr& r) const {
    if (!m_Swap) return;
    Swap16(r.raw, {0});
    Swap32(r.raw, {8});
}

void CDBByteOrder::SwapEvent(EvtInfo& r) { Swap32(r.raw, {0, 4, 8, 12}); }

void CDBByteOrder::Convert(PosHdr& r) const {
    if (!m_Swap) return;
    Swap16(r.raw, {0});
    Swap32(r.raw, {8});
}

void CDBByteOrder::Convert(PosInfo& r) const {
    if (!m_Swap) return;
    Swap32(r.raw, {0, 4, 8, 12});
}

void CDBByteOrder::Convert(SmtHdr& r) const {
    if (!m_Swap) return;
    Swap16(r.raw, {0});
    Swap32(r.raw, {8, 12, 16});
}

void CDBByteOrder::Convert(SmtInfo& r) const {
    if (!m_Swap) return;
    IdxInfo part;
    // The record's leading bytes go through the index conversion, crosswise time copy included;
    // the bytes after them stay as stored.
    std::memcpy(part.raw, r.raw, sizeof part.raw);
    Convert(part);
    std::memcpy(r.raw, part.raw, sizeof part.raw);
}

void CDBByteOrder::ConvertTime(EvtInfo& r) const {
    if (!m_Swap) return;
    Swap32(r.raw, {0, 4});
}

void CDBByteOrder::ConvertTime(PosInfo& r) const {
    if (!m_Swap) return;
    Swap32(r.raw, {0, 4});
}

void CDBByteOrder::ConvertTime(SmtInfo& r) const {
    if (!m_Swap) return;
    Swap32(r.raw, {0, 4});
}

// For search probes, which read just the first 8 bytes.
void CDBByteOrder::ConvertTime(IdxInfo& r) const {
    if (!m_Swap) return;
    Swap32(r.raw, {0, 4});
}

}  // namespace dornik
