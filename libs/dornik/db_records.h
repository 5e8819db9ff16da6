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

// The location of a record: the box that holds it and, from offset 24, the
// record itself. N is 104 for frame records and 302 for smart records.
template <size_t N>
struct DBKeyBase : RawRecord<N> {
    static constexpr size_t kRecord = 24;
    static constexpr uint16_t kAnyChannel = 0xFFFF;

    uint32_t DiskNumber() const { return this->U32(0); }
    uint32_t StoreKind() const { return this->U32(4); }
    uint32_t FileNumber() const { return this->U32(8); }
    void SetBox(uint32_t disk, uint32_t kind, uint32_t file) {
        this->SetU32(0, disk);
        this->SetU32(4, kind);
        this->SetU32(8, file);
    }
    uint32_t Sec() const { return this->U32(24); }
    uint32_t Usec() const { return this->U32(28); }
    void SetTime(uint32_t sec, uint32_t usec) {
        this->SetU32(24, sec);
        this->SetU32(28, usec);
    }
    uint16_t Channel() const { return this->U16(56); }
    void SetChannel(uint16_t c) { this->SetU16(56, c); }
    uint8_t FrameKind() const { return this->raw[58]; }
    uint16_t FrameType() const { return this->U16(64); }
    uint16_t RecordKind() const { return this->U16(66); }
    uint32_t Offset() const { return this->U32(68); }

    uint8_t* Record() { return this->raw + kRecord; }
    const uint8_t* Record() const { return this->raw + kRecord; }
};

struct DBKey : DBKeyBase<104> {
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

// Header of a box's event file, 64 bytes.
struct EvtHdr : RawRecord<64> {
    uint16_t Version() const { return U16(0); }
    bool MagicOk() const { return std::memcmp(raw + 2, "ZRXEVT", 6) == 0; }
    uint32_t RecordCount() const { return U32(8); }
};
static_assert(sizeof(EvtHdr) == 64);

// One event record, 16 bytes; also the request record of an event search.
struct EvtInfo : RawRecord<16> {
    uint32_t Sec() const { return U32(0); }
    uint32_t Usec() const { return U32(4); }
    uint32_t Channel() const { return U32(8); }
    uint32_t KindBits() const { return U32(12); }
    void Set(uint32_t sec, uint32_t usec, uint32_t channel, uint32_t kinds) {
        SetU32(0, sec);
        SetU32(4, usec);
        SetU32(8, channel);
        SetU32(12, kinds);
    }
};
static_assert(sizeof(EvtInfo) == 16);

// Header of a box's ATM/POS text file, 64 bytes.
struct PosHdr : RawRecord<64> {
    uint16_t Version() const { return U16(0); }
    bool MagicOk() const { return std::memcmp(raw + 2, "ZRXPOS", 6) == 0; }
    uint32_t RecordCount() const { return U32(8); }
};
static_assert(sizeof(PosHdr) == 64);

// One text record, 144 bytes: time, channel, a passed-on word and 128 bytes of text.
struct PosInfo : RawRecord<144> {
    static constexpr size_t kText = 16;
    static constexpr size_t kTextSize = 128;
    uint32_t Sec() const { return U32(0); }
    uint32_t Usec() const { return U32(4); }
    uint32_t Channel() const { return U32(8); }
    uint32_t Word12() const { return U32(12); }
    const char* TextField() const { return reinterpret_cast<const char*>(raw + kText); }
    // Bytes of the text before its first NUL, never beyond the field.
    size_t TextLength() const { return strnlen(TextField(), kTextSize); }
};
static_assert(sizeof(PosInfo) == 144);

// Header of a box's smart-search file, 64 bytes.
struct SmtHdr : RawRecord<64> {
    uint16_t Version() const { return U16(0); }
    bool MagicOk() const { return std::memcmp(raw + 2, "ZRXSMT", 6) == 0; }
    uint32_t RecordCount() const { return U32(12); }
};
static_assert(sizeof(SmtHdr) == 64);

// One smart-search record, 278 bytes: an index part laid out as IdxInfo and
// the picture's motion data (level and flags per cell).
struct SmtInfo : RawRecord<278> {
    static constexpr size_t kMotion = 80;
    uint32_t Sec() const { return U32(0); }
    uint32_t Usec() const { return U32(4); }
    int16_t Channel() const { return static_cast<int16_t>(U16(32)); }
};
static_assert(sizeof(SmtInfo) == 278);

// The location of a smart record: box fields, then the whole SmtInfo at 24.
struct SmtKey : DBKeyBase<302> {
    static constexpr size_t kMotion = kRecord + SmtInfo::kMotion;  // 104
    static constexpr uint32_t kCells = 99;
    void SetRecord(const SmtInfo& r) { std::memcpy(raw + kRecord, r.raw, sizeof r.raw); }
    // Set when the picture had motion (the record's byte 64).
    int8_t MotionPresent() const { return static_cast<int8_t>(raw[kRecord + 64]); }
    uint8_t Level(uint32_t cell) const { return raw[kMotion + 2 * cell]; }
    uint8_t Flags(uint32_t cell) const { return raw[kMotion + 2 * cell + 1]; }
};
static_assert(sizeof(SmtKey) == 302);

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
constexpr uint32_t kTlmMinutes = 1440;               // records of a time-table file (one UTC day)
constexpr uint32_t kTlmFileSize = kTlmMinutes * 28;  // 40,320 bytes
constexpr uint32_t kDayMinutes = 1500;               // a local day of up to 25 hours
constexpr uint32_t kDayChannels = 24;
constexpr uint32_t kDayTableSize = kDayChannels * kDayMinutes;  // 36,000 bytes
constexpr uint32_t kMonthFlags = 31;
constexpr uint32_t kEvtHdrSize = 64;
constexpr uint32_t kEvtInfoSize = 16;
constexpr uint32_t kPosHdrSize = 64;
constexpr uint32_t kPosInfoSize = 144;
constexpr uint32_t kSmtHdrSize = 64;
constexpr uint32_t kSmtInfoSize = 278;

}  // namespace dornik
