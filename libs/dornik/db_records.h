#pragma once
// Records of the ZRXDB store files as they lie in memory after loading.
// Each record keeps its stored bytes; after byte-order conversion every
// multi-byte field is little-endian and is read through the accessors.
#include "platform/win/byte_order.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace dornik {

// Common base: a fixed block of bytes with little-endian field access.
template <size_t N>
struct RawRecord {
    uint8_t raw[N];

    void Clear() { std::memset(raw, 0, N); }
    uint32_t U32(size_t off) const { return win::LoadLE32(raw + off); }
    uint16_t U16(size_t off) const { return win::LoadLE16(raw + off); }
    void SetU32(size_t off, uint32_t v) { win::StoreLE32(raw + off, v); }
    void SetU16(size_t off, uint16_t v) { win::StoreLE16(raw + off, v); }
    // A NUL-padded text field of at most len bytes.
    std::string Text(size_t off, size_t len) const {
        const char* p = reinterpret_cast<const char*>(raw + off);
        return std::string(p, strnlen(p, len));
    }
};

// Header of R/K.fix, 64 bytes.
struct FSInfoHdr : RawRecord<64> {
    bool MagicOk() const { return std::memcmp(raw, "ZRXDB.", 6) == 0; }
    uint16_t Version() const { return U16(6); }
    uint32_t BoxCount() const { return U32(8); }
    uint32_t NewestBox() const { return U32(12); }
    uint32_t OldestBox() const { return U32(16); }
    uint8_t DataFlag() const { return raw[20]; }
    bool LitTag() const { return std::memcmp(raw + 21, "LIT", 3) == 0; }
    std::string ModelName() const { return Text(32, 8); }
};
static_assert(sizeof(FSInfoHdr) == 64);

// One record of the box ring, 96 bytes at 64 + 96 n of R/K.fix.
struct BoxInfo : RawRecord<96> {
    uint32_t ChannelMask() const { return U32(0); }
    uint32_t StartSec() const { return U32(12); }
    uint32_t StartUsec() const { return U32(16); }
    uint32_t EndSec() const { return U32(20); }
    uint32_t EndUsec() const { return U32(24); }
    // 16-bit fields in 4-byte slots.
    uint32_t DiskNumber() const { return U16(36); }
    uint32_t StoreKind() const { return U16(40); }
    uint32_t FileNumber() const { return U32(44); }
};
static_assert(sizeof(BoxInfo) == 96);

// Header of a box's index file, 64 bytes.
struct IdxHdr : RawRecord<64> {
    uint16_t Version() const { return U16(0); }
    bool MagicOk() const { return std::memcmp(raw + 2, "ZRXIDX", 6) == 0; }
    uint32_t RecordCount() const { return U32(12); }
};
static_assert(sizeof(IdxHdr) == 64);

// One index record, 80 bytes.
struct IdxInfo : RawRecord<80> {
    uint32_t Sec() const { return U32(0); }
    uint32_t Usec() const { return U32(4); }
    int16_t Channel() const { return static_cast<int16_t>(U16(32)); }
    uint8_t FrameKind() const { return raw[34]; }
    uint16_t FrameType() const { return U16(40); }
    uint16_t RecordKind() const { return U16(42); }
    uint32_t Offset() const { return U32(44); }
};
static_assert(sizeof(IdxInfo) == 80);

// The location of one frame: the box that holds it and its index record.
struct DBKey : RawRecord<104> {
    static constexpr size_t kRecord = 24;
    static constexpr uint16_t kAnyChannel = 0xFFFF;

