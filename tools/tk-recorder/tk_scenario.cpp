/*
 * Fills a TkScenario from text. ParseCommandLine and LoadScenarioText both end in ApplySetting,
 * which picks the field by key, checks the value and stores it; a scenario file is read whole and
 * passed through LoadScenarioText. Settings act in the order given: most replace the earlier
 * value, while users, faults and search records add to a list. Order also matters for record-date,
 * because a record time without a date is resolved as it is read. The first bad setting stops the
 * reading with a reason, and the settings before it stay applied.
 */
#include "tools/tk-recorder/tk_scenario.h"

#include "common/recorder_model/recorder_model.h"
#include "tools/tk-recorder/tk_setup_exchange.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace tk_recorder {

namespace {

// Returns false so that a caller can report and leave in one statement. The error pointer may be
// null when no reason is wanted.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// The carriage return counts as blank, which lets files with Windows line ends load although they
// are read in binary mode. Text of nothing but blanks gives an empty string.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Keeps empty parts, so "a::b" gives three and an empty string gives one empty part. The result is
// never empty, and callers rely on that when they read the first or last part without a check.
std::vector<std::string> Split(const std::string& s, const std::string& separators) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (separators.find(c) != std::string::npos) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    parts.push_back(cur);
    return parts;
}

// Drops the empty parts Split leaves, so a run of blanks and commas counts as one separator and an
// empty value gives no words.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    for (const std::string& w : Split(s, " ,\t"))
        if (!w.empty()) out.push_back(w);
    return out;
}

