#include "libs/dornik/db_time.h"

#include <cstring>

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

uint32_t CDBTime::LocalMidnight(uint32_t sec) {
    time_t s = static_cast<time_t>(sec);
    struct tm day {};
    localtime_r(&s, &day);
    day.tm_hour = day.tm_min = day.tm_sec = 0;
    day.tm_isdst = -1;
    return static_cast<uint32_t>(mktime(&day));
}

void CDBTime::HourList(uint32_t time, HourListInfo& list) {
    std::memset(&list, 0, sizeof list);
    const time_t start = static_cast<time_t>(time);
    struct tm at {
    }, midnight{};
    localtime_r(&start, &at);
    const time_t m = static_cast<time_t>(LocalMidnight(time));
    localtime_r(&m, &midnight);
    const bool dayStart = at.tm_hour == midnight.tm_hour;
    const int most = dayStart ? HourListInfo::kMaxHours : 24;
    for (int h = 0; h < most; ++h) {
        const time_t t = start + static_cast<time_t>(h) * 3600;
        struct tm local {};
        localtime_r(&t, &local);
        // From the third hour on, the next local day ends the list.
        if (dayStart && h >= 2 && local.tm_mday != at.tm_mday) break;
        list.dst[h] = local.tm_isdst > 0 ? 1 : 0;
        list.localHour[h] = local.tm_hour;
        list.utcHour[h] = static_cast<int>(t % 86400 / 3600);  // t is never negative: a 32-bit count from 1970
        list.count = static_cast<uint32_t>(h + 1);
    }
}

uint32_t CDBTime::EndOfLocalDay(uint32_t sec) {
    const uint32_t midnight = LocalMidnight(sec);
    HourListInfo hours;
    HourList(midnight, hours);
    return midnight + hours.count * 3600u;
}

}  // namespace dornik