    uint32_t DiskNumber() const { return U32(0); }
    uint32_t StoreKind() const { return U32(4); }
    uint32_t FileNumber() const { return U32(8); }
    void SetBox(uint32_t disk, uint32_t kind, uint32_t file) {
        SetU32(0, disk);
        SetU32(4, kind);
        SetU32(8, file);
    }
    uint32_t Sec() const { return U32(24); }
    uint32_t Usec() const { return U32(28); }
    void SetTime(uint32_t sec, uint32_t usec) {
        SetU32(24, sec);
        SetU32(28, usec);
    }
    uint16_t Channel() const { return U16(56); }
    void SetChannel(uint16_t c) { SetU16(56, c); }
    uint8_t FrameKind() const { return raw[58]; }
    uint16_t FrameType() const { return U16(64); }
    uint16_t RecordKind() const { return U16(66); }
    uint32_t Offset() const { return U32(68); }

    uint8_t* Record() { return raw + kRecord; }
    const uint8_t* Record() const { return raw + kRecord; }
    void SetRecord(const IdxInfo& r) { std::memcpy(raw + kRecord, r.raw, sizeof r.raw); }
};
static_assert(sizeof(DBKey) == 104);

// The frame description that follows the 16-byte marker of a frame header.
struct FrameInfo : RawRecord<64> {
    uint32_t Sec() const { return U32(0); }
    uint32_t Usec() const { return U32(4); }
    uint8_t Media() const { return raw[8]; }
    uint8_t GroupFlag() const { return raw[9]; }
    uint8_t LinkedAudio() const { return raw[11]; }
    int32_t Channel() const { return static_cast<int32_t>(U32(12)); }
    uint32_t FrameType() const { return U32(16); }
    uint32_t Sequence1() const { return U32(20); }
    uint32_t Sequence2() const { return U32(24); }
    uint32_t PayloadLength() const { return U32(28); }
    uint32_t StoredSize() const { return U32(32); }
    uint32_t Width() const { return U32(36); }
    uint32_t Height() const { return U32(40); }
    std::string Codec() const { return Text(48, 8); }
};
static_assert(sizeof(FrameInfo) == 64);

// One minute of a time-table file, 28 bytes: the channels that recorded and
// one recording byte per channel.
struct TlmMinute : RawRecord<28> {
    uint32_t ChannelMask() const { return U32(0); }
    uint8_t Recording(int channel) const { return raw[4 + channel]; }
};
static_assert(sizeof(TlmMinute) == 28);

// The store description (7 words); 1 in byteOrder means little-endian.
struct DBInfo {
    uint32_t version = 0;
    uint32_t byteOrder = 0;
    uint32_t loaded = 0;
    uint32_t family = 0;
    char modelName[8] = {};
    uint32_t spare = 0;
};
static_assert(sizeof(DBInfo) == 28);

enum ModelFamily : uint32_t {
    FAMILY_UNKNOWN = 0,
    FAMILY_TK = 2,
    FAMILY_TPS = 3,
    FAMILY_TPM = 4,
    FAMILY_TPW3 = 5,
    FAMILY_TPW = 6,
};

// Layout constants of the store files.
constexpr uint32_t kFsHdrSize = 64;
constexpr uint32_t kBoxInfoSize = 96;
constexpr uint32_t kIdxHdrSize = 64;
constexpr uint32_t kIdxInfoSize = 80;
constexpr uint32_t kIdxInfoSizeOld = 48;  // index versions 1 and 2 of little-endian stores
constexpr uint32_t kFrameHdrSize = 80;
constexpr uint32_t kBoxLimit = 134217728;  // no frame ends beyond 128 MiB
constexpr int32_t kMaxChannel = 24;
constexpr uint32_t kTlmMinutes = 1440;                       // records of a time-table file (one UTC day)
constexpr uint32_t kTlmFileSize = kTlmMinutes * 28;          // 40,320 bytes
constexpr uint32_t kDayMinutes = 1500;                       // a local day of up to 25 hours
constexpr uint32_t kDayChannels = 24;
constexpr uint32_t kDayTableSize = kDayChannels * kDayMinutes;  // 36,000 bytes
constexpr uint32_t kMonthFlags = 31;

}  // namespace dornik