// Accepts decimal, 0x hexadecimal and, with a leading 0, octal: "0x10" is 16 and "010" is 8. The
// output is untouched on failure.
bool ParseInt(const std::string& text, long long lo, long long hi, long long* out) {
    const std::string t = Trim(text);
    if (t.empty()) return false;
    // strtoll reports overflow only through errno and does not clear it on success, so an old
    // value would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 0);
    // The end pointer must have reached the terminator, which refuses trailing text as in "12a".
    if (errno != 0 || !end || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// The cast to the field's type is unchecked, so lo and hi must lie within what T can hold. The
// field changes only when the value is accepted.
template <typename T>
bool SetInt(const std::string& key, const std::string& value, long long lo, long long hi, T* field,
            std::string* error) {
    long long v = 0;
    if (!ParseInt(value, lo, hi, &v))
        return Fail(error,
                    key + ": '" + value + "' is not a number in " + std::to_string(lo) + ".." + std::to_string(hi));
    *field = static_cast<T>(v);
    return true;
}

// The words are matched exactly, in lower case; the field keeps its value when none matches.
bool SetBool(const std::string& key, const std::string& value, bool* field, std::string* error) {
    const std::string v = Trim(value);
    if (v == "1" || v == "yes" || v == "on" || v == "true") *field = true;
    else if (v == "0" || v == "no" || v == "off" || v == "false") *field = false;
    else return Fail(error, key + ": '" + value + "' is not yes or no");
    return true;
}

// Takes a name or the codec number itself, 4 to 8, so "h264" and "6" mean the same.
bool ParseVideoCodec(const std::string& v, int* codec) {
    if (v == "h264") *codec = 6;
    else if (v == "h264-plain") *codec = 5;
    else if (v == "h264-wrapped") *codec = 4;
    else if (v == "mpeg4") *codec = 7;
    else if (v == "mjpeg") *codec = 8;
    else {
        long long n = 0;
        if (!ParseInt(v, 4, 8, &n)) return false;
        *codec = static_cast<int>(n);
    }
    return true;
}

// Codec 0 means no audio, and the camera table tests for it. A number is accepted only if it is
// one that a name above also gives.
bool ParseAudioCodec(const std::string& v, int* codec) {
    if (v == "none") *codec = 0;
    else if (v == "pcm") *codec = 9;
    else if (v == "g726") *codec = 12;
    else if (v == "pcmu") *codec = 13;
    else if (v == "pcma") *codec = 14;
    else if (v == "ima") *codec = 17;
    else {
        long long n = 0;
        if (!ParseInt(v, 0, 17, &n) || (n != 0 && n != 9 && n != 12 && n != 13 && n != 14 && n != 17)) return false;
        *codec = static_cast<int>(n);
    }
    return true;
}

// Both sides must be even. As x is the separator, a hexadecimal side cannot be written:
// "0x280x480" splits into three parts and is refused.
bool ParseSize(const std::string& v, int* w, int* h) {
    const std::vector<std::string> p = Split(Trim(v), "xX");
    long long a = 0, b = 0;
    if (p.size() != 2 || !ParseInt(p[0], 16, 2592, &a) || !ParseInt(p[1], 16, 1952, &b) || a % 2 || b % 2) return false;
    *w = static_cast<int>(a);
    *h = static_cast<int>(b);
    return true;
}

// The minute may be left out and is then 0: "3,5,0,2" gives {3, 5, 0, 2, 0}. Month 0 switches the
// rule off, but the other fields must still be in range, as in "0,1,0,0".
bool ParseRule(const std::string& key, const std::string& v, std::array<int, 5>* rule, std::string* error) {
    const std::vector<std::string> p = Split(Trim(v), ",");
    static const long long lo[5] = {0, 1, 0, 0, 0}, hi[5] = {12, 5, 6, 23, 59};
    if (p.size() < 4 || p.size() > 5) return Fail(error, key + ": expected month,week,weekday,hour[,minute]");
    std::array<int, 5> r{};
    for (size_t i = 0; i < p.size(); ++i) {
        long long n = 0;
        if (!ParseInt(p[i], lo[i], hi[i], &n)) return Fail(error, key + ": bad field '" + p[i] + "'");
        r[i] = static_cast<int>(n);
    }
    *rule = r;
    return true;
}

// Finds the kind by its exact name; the output is left alone when the table has no such name.
bool ParseFaultKind(const std::string& name, FaultKind* kind) {
    static const struct {
        const char* name;
        FaultKind kind;
    } table[] = {
        {"split-length", FaultKind::SplitLength},
        {"small-pieces", FaultKind::SmallPieces},
        {"short-length", FaultKind::ShortLength},
        {"long-length", FaultKind::LongLength},
        {"bad-padding", FaultKind::BadPadding},
        {"unknown-code", FaultKind::UnknownCode},
        {"close-mid-message", FaultKind::CloseMidMessage},
        {"silent", FaultKind::Silent},
        {"refuse", FaultKind::Refuse},
        {"late", FaultKind::Late},
        {"count-beyond", FaultKind::CountBeyond},
        {"cut-record", FaultKind::CutRecord},
        {"garbage-records", FaultKind::GarbageRecords},
    };
    for (const auto& row : table)
        if (name == row.name) {
            *kind = row.kind;
            return true;
        }
    return false;
}

// "NAME:PASSWORD:LEVEL", "NAME:PASSWORD:limited:RIGHTS:CAMERAS" with RIGHTS
// five digits 0/1 and CAMERAS a mask, or "NAME:PASSWORD:refuse:CODE".
bool ParseAccount(const std::string& v, TkAccount* account, std::string* error) {
    // The colon separates the fields, so neither a name nor a password can contain one.
    const std::vector<std::string> p = Split(Trim(v), ":");
    if (p.size() < 3) return Fail(error, "user: expected NAME:PASSWORD:LEVEL");
    // Built in a local and copied out at the end, so a refused line leaves the caller's account as
    // it was.
    TkAccount a;
    a.user = p[0];
    a.password = p[1];
    if (a.user.empty() || a.user.size() > 31 || a.password.size() > 31)
        return Fail(error, "user: name of 1 to 31 and password of at most 31 characters");
    long long n = 0;
    if (p[2] == "limited") {
        if (p.size() != 5 || p[3].size() != 5 || p[3].find_first_not_of("01") != std::string::npos ||
            !ParseInt(p[4], 0, 0xFFFFFF, &n))
            return Fail(error, "user: expected NAME:PASSWORD:limited:FFFFF:CAMERA-MASK");
        // The numeric form below starts at 1, so level 0 cannot be entered as a number.
        a.level = 0;
        for (int i = 0; i < 5; ++i) a.functionRights[static_cast<size_t>(i)] = p[3][static_cast<size_t>(i)] == '1';
        // Bit i is camera i: a mask of 0x5 gives rights on cameras 0 and 2.
        for (int i = 0; i < kMaxCameras; ++i) a.cameraRights[static_cast<size_t>(i)] = (n >> i) & 1;
    } else if (p[2] == "refuse") {
        if (p.size() != 4 || !ParseInt(p[3], 1, 0xFFFFFFFFll, &n))
            return Fail(error, "user: expected NAME:PASSWORD:refuse:CODE");
        a.refuseCode = static_cast<uint32_t>(n);
    } else {
        if (p.size() != 3 || !ParseInt(p[2], 1, 255, &n))
            return Fail(error, "user: level must be 1 to 255, limited or refuse");
        a.level = static_cast<int>(n);
    }
    *account = a;
    return true;
}

// An empty selector means every camera up to kMaxCameras, not just the configured count, so a
// general setting works before or after "cameras". Otherwise it must be a number from 0; false
// means that number was bad, and f was not called.
template <typename F>
bool ForCameras(const std::string& which, F f) {
    if (which.empty()) {
        for (int i = 0; i < kMaxCameras; ++i) f(i);
        return true;
    }
    long long n = 0;
    if (!ParseInt(which, 0, kMaxCameras - 1, &n)) return false;
    f(static_cast<int>(n));
    return true;
}

// Decimal only, so that "09" is nine.
bool ParseDecimal(const std::string& text, long long lo, long long hi, long long* out) {
    // With only digits, and nine of them at most, stoll can neither throw nor overflow.
    const std::string t = Trim(text);
    if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return false;
    const long long v = std::stoll(t);
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

// "H" or "H-H" (inclusive) items, or none.
bool ParseHours(const std::string& value, uint32_t* out) {
    uint32_t mask = 0;
    for (const std::string& w : Words(value)) {
        if (w == "none") continue;
        const std::vector<std::string> p = Split(w, "-");
        long long a = 0, b = 0;
        // For a single hour the first and last part are the same, so both forms share this check.
        // A range may not run past midnight: "22-2" is refused and has to be written "22-23 0-2".
        if (p.size() > 2 || !ParseDecimal(p[0], 0, 23, &a) || !ParseDecimal(p.back(), 0, 23, &b) || b < a) return false;
        // Bit h stands for hour h, so "8-10" sets bits 8, 9 and 10, which is 0x700.
        for (long long h = a; h <= b; ++h) mask |= 1u << h;
    }
    *out = mask;
    return true;
}

// HH:MM or HH:MM:SS of a day, 24:00 the end of it.
bool ParseDayTime(const std::string& text, int64_t* out) {
    const std::vector<std::string> p = Split(text, ":");
    long long h = 0, m = 0, sec = 0;
    if (p.size() < 2 || p.size() > 3 || !ParseDecimal(p[0], 0, 24, &h) || !ParseDecimal(p[1], 0, 59, &m) ||
        (p.size() == 3 && !ParseDecimal(p[2], 0, 59, &sec)))
        return false;
    *out = h * 3600 + m * 60 + sec;
    // Hour 24 passes the field check so that 24:00 can mean 86,400; this test then refuses
    // anything later, such as 24:01.
    return *out <= 86400;
}

// Gives start and end in seconds of the day, in the order written and without merging:
// "12:00-12:30" becomes {43200, 45000}.
bool ParseGaps(const std::string& value, std::vector<std::array<int64_t, 2>>* out) {
    std::vector<std::array<int64_t, 2>> gaps;
    for (const std::string& w : Words(value)) {
        if (w == "none") continue;
        const std::vector<std::string> p = Split(w, "-");
        int64_t a = 0, b = 0;
        // The end must be after the start, so a gap over midnight takes two ranges.
        if (p.size() != 2 || !ParseDayTime(p[0], &a) || !ParseDayTime(p[1], &b) || b <= a) return false;
        gaps.push_back({a, b});
    }
    *out = gaps;
    return true;
}

// YYYY-MM-DD as its UTC midnight.
bool ParseDate(const std::string& value, int64_t* out) {
    const std::vector<std::string> p = Split(value, "-");
    long long y = 0, m = 0, d = 0;
    if (p.size() != 3 || !ParseDecimal(p[0], 1971, 2037, &y) || !ParseDecimal(p[1], 1, 12, &m) ||
        !ParseDecimal(p[2], 1, 31, &d))
        return false;
    // Days from 1970-01-01 of a proleptic Gregorian date.
    const long long yy = y - (m <= 2);
    // Years are counted from March here, which puts the leap day last in the year. An era is 400
    // years, always 146,097 days.
    const long long era = yy / 400, yoe = yy - era * 400;
    // Days since 1 March: March counts as month 0 and February as month 11, and (153 * month + 2)
    // / 5 gives the days before each month.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // The last term moves the origin to 1970. For 2024-03-01 the era is 5, the year in it 24 and
    // the day 0: 730485 + 8760 + 6 - 719468 = 19783 days.
    const long long days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
    *out = days * 86400;
    return true;
}

// A record time: seconds since 1970, "YYYY-MM-DD HH:MM[:SS]" in UTC, or
// "HH:MM[:SS]" of `recordDate`.
bool ParseRecordTime(const std::string& text, int64_t recordDate, uint32_t* out) {
    const std::string t = Trim(text);
    long long seconds = 0;
    // A plain number is tried first. "12:30" fails here, because parsing stops at the colon, and
    // goes on to the forms below.
    if (ParseInt(t, 0, 0xFFFFFFFFll, &seconds)) {
        *out = static_cast<uint32_t>(seconds);
        return true;
    }
    const size_t space = t.find(' ');
    int64_t day = 0, time = 0;
    // Without a space the text can only be a time of day. It is joined to recordDate as that
    // stands now; a later record-date does not move it.
    if (space == std::string::npos && ParseDayTime(t, &time)) {
        *out = static_cast<uint32_t>(recordDate + time);
        return true;
    }
    // The date ends at the first space; further spaces before the time are trimmed away.
    if (space == std::string::npos || !ParseDate(t.substr(0, space), &day) ||
        !ParseDayTime(Trim(t.substr(space + 1)), &time))
        return false;
    *out = static_cast<uint32_t>(day + time);
    return true;
}

// A record text with the escapes \r, \n, \t, \\ and \xHH.
bool Unescape(const std::string& text, std::string* out) {
    // Collected in a local, so the output changes only when the whole text is good.
    std::string r;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            r.push_back(text[i]);
            continue;
        }
        // Steps on to the character after the backslash; a backslash at the very end has none and
        // is an error.
        if (++i >= text.size()) return false;
        switch (text[i]) {
        case 'r': r.push_back('\r'); break;
        case 'n': r.push_back('\n'); break;
        case 't': r.push_back('\t'); break;
        case '\\': r.push_back('\\'); break;
        case 'x': {
            long long v = 0;
            // Two characters must follow the x. "\x41" gives the byte 0x41, and the index then
            // moves past both digits.
            if (i + 2 >= text.size() || !ParseInt("0x" + text.substr(i + 1, 2), 0, 255, &v)) return false;
            r.push_back(static_cast<char>(v));
            i += 2;
            break;
        }
        // An unknown escape is refused, so a literal backslash has to be doubled.
        default: return false;
        }
    }
    *out = r;
    return true;
}

// The first `fields` - 1 comma-separated fields, and the rest of the value
// (which may hold commas) as the last.
std::vector<std::string> Fields(const std::string& value, size_t fields) {
    std::vector<std::string> out;
    size_t at = 0;
    // With three fields, "12:00, 1, a,b" gives "12:00", "1" and "a,b". Too few commas give fewer
    // fields, so callers check the count.
    while (out.size() + 1 < fields) {
        const size_t comma = value.find(',', at);
        if (comma == std::string::npos) break;
        out.push_back(Trim(value.substr(at, comma - at)));
        at = comma + 1;
    }
    out.push_back(Trim(value.substr(at)));
    return out;
}

// The scripted search records: "none" empties the kind's list.
bool ApplySearchRecord(TkScenario& s, const std::string& key, const std::string& value, std::string* error) {
    // Each call adds one record to the list its key names, in the order given and without sorting.
    // The value is checked in full before anything is added.
    long long a = 0, b = 0;
    uint32_t t = 0, t2 = 0;
    if (key == "event") {
        // The comma operator clears the list and then returns true.
        if (value == "none") return s.events.clear(), true;
        const auto p = Fields(value, 3);
        if (p.size() != 3 || !ParseRecordTime(p[0], s.recordDate, &t) || !ParseInt(p[1], 0, 0xFFFFFFFFll, &a) ||
            !ParseInt(p[2], 0, 0xFFFFFFFFll, &b))
            return Fail(error, "event: expected TIME, CHANNEL, TYPE");
        s.events.push_back({t, 0, static_cast<uint32_t>(a), static_cast<uint32_t>(b)});
        return true;
    }
    if (key == "bookmark") {
        if (value == "none") return s.bookmarks.clear(), true;
        const auto p = Fields(value, 2);
        if (p.size() != 2 || !ParseRecordTime(p[0], s.recordDate, &t) || !ParseInt(p[1], 0, 0xFFFFFFFFll, &a))
            return Fail(error, "bookmark: expected TIME, CAMERA-MASK");
        s.bookmarks.push_back({t, static_cast<uint32_t>(a)});
        return true;
    }
    if (key == "protect") {
        if (value == "none") return s.protectedRanges.clear(), true;
        const auto p = Fields(value, 3);
        // Both times follow the rules of ParseRecordTime, so start and end may be written in
        // different forms.
        if (p.size() != 3 || !ParseRecordTime(p[0], s.recordDate, &t) || !ParseRecordTime(p[1], s.recordDate, &t2) ||
            !ParseInt(p[2], 0, 0xFFFFFFFFll, &a))
            return Fail(error, "protect: expected START, END, VALUE");
        s.protectedRanges.push_back({t, 0, t2, 0, static_cast<uint32_t>(a)});
        return true;
    }
    if (key == "smart-hit") {
        if (value == "none") return s.smartHits.clear(), true;
        if (!ParseRecordTime(Trim(value), s.recordDate, &t)) return Fail(error, "smart-hit: expected TIME");
        s.smartHits.push_back(t);
        return true;
    }
    // atmpos
    if (value == "none") return s.atmPos.clear(), true;
    // No key test is needed here: ApplySetting passes on five keys and four were handled above.
    // The text comes last so that it may hold commas.
    const auto p = Fields(value, 3);
    std::string text;
    if (p.size() != 3 || !ParseRecordTime(p[0], s.recordDate, &t) || !ParseInt(p[1], 0, 0xFFFFFFFFll, &a) ||
        !Unescape(p[2], &text))
        return Fail(error, "atmpos: expected TIME, CHANNEL, TEXT (escapes \\r \\n \\t \\\\ \\xHH)");
    s.atmPos.push_back({t, 0, static_cast<uint32_t>(a), text});
    return true;
}

// Serves both forms of a camera setting: an empty `which` applies the value to all cameras, a
// number to one. The value is checked before any camera is touched.
bool ApplyCameraSetting(TkScenario& s, const std::string& which, const std::string& field, const std::string& value,
                        std::string* error) {
    // The key as it was typed, for the error texts: "size" or "camera.3.size".
    const std::string key = which.empty() ? field : "camera." + which + "." + field;
    bool ok = true;
    if (field == "codec") {
        int codec = 0;
        if (!ParseVideoCodec(value, &codec))
            return Fail(error, key + ": h264, h264-plain, h264-wrapped, mpeg4 or mjpeg");
        ok = ForCameras(which, [&](int i) { s.camera[size_t(i)].codec = codec; });
    } else if (field == "size") {
        int w = 0, h = 0;
        if (!ParseSize(value, &w, &h)) return Fail(error, key + ": expected WIDTHxHEIGHT, even, up to 2592x1952");
        ok = ForCameras(which, [&](int i) {
            s.camera[size_t(i)].width = w;
            s.camera[size_t(i)].height = h;
        });
    } else if (field == "audio") {
        int codec = 0;
        if (!ParseAudioCodec(value, &codec)) return Fail(error, key + ": none, pcm, g726, pcmu, pcma or ima");
        ok = ForCameras(which, [&](int i) { s.camera[size_t(i)].audioCodec = codec; });
    } else if (field == "name") {
        // The camera table has 32 bytes for the name, and the last one must stay zero.
        if (value.size() > 31) return Fail(error, key + ": at most 31 bytes");
        ok = ForCameras(which, [&](int i) { s.camera[size_t(i)].name = value; });
    } else if (field == "covert" || field == "off" || field == "ptz") {
        bool b = false;
        if (!SetBool(key, value, &b, error)) return false;
        ok = ForCameras(which, [&](int i) {
            TkCamera& c = s.camera[size_t(i)];
            (field == "covert" ? c.covert : field == "off" ? c.off : c.ptz) = b;
        });
    } else if (field == "recording") {
        // Any non-zero value counts as recording in the camera table; the value itself goes out in
        // the recording flags.
        uint8_t r = 0;
        if (!SetInt(key, value, 0, 255, &r, error)) return false;
        ok = ForCameras(which, [&](int i) { s.camera[size_t(i)].recording = r; });
    } else if (field == "recorded-hours") {
        uint32_t hours = 0;
        if (!ParseHours(value, &hours)) return Fail(error, key + ": hours 0..23, as H or H-H, or none");
        ok = ForCameras(which, [&](int i) { s.camera[size_t(i)].recordedHours = hours; });
    } else if (field == "alarm-outputs") {
        uint32_t m = 0;
        if (!SetInt(key, value, 0, 0xFFFFFFFFll, &m, error)) return false;
        ok = ForCameras(which, [&](int i) { s.camera[size_t(i)].alarmOutputs = m; });
    } else {
        return Fail(error, "unknown setting '" + key + "'");
    }
    // ForCameras fails only on the camera number, as the value has already been accepted by now.
    return ok ? true : Fail(error, key + ": camera number must be 0 to 23");
}

// The new list replaces the old one. "none" adds nothing, so alone it empties the list; "all" is
// stored as a word, and Enciphers looks for it next to the code.
bool ApplyCodeList(const std::string& value, std::set<std::string>* codes, std::string* error, const std::string& key) {
    std::set<std::string> out;
    for (const std::string& w : Words(value)) {
        if (w != "all" && w != "none" && (w.size() != 3 || w.find_first_not_of("0123456789") != std::string::npos))
            return Fail(error, key + ": '" + w + "' is not a three-digit code");
        if (w != "none") out.insert(w);
    }
    *codes = out;
    return true;
}

}  // namespace

