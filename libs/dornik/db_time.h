#pragma once
// A stored time (seconds since 1970 UTC and microseconds) with its calendar
// breakdown, for comparing calendar days.
#include <cstdint>
#include <ctime>

namespace dornik {

// The hours of a local day: their number and, per hour, the daylight-saving
// flag, the local hour and the UTC hour of its first instant. 304 bytes.
struct HourListInfo {
    static constexpr int kMaxHours = 25;
    uint32_t count;
    int32_t dst[kMaxHours];
    int32_t localHour[kMaxHours];
    int32_t utcHour[kMaxHours];
};
static_assert(sizeof(HourListInfo) == 304);

class CDBTime {
public:
    // The current time, broken down as UTC.
    static CDBTime Now();
    // A stored time pair, broken down as local time.
    CDBTime(uint32_t sec, uint32_t usec);

    int Year() const { return m_Tm.tm_year + 1900; }
    int Month() const { return m_Tm.tm_mon + 1; }
    int Day() const { return m_Tm.tm_mday; }
    uint32_t Sec() const { return m_Sec; }
    uint32_t Usec() const { return m_Usec; }

    // Local midnight of the day holding sec (the daylight-saving state left to the system).
    static uint32_t LocalMidnight(uint32_t sec);
    // Local midnight of the day holding sec plus the hours that day has (23, 24 or 25).
    static uint32_t EndOfLocalDay(uint32_t sec);
    // The hours from time on: 24 when time is not the start of its local day,
    // else the hours of that day (23, 24 or 25 when the clocks change).
    static void HourList(uint32_t time, HourListInfo& list);
    // -1, 0 or 1 by the signed difference of the seconds; with exact, then of the microseconds.
    static int Compare(uint32_t secA, uint32_t usecA, uint32_t secB, uint32_t usecB, bool exact) {
        int32_t d = static_cast<int32_t>(secA - secB);
        if (d == 0 && exact) d = static_cast<int32_t>(usecA - usecB);
        return d < 0 ? -1 : (d > 0 ? 1 : 0);
    }

private:
    CDBTime() = default;
    struct tm m_Tm {};
    uint32_t m_Sec = 0;
    uint32_t m_Usec = 0;
};

}  // namespace dornik
