#pragma once
// The system-log entries of the log page and its export: the records as
// the recorders send them, one entry of the listed pages, and the entry's
// shown text and time (the same for the page's rows and the export file).
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <QString>

#include "platform/win/win_types.h"

namespace orvik {

class CLogTextTable;
class CLogTextTableEx;

// Log kinds 0 and 1 (12 bytes): code, local time_t, a word not read.
struct tagLogRecord {
    uint32_t dwCode;
    uint32_t dwTime;
    uint32_t dwReserved;
};
static_assert(sizeof(tagLogRecord) == 12);

// Log kinds 2 and 3 (60 bytes): the same and a NUL-terminated ANSI detail text.
struct tagLogRecordEx {
    uint32_t dwCode;
    uint32_t dwTime;
    uint32_t dwReserved;
    char szDetail[48];
};
static_assert(sizeof(tagLogRecordEx) == 60);

// Log kind 4 (1,044 bytes, QD family): code, the entry's calendar fields,
// the entry text and a second text, UTF-16.
struct tagQDLogRecord {
    uint32_t dwCode;
    win::SYSTEMTIME stTime;
    char16_t szText[256];
    char16_t szText2[256];
};
static_assert(sizeof(tagQDLogRecord) == 1044);

using LogRecord = std::variant<tagLogRecord, tagLogRecordEx, tagQDLogRecord>;

// The record of `kind` in the bytes the reply path keeps (code and time as
// host words); nothing when they are too short.
std::optional<LogRecord> DecodeLogRecord(const std::vector<uint8_t>& bytes, int kind);

// One entry of the listed pages: its number from 0 and the log kind it was
// listed under (4 QD, else TK).
struct LogPageEntry {
    uint32_t index;
    int kind;
    LogRecord record;
};

// The entry's text. TK: the code's text of the kind's table, kinds 2 and 3
// with a non-empty detail text first (cut to 63 characters) and a blank.
// QD: "%s [%s]" of the two texts (each cut to `qdTextLimit` characters, and
// at their 256th character when no NUL comes first) when both are
// non-empty, else "%s[%s]".
QString LogEntryText(const LogPageEntry& entry, const CLogTextTable& table, const CLogTextTableEx& tableEx,
                     int qdTextLimit);
// The entry's time as "YYYY-MM-DD hh:mm:ss" (TK: the record time in local
// calendar fields; QD: the record's fields).
QString LogEntryTime(const LogPageEntry& entry);
// The record's code; the TK record's time (0 for QD).
uint32_t LogEntryCode(const LogPageEntry& entry);
uint32_t LogEntryTkTime(const LogPageEntry& entry);

}  // namespace orvik
