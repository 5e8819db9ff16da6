/*
 * Holds the constant tables that turn recorder codes and indexes into PTZ protocol rows, GMT
 * offsets and language codes, with small linear or bounds-checked lookups over them. Input that is
 * not found or is out of range gives a fixed answer instead of an access outside the table: -1 for
 * rows and languages, 0 for offsets. Position carries meaning in these tables, so inserting or
 * reordering entries changes what a stored index means.
 */
#include "libs/pallant/kind_tables.h"

namespace pallant {

// Both PTZ tables expand from this one list and differ only in the name of code 10. The "none" row
// comes first, so a code sits one row further down than its value: code 10 is in row 11.
#define PALLANT_PTZ_ROWS(code10)                                                                                      \
    {-1, -1, u"NONE"}, {0, 500, u"HSDN251"}, {1, 500, u"TQR-A855L"}, {2, 500, u"TVW-C855"}, {3, 500, u"MD200"},       \
        {4, 500, u"ZR-TesseX"}, {5, 500, u"ZR-Tessex_E"}, {6, 500, u"New_Born"}, {7, 500, u"WVCS850"},                \
        {8, 500, u"PELCO-D"}, {9, 500, u"PELCO-P"}, {10, 500, code10}, {11, 500, u"SPD-2300"}, {12, 500, u"SUNGJIN"}, \
        {13, 500, u"TPD7720"}, {                                                                                      \
        14, 500, u"V1305R-DC"                                                                                         \
    }

const PtzProtocolRow kPtzProtocols[kPtzProtocolRows] = {PALLANT_PTZ_ROWS(u"SAMSUNG_E")};
const PtzProtocolRow kPtzProtocolsScc[kPtzProtocolRows] = {PALLANT_PTZ_ROWS(u"SCC-641")};

#undef PALLANT_PTZ_ROWS

// Returns a row, not a code: code -1 gives row 0, while a result of -1 means there is no such
// code.
int PtzProtocolRowOf(int32_t code) {
    for (size_t r = 0; r < kPtzProtocolRows; ++r)
        if (kPtzProtocols[r].code == code) return static_cast<int>(r);
    return -1;
}

// Several zones share an offset (indexes 4 and 5 are both -480), so an index cannot be recovered
// from its minutes.
const int16_t kTimeZoneMinutes11[kTimeZones11] = {
    -720, -660, -600, -540, -480, -480, -420, -420, -420, -360, -360, -360, -300, -300, -270, -240,
    -240, -240, -240, -210, -180, -180, -180, -180, -180, -120, -60,  -60,  0,    0,    60,   60,
    60,   60,   60,   60,   120,  120,  120,  120,  120,  120,  120,  120,  120,  180,  180,  210,
    240,  240,  240,  240,  270,  300,  300,  330,  345,  360,  360,  390,  420,  420,  480,  480,
    480,  480,  540,  540,  570,  570,  600,  600,  600,  600,  660,  720,  720,  780};

// The same index can mean another offset than in the table above: index 1 is -600 here and -660
// there.
const int16_t kTimeZoneMinutes12[kTimeZones12] = {
    -720, -600, -540, -480, -480, -420, -420, -420, -360, -360, -360, -300, -300, -240, -240, -240, -240,
    -180, -180, -180, -180, -180, -120, -60,  -60,  0,    0,    60,   60,   60,   60,   60,   120,  120,
    120,  120,  120,  120,  120,  120,  180,  180,  240,  240,  240,  240,  300,  300,  360,  360,  420,
    420,  480,  480,  480,  540,  540,  600,  600,  600,  600,  660,  720,  720,  780};

int32_t GmtOffsetIn(const int16_t* table, size_t size, int32_t index) {
    // The sign is tested before the cast, since a negative index would turn into a huge size_t. A
    // result of 0 is also a real entry, so callers cannot tell a bad index by it.
    if (index < 0 || static_cast<size_t>(index) >= size) return 0;
    return table[index];
}

// The codes are distinct, so the two lookups below undo each other: index 5 gives code 26, and
// code 26 gives index 5.
const int32_t kLanguageCodes[kLanguages] = {0, 4, 1, 7, 9, 26, 6, 13, 17, 8, 33, 23, 31, 21};

int32_t LanguageIndexOfCode(int32_t code) {
    for (size_t i = 0; i < kLanguages; ++i)
        if (kLanguageCodes[i] == code) return static_cast<int32_t>(i);
    return -1;
}

int32_t LanguageCodeAt(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= kLanguages) return -1;
    return kLanguageCodes[index];
}

}  // namespace pallant
