#pragma once
// ptz.protocol: the PTZ protocols a recorder speaks, as it sends them with
// its setup files (2,404 bytes: a count in the recorder's byte order, then
// 100 names of 24 bytes), and the protocol lists the pages make of it. The
// pages store, per camera, the record number of the chosen name.
#include "platform/win/zr_export.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace setup_pages {

constexpr size_t kPtzProtocolFileSize = 2404;
constexpr size_t kPtzProtocolMaxRecords = 100;
constexpr size_t kPtzProtocolNameSize = 24;
static_assert(4 + kPtzProtocolMaxRecords * kPtzProtocolNameSize == kPtzProtocolFileSize);

// The protocol a model-type-6 recorder drives on its coaxial port only.
constexpr std::string_view kCoaxialProtocolName = "PELCO_C";
// What a list without a selection stores.
constexpr uint32_t kNoProtocol = 0xFFFFFFFF;

class ZR_EXPORT CPtzProtocolFile {
public:
    CPtzProtocolFile() { m_image.fill(0); }

    // Takes the file's bytes; false, with the image left as it was, for any
    // size but 2,404.
    bool SetImage(const void* bytes, size_t size);
    const std::array<uint8_t, kPtzProtocolFileSize>& Image() const { return m_image; }

    // The stored count: big-endian, or in the PC's order when `hostOrder`.
    uint32_t Count(bool hostOrder) const;
    // The records in use: the count, at most 100.
    size_t RecordCount(bool hostOrder) const;
    // Record i's name up to its NUL, at most its 24 bytes (ANSI); empty past 99.
    std::string_view Name(size_t record) const;
    // The name in UTF-16 through the ANSI code page.
    std::u16string WideName(size_t record) const;

private:
    std::array<uint8_t, kPtzProtocolFileSize> m_image;
};

// The protocol list of an Ex2555 page. On model type 6 the coaxial protocol
// "PELCO_C" is left out of it (the page offers it in a list of its own), so
// list indexes after it are one below their record numbers.
struct ZR_EXPORT CProtocolList {
    std::vector<std::u16string> names;
    int leftOut = -1;  // record number of the left-out name, -1 for none

    // The list index that shows a stored record number; -1 (no selection)
    // when none does.
    int ListIndexOfRecord(uint32_t record) const;
    // The record number a list index stores; kNoProtocol for no selection.
    uint32_t RecordOfListIndex(int index) const;
};

// The Ex2555 pages' list (their FillProtocolList).
ZR_EXPORT CProtocolList FillProtocolList(const CPtzProtocolFile& file, bool hostOrder, uint32_t modelType);
// The first design's list: every record in file order, index = record number.
ZR_EXPORT std::vector<std::u16string> FillQuorraProtocolList(const CPtzProtocolFile& file, bool hostOrder);

}  // namespace setup_pages
