#include "bclib/proto_time.h"

#include "bclib/trace.h"

#include <atomic>
#include <cstdio>
#include <ctime>

namespace brask {
namespace {

constexpr uint16_t kLastYear = 30827;
constexpr int kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool IsLeap(uint64_t year) { return year % 4 == 0; }

uint64_t DayCount(uint64_t year, unsigned month, unsigned day) {
    uint64_t days = (year - 1) * 365 + (year - 1) / 4 + kMonthStart[month - 1] + day - 1;
    if (month > 2 && IsLeap(year)) ++days;
    return days;
}

// Days since 1970-01-01 of a Gregorian calendar date (for the real clock).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

bool ValidDate(const win::SYSTEMTIME& st) {
    if (st.wYear < 1 || st.wYear > kLastYear || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1) return false;
    static constexpr unsigned kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    unsigned len = kLen[st.wMonth - 1];
    if (st.wMonth == 2 && IsLeap(st.wYear)) len = 29;
    return st.wDay <= len && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

class SystemClockSetter final : public ClockSetter {
public:
    int SetUtc(const win::SYSTEMTIME& st) override {
        // Dates the Gregorian calendar lacks (1900-02-29) cannot be set.
        static constexpr unsigned kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const bool gregLeap = (st.wYear % 4 == 0 && st.wYear % 100 != 0) || st.wYear % 400 == 0;
        if (st.wMonth == 2 && st.wDay == 29 && !gregLeap) return -1;
        if (st.wMonth != 2 && st.wDay > kLen[st.wMonth - 1]) return -1;
        const int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(days * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond);
        ts.tv_nsec = static_cast<long>(st.wMilliseconds) * 1000000L;
        return clock_settime(CLOCK_REALTIME, &ts) == 0 ? 0 : -1;
    }
};

SystemClockSetter g_systemSetter;
std::atomic<ClockSetter*> g_setter{&g_systemSetter};

}  // namespace

uint64_t SystemTimeToMs(const win::SYSTEMTIME& st) {
    const unsigned month = st.wMonth >= 1 && st.wMonth <= 12 ? st.wMonth : 1;
    const uint64_t year = st.wYear >= 1 ? st.wYear : 1;
    const uint64_t day = st.wDay >= 1 ? st.wDay : 1;
    const uint64_t days = DayCount(year, month, static_cast<unsigned>(day));
    return (((days * 24 + st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
}

bool MsToSystemTime(uint64_t t, win::SYSTEMTIME* st) {
    win::SYSTEMTIME r{};
    r.wMilliseconds = static_cast<uint16_t>(t % 1000);
    t /= 1000;
    r.wSecond = static_cast<uint16_t>(t % 60);
    t /= 60;
    r.wMinute = static_cast<uint16_t>(t % 60);
    t /= 60;
    r.wHour = static_cast<uint16_t>(t % 24);
    const uint64_t days = t / 24;
    uint64_t year = days * 4 / 1461 + 1;
    const uint64_t rest = days - (year - 1) * 1461 / 4;
    unsigned month = 1;
    unsigned day = 1;
    if (rest >= (IsLeap(year) ? 366u : 365u)) {
        ++year;
    } else {
        for (unsigned m = 12; m >= 1; --m) {
            const uint64_t first = kMonthStart[m - 1] + (m > 2 && IsLeap(year) ? 1 : 0);
            if (first <= rest) {
                month = m;
                day = static_cast<unsigned>(rest - first + 1);
                break;
            }
        }
    }
    if (year > kLastYear) return false;
    r.wYear = static_cast<uint16_t>(year);
    r.wMonth = static_cast<uint16_t>(month);
    r.wDay = static_cast<uint16_t>(day);
    r.wDayOfWeek = static_cast<uint16_t>(DayCount(year, month, day) % 7);
    *st = r;
    return true;
}

uint64_t CurrentProtocolTime() { return g_setter.load()->NowMs(); }

uint32_t ServerTickCount() { return g_setter.load()->TickCount(); }

uint64_t ClockSetter::NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm parts{};
    const time_t secs = ts.tv_sec;
    gmtime_r(&secs, &parts);
    win::SYSTEMTIME st{};
    st.wYear = static_cast<uint16_t>(parts.tm_year + 1900);
    st.wMonth = static_cast<uint16_t>(parts.tm_mon + 1);
    st.wDay = static_cast<uint16_t>(parts.tm_mday);
    st.wHour = static_cast<uint16_t>(parts.tm_hour);
    st.wMinute = static_cast<uint16_t>(parts.tm_min);
    st.wSecond = static_cast<uint16_t>(parts.tm_sec);
    st.wMilliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
    return SystemTimeToMs(st);
}

uint32_t ClockSetter::TickCount() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000);
}

void SetClockSetter(ClockSetter* setter) { g_setter.store(setter ? setter : &g_systemSetter); }

int win32_set_system_time(uint64_t ms) {
    win::SYSTEMTIME st{};
    if (!MsToSystemTime(ms, &st)) return -1;
    brask_trace("win32_set_system_time = %d.%d.%d %d:%d:%d:%d\n", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                st.wSecond, st.wMilliseconds);
    if (!ValidDate(st)) return -1;
    return g_setter.load()->SetUtc(st) == 0 ? 0 : -1;
}

}  // namespace brask
