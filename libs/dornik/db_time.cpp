#include "libs/dornik/db_time.h"

#include <cmath>

namespace dornik {

CDBTime CDBTime::Now() {
    CDBTime t;
    time_t now = ::time(nullptr);
    gmtime_r(&now, &t.m_Tm);
    t.m_Sec = static_cast<uint32_t>(now);
    return t;
}

CDBTime::CDBTime(uint32_t sec, uint32_t usec) : m_Sec(sec), m_Usec(usec) {
    time_t s = static_cast<time_t>(sec);
    localtime_r(&s, &m_Tm);
}

uint32_t CDBTime::EndOfLocalDay(uint32_t sec) {
    time_t s = static_cast<time_t>(sec);
    struct tm day {};
    localtime_r(&s, &day);
    struct tm start = day;
    start.tm_hour = start.tm_min = start.tm_sec = 0;
    start.tm_isdst = -1;
    struct tm next = start;
    next.tm_mday += 1;
    next.tm_isdst = -1;
    time_t a = mktime(&start);
    time_t b = mktime(&next);
    long hours = std::lround(static_cast<double>(b - a) / 3600.0);
    return static_cast<uint32_t>(a + hours * 3600);
}

int CDBTime::Compare(uint32_t secA, uint32_t usecA, uint32_t secB, uint32_t usecB, bool exact) {
    int32_t d = static_cast<int32_t>(secA - secB);
    if (d == 0 && exact) d = static_cast<int32_t>(usecA - usecB);
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

}  // namespace dornik
