#include "filters/common/frame_metadata_reader.h"

#include <algorithm>
#include <cstring>

#include "common/frame_metadata/frame_metadata.h"
#include "common/time_zone/time_zone_words.h"
#include "platform/win/byte_order.h"
#include "platform/win/win_time.h"

namespace zr_filters {
namespace {

using namespace frame_metadata;

constexpr uint8_t kFlagOsd = 0x04;
constexpr uint8_t kFlagCheckWord = 0x08;
constexpr uint8_t kFlagZone = 0x10;

// `value` in decimal, with leading zeros up to `width` digits; returns the
// end of what was written.
char* AppendDecimal(char* at, unsigned value, int width) {
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    for (int i = n; i < width; ++i) *at++ = '0';
    while (n > 0) *at++ = digits[--n];
    return at;
}

struct RecordRule {
    uint16_t type;
    uint16_t length;    // the length field
    uint8_t jpegByte5;  // the comment segment's length byte
    uint8_t h264Byte5;  // the message's payload size
    bool fmp4;          // allowed in MPEG-4 user data
    uint16_t decoded;   // bytes of the record (Base64 types) or 0 for raw
};

constexpr RecordRule kRules[] = {
    {kRecordTime, 4, 22, 20, true, 0},
    {kRecordTimeAlt, 4, 22, 20, false, 0},
    {kRecordTimeTitle, 72, 90, 88, false, 0},
    {kRecordFrameV4, 120, 138, 136, true, 88},
    {kRecordKeyFrameV4, 220, 238, 236, true, 164},
    {kRecordFrameOld, 24, 42, 40, true, 16},
    {kRecordKeyFrameOld, 140, 158, 156, true, 104},
};

const RecordRule* RuleOf(uint16_t type) {
    for (const RecordRule& r : kRules)
        if (r.type == type) return &r;
    return nullptr;
}

void TakeUtf8Title(tagOsdTextState* state, const uint8_t* title) {
    std::memcpy(state->titleUtf8, title, 32);
    state->titleUtf8[32] = '\0';
}

void TakeUtf16Title(tagOsdTextState* state, const uint8_t* title) {
    for (int i = 0; i < 16; ++i) state->titleUtf16[i] = char16_t(win::LoadLE16(title + 2 * i));
    state->titleUtf16[16] = u'\0';
}

// The text-on records of the key-frame types: time, zone and title.
void ApplyKeyRecord(tagOsdTextState* state, const uint8_t* record, int timeAt, int flagsAt, int titleAt, int zoneAt) {
    const uint8_t flags = record[flagsAt];
    if (!(flags & kFlagOsd)) return;
    state->time = win::LoadLE32(record + timeAt);
    state->osdOn = true;
    state->timeKind = kOsdTimeFromUtc;
    state->zonePresent = (flags & kFlagZone) != 0;
    if (state->zonePresent) TimeZoneFromRecord(&state->zone, record + zoneAt);
    TakeUtf8Title(state, record + titleAt);
}

// The check element an FMP4 record of codec word 4 carries a copy of: the
// key frames' 16-byte digest, the other frames' 2-byte check word (when
// flag 0x08 says there is one). Offsets are in the decoded record.
struct CheckElement {
    int32_t size = 0;
    int copyAt = 0;
};

CheckElement CheckElementOf(uint16_t type, const uint8_t* record) {
    switch (type) {
    case kRecordKeyFrameV4: return win::LoadLE16(record + 92) == 4 ? CheckElement{16, 76} : CheckElement{};
    case kRecordKeyFrameOld: return win::LoadLE16(record + 8) == 4 ? CheckElement{16, 12} : CheckElement{};
    case kRecordFrameV4:
        return win::LoadLE16(record + 78) == 4 && (record[87] & kFlagCheckWord) ? CheckElement{2, 76} : CheckElement{};
    case kRecordFrameOld:
        return win::LoadLE16(record + 8) == 4 && (record[7] & kFlagCheckWord) ? CheckElement{2, 10} : CheckElement{};
    default: return {};
    }
}

// Bytes at the end of the picture that are the record's check element left
// behind by the writer. Exports that keep the picture exact (the element
// lives in the record only) lose nothing: their last bytes are picture.
int32_t TrailingBytes(uint16_t type, const uint8_t* record, const uint8_t* picture, int32_t length) {
    const CheckElement element = CheckElementOf(type, record);
    if (element.size == 0 || element.size > length) return 0;
    return std::memcmp(picture + length - element.size, record + element.copyAt, size_t(element.size)) == 0
               ? element.size
               : 0;
}

void ApplyRecord(tagOsdTextState* state, uint16_t type, const uint8_t* record) {
    switch (type) {
    case kRecordTime:
        state->osdOn = true;
        state->time = win::LoadLE32(record);
        state->timeKind = kOsdTimeAsStored;
        break;
    case kRecordTimeAlt:
        if (state->osdOn) state->time = win::LoadLE32(record);
        break;
    case kRecordTimeTitle:
        if (win::LoadLE16(record + 68) & 1) break;
        state->time = win::LoadLE32(record);
        state->osdOn = true;
        state->timeKind = kOsdTimeFromUtcUtf16Title;
        TakeUtf16Title(state, record + 4);
        break;
    case kRecordFrameV4:
        if (state->osdOn) state->time = win::LoadLE32(record + 80);
        break;
    case kRecordFrameOld:
        if (state->osdOn) state->time = win::LoadLE32(record);
        break;
    case kRecordKeyFrameV4: ApplyKeyRecord(state, record, 96, 103, 104, 136); break;
    case kRecordKeyFrameOld: ApplyKeyRecord(state, record, 0, 7, 40, 76); break;
    default: break;
    }
}

}  // namespace

bool ParseFrameMetadata(const uint8_t** data, int32_t* length, uint32_t code, tagOsdTextState* state) {
    if (!data || !*data || !length || *length <= 0 || !state) return false;
    uint8_t head[kMetadataScanBytes] = {};
    std::memcpy(head, *data, size_t(*length < kMetadataScanBytes ? *length : kMetadataScanBytes));
    int tagAt = 0;
    int32_t block = 0;
    if (code == kCodeFmp4) {
        if (head[0] != 0 || head[1] != 0 || head[2] != 1 || head[3] != 0xB2) return false;
        tagAt = 4;
        block = 20 + win::LoadLE16(head + 18);
    } else if (code == kCodeMjpg) {
        if (head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF || head[3] != 0xFE || head[4] != 0) return false;
        tagAt = 6;
        block = head[5] + 4;
    } else if (code == kCodeH264) {
        if (head[4] != 5) return false;
        tagAt = 6;
        block = head[5] + 6;
    } else {
        return false;
    }
    if (std::memcmp(head + tagAt, kFrameMetadataOriginTag, kOriginTagSize) != 0) return false;
    const uint16_t type = win::LoadLE16(head + tagAt + 12);
    const uint16_t fieldLength = win::LoadLE16(head + tagAt + 14);
    const RecordRule* rule = RuleOf(type);
    if (!rule || rule->length != fieldLength) return false;
    if (code == kCodeFmp4 && !rule->fmp4) return false;
    if (code == kCodeMjpg && head[5] != rule->jpegByte5) return false;
    if (code == kCodeH264 && head[5] != rule->h264Byte5) return false;
    if (*length <= block) return false;

    const uint8_t* payload = head + tagAt + 16;
    uint8_t record[164] = {};
    if (rule->decoded) {
        // Only the payload's own characters are read, and no more bytes
        // written than the record holds.
        char text[221] = {};
        std::memcpy(text, payload, fieldLength);
        Base64Decode(record, text, rule->decoded);
    } else {
        std::memcpy(record, payload, fieldLength);
    }
    ApplyRecord(state, type, record);
    *data += block;
    *length -= block;
    if (code == kCodeFmp4) *length -= TrailingBytes(type, record, *data, *length);
    return true;
}

void TimeZoneFromRecord(win::TIME_ZONE_INFORMATION* out, const uint8_t record[28]) {
    *out = TimeZoneWordsToInformation(LoadTimeZoneWords(record));
}

int FormatOsdTime(const tagOsdTextState& state, char* out, size_t size) {
    if (!out || size == 0) return 0;
    win::SYSTEMTIME shown{};
    win::UnixSecondsToSystemTime(int64_t(state.time), &shown);
    if (state.timeKind != kOsdTimeAsStored) {
        win::SYSTEMTIME local{};
        if (win::SystemTimeToTzSpecificLocalTime(state.zonePresent ? &state.zone : nullptr, &shown, &local))
            shown = local;
    }
    // "%04u.%02u.%02u %02u:%02u:%02u", written directly: this runs for every
    // picture with text on.
    char text[40];
    char* at = AppendDecimal(text, shown.wYear, 4);
    *at++ = '.';
    at = AppendDecimal(at, shown.wMonth, 2);
    *at++ = '.';
    at = AppendDecimal(at, shown.wDay, 2);
    *at++ = ' ';
    at = AppendDecimal(at, shown.wHour, 2);
    *at++ = ':';
    at = AppendDecimal(at, shown.wMinute, 2);
    *at++ = ':';
    at = AppendDecimal(at, shown.wSecond, 2);
    const size_t n = std::min(size_t(at - text), size - 1);
    std::memcpy(out, text, n);
    out[n] = 0;
    return int(n);
}

int FormatLocalOsdTime(uint32_t time, char* out, size_t size) {
    tagOsdTextState state;
    state.time = time;
    state.timeKind = kOsdTimeFromUtc;
    return FormatOsdTime(state, out, size);
}

}  // namespace zr_filters