TkScenario::TkScenario() {
    // An empty name is what makes CameraName fall back to "CAM 1", "CAM 2" and so on.
    for (int i = 0; i < kMaxCameras; ++i) camera[size_t(i)].name.clear();
    storage = {1, 2, 1000000, 250000, 0, 0, 0};
}

// A forced order wins. After that the newer form goes by bit 0x20 of the capabilities, while the
// older form ignores them and goes by model and camera count, so changing "cameras" can change the
// order.
bool TkScenario::LittleEndian() const {
    if (byteOrder != ByteOrder::Auto) return byteOrder == ByteOrder::Little;
    if (newForm) return (capabilities & 0x20) != 0;
    return zr_model::Traits(model).LittleEndianWith(cameras);
}

// The first match in list order wins, and a fault without a code matches every message. The
// pointer leads into the faults list and is not valid after the list changes.
const TkFault* TkScenario::FaultFor(const std::string& code, FaultKind kind) const {
    for (const TkFault& f : faults)
        if (f.kind == kind && (f.code.empty() || f.code == code)) return &f;
    return nullptr;
}

// Looks at the kind alone, so a fault bound to a single code counts too.
bool TkScenario::HasFault(FaultKind kind) const {
    for (const TkFault& f : faults)
        if (f.kind == kind) return true;
    return false;
}

