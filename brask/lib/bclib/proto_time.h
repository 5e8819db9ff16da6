#pragma once
// The protocol's time: milliseconds since 0001-01-01 00:00:00.000 UTC, with a
// leap day in every year divisible by 4 and in no other year. This is not the
// Gregorian count: between 1900-03-01 and 2100-02-28 it runs 15 days ahead of
// it. Peers depend on the count as it stands, so it is kept.
#include "bclib/brask_api.h"
#include "platform/win/win_types.h"

#include <cstdint>

namespace brask {

// Calendar (UTC) to protocol time. Fields are used as given.
BRASK_API uint64_t SystemTimeToMs(const win::SYSTEMTIME& st);

// Protocol time to calendar, with the day of the week (0 = Sunday). False when
// the date lies beyond the year 30827, the last year a SYSTEMTIME can carry.
BRASK_API bool MsToSystemTime(uint64_t ms, win::SYSTEMTIME* st);

// Protocol time of the system clock.
BRASK_API uint64_t CurrentProtocolTime();

// Milliseconds since the machine started (wraps at 32 bits).
BRASK_API uint32_t ServerTickCount();

// The clock the server reads and sets. The library uses the one installed;
// tests install a fake one so that the machine's clock is never touched.
class BRASK_API ClockSetter {
public:
    virtual ~ClockSetter() = default;
    // 0 when the clock was set to the UTC calendar time, -1 when it failed.
    virtual int SetUtc(const win::SYSTEMTIME& st) = 0;
    // Protocol time of the clock; the system clock unless replaced.
    virtual uint64_t NowMs();
    // Milliseconds since the machine started; the system's unless replaced.
    virtual uint32_t TickCount();
};

// Installs a setter (not owned); null restores the system clock setter.
BRASK_API void SetClockSetter(ClockSetter* setter);

// Sets the system clock to a protocol time: 0 set, -1 failed.
BRASK_API int win32_set_system_time(uint64_t ms);

}  // namespace brask
