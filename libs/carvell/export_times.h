#pragma once
// The export form's calendar times on the PC's wall clock. A wall-clock time
// of the hour that repeats when daylight time ends is read as its second,
// standard-time occurrence; the form then asks which one the user means.
#include <cstdint>

#include "platform/win/win_types.h"

namespace carvell {

// Seconds since 1970 of a PC wall-clock time (seconds and milliseconds
// taken as they are); -1 for invalid fields.
int64_t FormTimeToSeconds(const win::SYSTEMTIME& local);
// Whether the wall-clock time lies in the hour that repeats when daylight
// time ends.
bool IsRepeatedHour(const win::SYSTEMTIME& local);
// Whether the PC keeps standard time at that moment.
bool IsStandardTimeAt(int64_t seconds);
// The PC's wall-clock time of a moment; false outside the calendar.
bool SecondsToFormTime(int64_t seconds, win::SYSTEMTIME* local);

}  // namespace carvell
