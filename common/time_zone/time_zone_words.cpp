/*
 * Converts a time-zone record between its 28 stored bytes, the struct and the Windows form.
 * Loading and storing use the same offsets and mirror each other, so a record comes back byte for
 * byte. The Windows form is built from the struct alone.
 */
#include "common/time_zone/time_zone_words.h"

#include "platform/win/byte_order.h"

#include <cstring>

namespace {

tagTimeZoneRule LoadRule(const uint8_t* p) {
    tagTimeZoneRule r{};
    r.month = p[0];
    r.week = p[1];
    r.dayOfWeek = p[2];
    r.hour = p[3];
    r.minute = p[4];
    // The spare bytes are carried along so that storing gives back what was loaded.
    std::memcpy(r.spare, p + 5, 3);
    return r;
}

void StoreRule(const tagTimeZoneRule& r, uint8_t* p) {
    p[0] = r.month;
    p[1] = r.week;
    p[2] = r.dayOfWeek;
    p[3] = r.hour;
    p[4] = r.minute;
    std::memcpy(p + 5, r.spare, 3);
}

// Stored month 2 and week 4 become March and week 5, which Windows takes as the last such weekday
// of the month; year 0 marks a rule that repeats yearly.
win::SYSTEMTIME RuleToSystemTime(const tagTimeZoneRule& r) {
    win::SYSTEMTIME st{};
    st.wYear = 0;
    st.wMonth = static_cast<win::WORD>(r.month + 1);
    st.wDay = static_cast<win::WORD>(r.week + 1);
    st.wDayOfWeek = r.dayOfWeek;
    st.wHour = r.hour;
    st.wMinute = r.minute;
    return st;
}

}  // namespace

tagTimeZoneWords LoadTimeZoneWords(const uint8_t bytes[kTimeZoneWordsSize]) {
    tagTimeZoneWords w{};
    // Read unsigned and then cast, so the bytes C4 FF FF FF give -60.
    w.utcOffsetMinutes = static_cast<int32_t>(win::LoadLE32(bytes));
    w.daylightStart = LoadRule(bytes + 4);
    w.standardBias = static_cast<int32_t>(win::LoadLE32(bytes + 12));
    w.standardStart = LoadRule(bytes + 16);
    w.daylightBias = static_cast<int32_t>(win::LoadLE32(bytes + 24));
    return w;
}

void StoreTimeZoneWords(const tagTimeZoneWords& w, uint8_t bytes[kTimeZoneWordsSize]) {
    win::StoreLE32(bytes, static_cast<uint32_t>(w.utcOffsetMinutes));
    StoreRule(w.daylightStart, bytes + 4);
    win::StoreLE32(bytes + 12, static_cast<uint32_t>(w.standardBias));
    StoreRule(w.standardStart, bytes + 16);
    win::StoreLE32(bytes + 24, static_cast<uint32_t>(w.daylightBias));
}

win::TIME_ZONE_INFORMATION TimeZoneWordsToInformation(const tagTimeZoneWords& w) {
    // Zeroed first, which leaves both names empty.
    win::TIME_ZONE_INFORMATION tz{};
    // In 64 bits: the offset comes from outside, and -INT32_MIN does not fit.
    tz.Bias = static_cast<win::LONG>(-int64_t{w.utcOffsetMinutes});
    tz.StandardDate = RuleToSystemTime(w.standardStart);
    tz.StandardBias = w.standardBias;
    tz.DaylightDate = RuleToSystemTime(w.daylightStart);
    tz.DaylightBias = w.daylightBias;
    return tz;
}