bool TkScenario::Enciphers(const std::string& code) const {
    return enciphered.count("all") != 0 || enciphered.count(code) != 0;
}

// Key and value are trimmed here, so callers may pass the raw halves of a line. Keys are matched
// exactly, in lower case, and a key that passes every test below is reported as unknown.
bool ApplySetting(TkScenario& s, const std::string& rawKey, const std::string& rawValue, std::string* error) {
    const std::string key = Trim(rawKey);
    const std::string value = Trim(rawValue);
    if (key.rfind("camera.", 0) == 0) {
        const std::vector<std::string> p = Split(key, ".");
        // The number must not be empty: ApplyCameraSetting takes an empty one as all cameras, so
        // "camera..size" would change every one of them.
        if (p.size() != 3 || p[1].empty()) return Fail(error, "unknown setting '" + key + "'");
        return ApplyCameraSetting(s, p[1], p[2], value, error);
    }
    // These four have a form for all cameras at once; the other camera settings need a number.
    if (key == "codec" || key == "size" || key == "audio" || key == "recorded-hours")
        return ApplyCameraSetting(s, "", key, value, error);
    // The date serves the record times read after it, so it belongs ahead of event, bookmark and
    // similar lines that give just a time of day. Dividing and multiplying by 86,400 drops the
    // time of day from the current clock.
    if (key == "record-date") {
        // "today": the UTC day the scenario is read on, so that a demo has
        // recordings on the day it is tried.
        if (value == "today") return s.recordDate = static_cast<int64_t>(std::time(nullptr)) / 86400 * 86400, true;
        return ParseDate(value, &s.recordDate) ? true : Fail(error, "record-date: expected YYYY-MM-DD or today");
    }
    if (key == "gaps")
        return ParseGaps(value, &s.gaps) ? true : Fail(error, "gaps: expected HH:MM[:SS]-HH:MM[:SS] ranges or none");
    // -1 is accepted next to the hours 0 to 23 and matches none of them.
    if (key == "duplicate-hour") return SetInt(key, value, -1, 23, &s.duplicateHour, error);
    if (key == "play-seek-ms") return SetInt(key, value, 0, 60000, &s.playSeekMs, error);
    if (key == "play-unanswered") return SetInt(key, value, 0, 1000, &s.playUnanswered, error);
    if (key == "play-position") {
        if (value == "on-jump") s.playPosition = TkScenario::PositionOrder::OnJump;
        else if (value == "first") s.playPosition = TkScenario::PositionOrder::First;
        else if (value == "after") s.playPosition = TkScenario::PositionOrder::After;
        else return Fail(error, "play-position: on-jump, first or after");
        return true;
    }
    if (key == "play-position-delay-ms") return SetInt(key, value, 0, 60000, &s.playPositionDelayMs, error);
    // Keeps the simulator off the network. "localhost" is stored as its numeric address, so the
    // host set here needs no name lookup.
    if (key == "host") {
        if (value != "127.0.0.1" && value != "::1" && value != "localhost")
            return Fail(error, "host: only loopback (127.0.0.1, ::1, localhost)");
        s.host = value == "localhost" ? "127.0.0.1" : value;
        return true;
    }
    if (key == "port") return SetInt(key, value, 0, 65535, &s.port, error);
    if (key == "audio-port") return SetInt(key, value, -1, 65535, &s.audioPort, error);
    if (key == "model") return SetInt(key, value, 0, 13, &s.model, error);
    if (key == "cameras") return SetInt(key, value, 1, kMaxCameras, &s.cameras, error);
    // -1, here and for the outputs, goes back to the count derived from the number of cameras.
    if (key == "inputs") return SetInt(key, value, -1, 16, &s.inputs, error);
    if (key == "outputs") return SetInt(key, value, -1, 4, &s.outputs, error);
    // The form decides more than one field: which word carries the variant flag in the recorder
    // description, and whether the automatic byte order comes from the capabilities or the model.
    if (key == "form") {
        if (value != "old" && value != "new") return Fail(error, "form: old or new");
        s.newForm = value == "new";
        return true;
    }
    if (key == "byte-order") {
        if (value == "auto") s.byteOrder = ByteOrder::Auto;
        else if (value == "big") s.byteOrder = ByteOrder::Big;
        else if (value == "little") s.byteOrder = ByteOrder::Little;
        else return Fail(error, "byte-order: auto, big or little");
        return true;
    }
    if (key == "capabilities") return SetInt(key, value, 0, 0xFFFFFFFFll, &s.capabilities, error);
    if (key == "variant") {
        if (value != "d" && value != "f") return Fail(error, "variant: expected d or f");
        s.variantF = value == "f";
        return true;
    }
    if (key == "device-flags") return SetInt(key, value, 0, 0xFFFFFFFFll, &s.deviceFlags, error);
    if (key == "time-zone") return SetInt(key, value, -14 * 60, 14 * 60, &s.timeZoneMinutes, error);
    if (key == "dst-start") return ParseRule(key, value, &s.dstStart, error);
    if (key == "dst-end") return ParseRule(key, value, &s.dstEnd, error);
    if (key == "dst-bias") return SetInt(key, value, -120, 120, &s.dstBias, error);
    // In seconds, up to ten years of 365 days either way, which is 315,360,000.
    if (key == "clock-offset") return SetInt(key, value, -86400ll * 3650, 86400ll * 3650, &s.clockOffsetSeconds, error);
    // Each line adds one account; names are not compared with those already in the list.
    if (key == "user") {
        TkAccount a;
        if (!ParseAccount(value, &a, error)) return false;
        s.accounts.push_back(a);
        return true;
    }
    if (key == "unknown-user-code") return SetInt(key, value, 0, 0xFFFFFFFFll, &s.unknownUserCode, error);
    if (key == "wrong-password-code") return SetInt(key, value, 0, 0xFFFFFFFFll, &s.wrongPasswordCode, error);
    if (key == "busy-code") return SetInt(key, value, 0, 0xFFFFFFFFll, &s.busyCode, error);
    if (key == "max-users") return SetInt(key, value, 1, 300, &s.maxUsers, error);
    if (key == "ignore") return ApplyCodeList(value, &s.ignore, error, key);
    if (key == "encipher") return ApplyCodeList(value, &s.enciphered, error, key);
    if (key == "fps") return SetInt(key, value, 1, 60, &s.fps, error);
    if (key == "gop") return SetInt(key, value, 1, 120, &s.gop, error);
    if (key == "stamp") {
        if (value != "clock" && value != "counter") return Fail(error, "stamp: clock or counter");
        s.stampCounter = value == "counter";
        return true;
    }
    if (key == "stream-flag") return SetInt(key, value, 0, 0xFFFFFFFFll, &s.streamFlag, error);
    if (key == "keep-alive-ms") return SetInt(key, value, 0, 3600000, &s.keepAliveMs, error);
    if (key == "input-states") return SetInt(key, value, 0, 0xFFFFFFFFll, &s.inputStates, error);
    if (key == "output-states") return SetInt(key, value, 0, 0xFFFFFFFFll, &s.outputStates, error);
    if (key == "sensor-link") {
        // "INPUT:OUTPUT-MASK:CAMERA-MASK"
        const std::vector<std::string> p = Split(value, ":");
        long long in = 0, out = 0, cams = 0;
        if (p.size() != 3 || !ParseInt(p[0], 0, 15, &in) || !ParseInt(p[1], 0, 0xFFFFFFFFll, &out) ||
            !ParseInt(p[2], 0, 0xFFFFFFFFll, &cams))
            return Fail(error, "sensor-link: expected INPUT(0-15):OUTPUT-MASK:CAMERA-MASK");
        // Grows the list up to this input and fills any inputs skipped with empty links.
        // "3:0x1:0x2" on an empty list makes four entries, the last {1, 2}; a second line for the
        // same input replaces its link.
        if (s.sensorLinks.size() <= size_t(in)) s.sensorLinks.resize(size_t(in) + 1, {0, 0});
        s.sensorLinks[size_t(in)] = {static_cast<uint32_t>(out), static_cast<uint32_t>(cams)};
        return true;
    }
    if (key == "storage") {
        const std::vector<std::string> p = Words(value);
        // The number has to be exact, since all seven words of the storage record are set
        // together.
        if (p.size() != 7) return Fail(error, "storage: seven numbers");
        for (size_t i = 0; i < 7; ++i)
            if (!SetInt(key, p[i], 0, 0xFFFFFFFFll, &s.storage[i], error)) return false;
        return true;
    }
    if (key == "talk") {
        if (value != "accept" && value != "refuse") return Fail(error, "talk: accept or refuse");
        s.talkRefused = value == "refuse";
        return true;
    }
    if (key == "talk-codec") return SetInt(key, value, 0, 255, &s.talkCodec, error);
    if (key == "update-reply") {
        const std::vector<std::string> p = Split(value, ":");
        static const std::pair<const char*, UpdateReply> kinds[] = {{"ack", UpdateReply::Ack},
                                                                    {"fail", UpdateReply::Fail},
                                                                    {"pending", UpdateReply::Pending},
                                                                    {"refuse", UpdateReply::Refuse},
                                                                    {"none", UpdateReply::None}};
        for (const auto& [name, kind] : kinds)
            if (!p.empty() && p[0] == name) {
                s.updateReply = kind;
                // Cleared first, so that a code from an earlier setting does not stay on: after
                // "refuse:5", a plain "refuse" has code 0.
                s.updateRefuseCode = 0;
                return p.size() < 2 || SetInt(key, p[1], 0, 0xFFFFFFFFll, &s.updateRefuseCode, error);
            }
        return Fail(error, "update-reply: ack, fail, pending, refuse[:CODE] or none");
    }
    if (key == "fault") {
        // Faults add up over several lines. "none" drops everything listed so far, even within the
        // same value, so "none late@241" leaves just that one.
        for (const std::string& w : Words(value)) {
            if (w == "none") {
                s.faults.clear();
                continue;
            }
            // When there is no @, find gives npos and substr takes the whole word as the kind. The
            // code then stays empty, which FaultFor matches with any message.
            const size_t at = w.find('@');
            TkFault f{};
            if (!ParseFaultKind(w.substr(0, at), &f.kind)) return Fail(error, "fault: unknown kind '" + w + "'");
            if (at != std::string::npos) {
                f.code = w.substr(at + 1);
                if (f.code.size() != 3 || f.code.find_first_not_of("0123456789") != std::string::npos)
                    return Fail(error, "fault: '" + f.code + "' is not a three-digit code");
            }
            s.faults.push_back(f);
        }
        return true;
    }
    if (key == "split-bytes") return SetInt(key, value, 1, 3, &s.splitBytes, error);
    if (key == "piece-bytes") return SetInt(key, value, 1, 4096, &s.pieceBytes, error);
    if (key == "piece-delay-ms") return SetInt(key, value, 0, 1000, &s.pieceDelayMs, error);
    if (key == "late-ms") return SetInt(key, value, 0, 120000, &s.lateMs, error);
    if (key == "short-length") return SetInt(key, value, 0, 3, &s.shortLengthValue, error);
    if (key == "unknown-code") {
        if (value.size() != 3 || value.find_first_not_of("0123456789") != std::string::npos)
            return Fail(error, "unknown-code: three digits");
        s.unknownCode = value;
        return true;
    }
    if (key == "max-connections") return SetInt(key, value, 1, 300, &s.maxConnections, error);
    if (key == "ports") return SetInt(key, value, 1, 300, &s.ports, error);
    if (key == "search-records") return SetInt(key, value, 0, 1000, &s.searchRecords, error);
    if (key == "search-page-size") return SetInt(key, value, 1, 1000, &s.searchPageSize, error);
    if (key == "event" || key == "bookmark" || key == "protect" || key == "atmpos" || key == "smart-hit")
        return ApplySearchRecord(s, key, value, error);
    if (key == "setup-version") return SetInt(key, value, 0, 0xFFFFFFFFll, &s.setupVersion, error);
    if (key == "setup-design") {
        // An empty value skips the check, so a design set earlier can be taken back.
        if (!value.empty() && !IsSetupDesign(value))
            return Fail(error, "setup-design: " + value + " is no setup design");
        s.setupDesign = value;
        return true;
    }
    if (key == "setup-files") {
        s.setupFiles.clear();
        std::string item;
        // The added space ends the last name, so the loop needs no extra step after it. Empty
        // items from double separators are skipped, and the new list replaces the old one.
        for (char ch : value + " ") {
            if (ch == ' ' || ch == ',') {
                if (item.size() > 31) return Fail(error, "setup-files: names of at most 31 bytes");
                if (!item.empty()) s.setupFiles.push_back(item);
                item.clear();
            } else {
                item.push_back(ch);
            }
        }
        return true;
    }
    // A false result with a reason is a bad value. Without a reason the key was not recognised,
    // and it goes on to the tests below to end as an unknown setting.
    if (key.rfind("event-report", 0) == 0) {
        std::string why;
        if (ApplyEventReportSetting(s, key, value, &why)) return true;
        if (!why.empty()) return Fail(error, why);
    }
    if (key == "quiet") return SetBool(key, value, &s.quiet, error);
    if (key == "export-model") {
        if (value.empty() || value.size() > 8) return Fail(error, "export-model: 1 to 8 characters");
        s.exportStream.model = value;
        return true;
    }
    if (key == "export-version") {
        // -1 stands for automatic and cannot be entered as a number, because the range below
        // starts at 0.
        if (Trim(value) == "auto") {
            s.exportStream.version = -1;
            return true;
        }
        return SetInt(key, value, 0, 5, &s.exportStream.version, error);
    }
    if (key == "export-records") return SetInt(key, value, 1, 100000, &s.exportStream.records, error);
    if (key == "export-head-rewrite") return SetBool(key, value, &s.exportStream.headRewrite, error);
    if (key == "export-fault") {
        using F = TkExport::Fault;
        // One export fault holds at a time, so a new value replaces the last, unlike the list kept
        // under "fault".
        if (value == "none") s.exportStream.fault = F::None;
        else if (value == "no-data") s.exportStream.fault = F::NoData;
        else if (value == "fail") s.exportStream.fault = F::Fail;
        else if (value == "stall") s.exportStream.fault = F::Stall;
        else return Fail(error, "export-fault: none, no-data, fail or stall");
        return true;
    }
    if (key == "export-fault-exports") return SetInt(key, value, 0, 100000, &s.exportStream.faultExports, error);
    if (key == "export-empty-cameras") return SetInt(key, value, 0, 0xFFFFFFFFll, &s.exportStream.emptyCameras, error);
    return Fail(error, "unknown setting '" + key + "'");
}

