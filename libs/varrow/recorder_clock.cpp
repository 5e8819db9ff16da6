/*
 * Does its calendar arithmetic in Unix seconds and turns the result back into a SYSTEMTIME.
 * ZoneOfTimeInfo and ClockOffsetOf take from a time record the zone and offset that
 * RecorderLocalTime needs; AdvanceOneSecond then moves such a clock on. Failures come back as
 * InvalidClock(), which IsValidClock rejects.
 */
#include "libs/varrow/recorder_clock.h"

#include "common/time_zone/time_zone_words.h"
#include "platform/win/win_time.h"

#include <cstring>

namespace varrow {

win::SYSTEMTIME InvalidClock() {
    win::SYSTEMTIME clock;
    clock.wYear = clock.wMonth = clock.wDayOfWeek = clock.wDay = kInvalidClockField;
    clock.wHour = clock.wMinute = clock.wSecond = clock.wMilliseconds = kInvalidClockField;
    return clock;
}

bool IsValidClock(const win::SYSTEMTIME& clock) {
    int64_t seconds;
    return clock.wMilliseconds < 1000 && win::SystemTimeToUnixSeconds(clock, &seconds) != 0;
}

win::SYSTEMTIME AdvanceOneSecond(const win::SYSTEMTIME& clock) {
    int64_t seconds;
    win::SYSTEMTIME next;
    if (clock.wMilliseconds >= 1000 || !win::SystemTimeToUnixSeconds(clock, &seconds) ||
        !win::UnixSecondsToSystemTime(seconds + 1, &next))
        return InvalidClock();
    // The trip through whole seconds loses the milliseconds, so they are carried over by hand.
    next.wMilliseconds = clock.wMilliseconds;
    return next;
}

win::TIME_ZONE_INFORMATION ZoneOfTimeInfo(const STATUS_TIME_INFO& info) {
    uint8_t bytes[kTimeZoneWordsSize];
    std::memcpy(bytes, reinterpret_cast<const uint8_t*>(&info) + kStatusTimeZoneOffset, sizeof bytes);
    const tagTimeZoneWords words = LoadTimeZoneWords(bytes);
    win::TIME_ZONE_INFORMATION zone = TimeZoneWordsToInformation(words);
    // The week is left out of the comparison: two different weeks of one month still count as no
    // daylight saving.
    if (words.daylightStart.month == words.standardStart.month &&
        words.daylightStart.dayOfWeek == words.standardStart.dayOfWeek) {
        zone.StandardDate = win::SYSTEMTIME{};
        zone.DaylightDate = win::SYSTEMTIME{};
        zone.StandardBias = 0;
        zone.DaylightBias = 0;
    }
    return zone;
}

int64_t ClockOffsetOf(const STATUS_TIME_INFO& info) {
    // Widened before subtracting, because the difference of two 32-bit values can need 33 bits.
    return int64_t{info.recorderUtcSeconds} - int64_t{info.pcUtcSeconds};
}

win::SYSTEMTIME RecorderLocalTime(int64_t pcNowUtcSeconds, int64_t clockOffset,
                                  const win::TIME_ZONE_INFORMATION& zone) {
    win::SYSTEMTIME utc, local;
    if (!win::UnixSecondsToSystemTime(pcNowUtcSeconds + clockOffset, &utc) ||
        !win::SystemTimeToTzSpecificLocalTime(&zone, &utc, &local))
        return InvalidClock();
    return local;
}

}  // namespace varrow
