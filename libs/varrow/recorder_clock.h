#pragma once
// The recorder clock of the status page: its one-second advance, the zone
// built from a TK-family time record, and the recorder's local time worked
// out from that record.
#include "libs/varrow/varrow.h"
#include "platform/win/win_types.h"

#include <cstdint>

namespace varrow {

// Every field 65535: a clock that is not a valid date.
constexpr win::WORD kInvalidClockField = 65535;
win::SYSTEMTIME InvalidClock();
bool IsValidClock(const win::SYSTEMTIME& clock);

// One second later, with the carries into minute, hour, day, month and year;
// a clock that is not a valid date becomes InvalidClock().
win::SYSTEMTIME AdvanceOneSecond(const win::SYSTEMTIME& clock);

// The recorder's zone from bytes 32-59 of the record: Bias = -offset, the
// rules with week and month 1-based. Start and end in the same month and on
// the same weekday mean no daylight saving: both dates and both biases 0.
win::TIME_ZONE_INFORMATION ZoneOfTimeInfo(const STATUS_TIME_INFO& info);

// Recorder time minus PC time, seconds.
int64_t ClockOffsetOf(const STATUS_TIME_INFO& info);

// The recorder's local time when the PC's clock reads `pcNowUtcSeconds`:
// that moment plus the offset, in the zone. InvalidClock() when it is
// outside the calendar or the zone's rules are not valid ones.
win::SYSTEMTIME RecorderLocalTime(int64_t pcNowUtcSeconds, int64_t clockOffset, const win::TIME_ZONE_INFORMATION& zone);

}  // namespace varrow
