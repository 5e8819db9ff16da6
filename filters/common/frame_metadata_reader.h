#pragma once
// The metadata block at the start of exported H264, FMP4 and MJPG video
// samples as the filters read it: the on-screen text state it updates, the
// block stripped from the data before decoding, and the recorder's time
// zone in Windows form.
#include <cstddef>
#include <cstdint>

#include "platform/win/win_types.h"

namespace zr_filters {

constexpr uint32_t kCodeH264 = 0x34363248;  // "H264"
constexpr uint32_t kCodeFmp4 = 0x34504D46;  // "FMP4"
constexpr uint32_t kCodeMjpg = 0x47504A4D;  // "MJPG"

// How the shown time is taken.
enum OsdTimeKind : int {
    kOsdTimeAsStored = 0,
    kOsdTimeFromUtc = 1,
    kOsdTimeFromUtcUtf16Title = 2,
};

struct tagOsdTextState {
    bool osdOn = false;  // once set, no record clears it
    uint32_t time = 0;   // seconds since 1970 of the last record that had one
    int timeKind = kOsdTimeAsStored;
    bool zonePresent = false;
    win::TIME_ZONE_INFORMATION zone{};
    char titleUtf8[33] = {};       // kinds 0 and 1
    char16_t titleUtf16[17] = {};  // kind 2
};

// Only this many leading bytes of a sample hold a block.
constexpr int32_t kMetadataScanBytes = 242;

// Reads the block at the start of `*data` for the stream `code`. When one is
// found: updates `state`, moves `*data` past the block, shortens `*length`
// by it (and, for FMP4 records of codec word 4, by the digest or check word
// left behind the picture, when its last bytes equal the record's copy) and
// returns true. Otherwise nothing changes.
bool ParseFrameMetadata(const uint8_t** data, int32_t* length, uint32_t code, tagOsdTextState* state);

// The recorder's 28-byte time-zone record in Windows form (weekdays as
// stored).
void TimeZoneFromRecord(win::TIME_ZONE_INFORMATION* out, const uint8_t record[28]);

// The shown time "yyyy.mm.dd hh:mm:ss" of the state: as stored (kind 0) or
// converted from UTC with the record's zone, or the computer's when there
// is none (kinds 1 and 2); a time the zone cannot convert is shown as
// stored. Returns the characters written (at most size - 1).
int FormatOsdTime(const tagOsdTextState& state, char* out, size_t size);
// The same text of `time` in the computer's own zone.
int FormatLocalOsdTime(uint32_t time, char* out, size_t size);

}  // namespace zr_filters
