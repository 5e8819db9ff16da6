#pragma once
// The fixed tables of the QD parsers: PTZ protocols, time zones of the two
// kinds, recorder menu languages.
#include <cstddef>
#include <cstdint>

namespace pallant {

struct PtzProtocolRow {
    int32_t code;      // -1 (row 0, none) or 0..14
    int32_t repeatMs;  // -1 for row 0, else 500
    const char16_t* name;
};

constexpr size_t kPtzProtocolRows = 16;
// The table the conversions use, and the variant whose code 10 is named
// "SCC-641" (the list the Display page offers for model code 11).
extern const PtzProtocolRow kPtzProtocols[kPtzProtocolRows];
extern const PtzProtocolRow kPtzProtocolsScc[kPtzProtocolRows];
// The first row whose code equals `code`, or -1 when none does.
int PtzProtocolRowOf(int32_t code);

// Minutes from GMT by time-zone index.
constexpr size_t kTimeZones11 = 78;
constexpr size_t kTimeZones12 = 65;
extern const int16_t kTimeZoneMinutes11[kTimeZones11];
extern const int16_t kTimeZoneMinutes12[kTimeZones12];
// The entry at index, 0 when the index is outside the table.
int32_t GmtOffsetIn(const int16_t* table, size_t size, int32_t index);

// Block language index 0..13 -> the recorder's language code.
constexpr size_t kLanguages = 14;
extern const int32_t kLanguageCodes[kLanguages];
// The first index holding the code, -1 when none does.
int32_t LanguageIndexOfCode(int32_t code);
// The code at the index, -1 when the index is outside the table.
int32_t LanguageCodeAt(int32_t index);

}  // namespace pallant
