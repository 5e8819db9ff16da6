#pragma once
// The QD recorder's event log as the worker reads it: the day list that
// answers a day-list request ("year.month.day" lines) and the log file of
// one day ("hour:minute:second type text" lines), turned into the 1044-byte
// records the search panel shows. Both come from the recorder: any text is
// taken, a line that does not read is skipped.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/win/win_types.h"

namespace orvik {

// One entry of the event log.
struct QD_LOG_RECORD {
    uint32_t dwType;
    win::SYSTEMTIME time;  // the queried date with the line's hour, minute and second
    char16_t szText[256];
    char16_t szName[256];  // the event name of the type; empty when it has none
};
static_assert(sizeof(QD_LOG_RECORD) == 1044);

// The event name of a log type code for a recorder of that model index;
// null when the code has none.
const char16_t* QdLogEventName(uint32_t type, int modelIndex);

// Bit d set for each line "year.month.day" of the list whose year and month
// are those asked for (days 0..31).
uint32_t ParseLogDayFlags(std::string_view text, int year, int month);

// The records of a log file's lines, in file order.
std::vector<QD_LOG_RECORD> ParseLogLines(std::string_view file, const win::SYSTEMTIME& date, int modelIndex);

}  // namespace orvik