// Reads one setting per line and stops at the first bad one.
bool LoadScenarioText(TkScenario& s, const std::string& text, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank lines and comment lines count too, so the number in an error matches what an
        // editor shows.
        ++number;
        // A # starts a comment anywhere in the line, even inside a value. An atmpos text that
        // needs one has to write it as \x23.
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        if (Trim(line).empty()) continue;
        // Only the first equals sign splits the line, so a value may contain more of them.
        const size_t eq = line.find('=');
        std::string why;
        // An accepted setting goes on to the next line; both kinds of failure fall through to the
        // return below with their reason in `why`.
        if (eq == std::string::npos) why = "expected key = value";
        else if (!ApplySetting(s, line.substr(0, eq), line.substr(eq + 1), &why)) {
        } else continue;
        return Fail(error, "line " + std::to_string(number) + ": " + why);
    }
    return true;
}

bool LoadScenarioFile(TkScenario& s, const std::string& path, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return Fail(error, "cannot read scenario file '" + path + "'");
    std::ostringstream text;
    text << f.rdbuf();
    std::string why;
    if (!LoadScenarioText(s, text.str(), &why)) return Fail(error, path + ": " + why);
    return true;
}

// Takes the arguments without the program name, because anything in an option's place that does
// not start with "--" is an error.
bool ParseCommandLine(TkScenario& s, const std::vector<std::string>& args, std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0 || a.size() < 3) return Fail(error, "unexpected argument '" + a + "'");
        std::string key = a.substr(2), value;
        // Both "--port=0" and "--port 0" work. In the second form the next argument is taken as it
        // is, so a negative value such as -1 needs no special form.
        const size_t eq = key.find('=');
        if (eq != std::string::npos) {
            value = key.substr(eq + 1);
            key.erase(eq);
        } else {
            if (i + 1 >= args.size()) return Fail(error, "option --" + key + " needs a value");
            value = args[++i];
        }
        // The file is loaded at its place among the options: those after it override what it sets,
        // and those before it can be overridden by it. Only the command line knows this key, so a
        // scenario file cannot load another.
        if (key == "scenario") {
            if (!LoadScenarioFile(s, value, error)) return false;
        } else if (!ApplySetting(s, key, value, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace tk_recorder
