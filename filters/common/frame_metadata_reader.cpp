#include "filters/common/frame_metadata_reader.h"

#include <cstdio>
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

struct RecordRule {
    uint16_t type;
    uint16_t length;     // the length field
    uint8_t jpegByte5;   // the comment segment's length byte
    uint8_t h264Byte5;   // the message's payload size
    bool fmp4;           // allowed in MPEG-4 user data
    uint16_t decoded;    // bytes of the record (Base64 types) or 0 for raw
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

// The check element an FMP4 record of codec word 4 may have left behind
// the picture: its size and the record's own copy of it; 0 for none.
int32_t TrailingElement(uint16_t type, const uint8_t* record, const uint8_t** copy) {
    switch (type) {
        case kRecordKeyFrameV4: *copy = record + 76; return win::LoadLE16(record + 92) == 4 ? 16 : 0;
        case kRecordKeyFrameOld: *copy = record + 12; return win::LoadLE16(record + 8) == 4 ? 16 : 0;
        case kRecordFrameV4:
            *copy = record + 76;
            return win::LoadLE16(record + 78) == 4 && (record[87] & kFlagCheckWord) ? 2 : 0;
        case kRecordFrameOld:
            *copy = record + 10;
            return win::LoadLE16(record + 8) == 4 && (record[7] & kFlagCheckWord) ? 2 : 0;
        default: return 0;
    }
}

// Bytes to drop at the end of a picture of `length` bytes: the trailing
// element, only when the picture really ends with it. The export library
// moves digests and check words into the record, so its pictures are never
// cut; a file that left the element behind the picture still loses it.
int32_t TrailingBytes(uint16_t type, const uint8_t* record, const uint8_t* picture, int32_t length) {
    const uint8_t* copy = nullptr;
    const int32_t n = TrailingElement(type, record, &copy);
    if (n == 0 || length < n) return 0;
    return std::memcmp(picture + length - n, copy, size_t(n)) == 0 ? n : 0;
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
    const int n = std::snprintf(out, size, "%04u.%02u.%02u %02u:%02u:%02u", unsigned(shown.wYear),
                                unsigned(shown.wMonth), unsigned(shown.wDay), unsigned(shown.wHour),
                                unsigned(shown.wMinute), unsigned(shown.wSecond));
    return n < 0 ? 0 : (size_t(n) < size ? n : int(size - 1));
}

int FormatLocalOsdTime(uint32_t time, char* out, size_t size) {
    tagOsdTextState state;
    state.time = time;
    state.timeKind = kOsdTimeFromUtc;
    return FormatOsdTime(state, out, size);
}

}  // namespace zr_filters
