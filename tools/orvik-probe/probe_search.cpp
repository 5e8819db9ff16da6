/*
 * Parses search options, then runs one search against site 0 and prints what comes back.
 * ParseSearchOption stores one option at a time, CheckSearchOptions judges the finished set, and
 * RunSearch picks the function for the kind. The searches note how many replies are recorded, send
 * a request, and pump through WaitFor until the count grows, so an old reply is not taken for the
 * new one. Event and AtmPos then walk through the asked pages with a CTabPager. The replies
 * themselves are kept by the objects in SearchParts.
 */
#include "tools/orvik-probe/probe_search.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "imports/yarrik/common_api.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/search_records.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/motion/motion_detector.h"
#include "platform/win/byte_order.h"
#include "testing/client_host/client_host_doubles.h"

namespace probe {

namespace {

constexpr int kSite = 0;
constexpr uint32_t kAllChannels = 0xFFFFFFFF;  // the event search's "all channels"
constexpr int kSmartStepSeconds = 60;
constexpr int64_t kLongestSearch = 31 * 86400;
constexpr int kLogNextBlock = 753;
constexpr int kEventNextPage = 723, kEventPreviousPage = 724;
constexpr int kDayMinutes = 1440;
// Smart-search kinds of the recorder models: "351" steps, the client's own
// detector on "353"/"354" pictures, "356" steps.
constexpr int kSmartByPictures = 2, kSmartWithDirections = 3;

// A whole block of "752" asks for the next one: 100 records for log kind 3,
// 30 for the others.
size_t LogBlock(int logKind) { return logKind == 3 ? 100 : 30; }

bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

// Takes a whole decimal number within low..high and writes *value only then. strtol stops at the
// first other character, so "12x" leaves end at the x and fails; an overflowing number comes back
// as a limit of long, which the ranges used here refuse.
bool ParseNumber(const std::string& text, long low, long high, int* value) {
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end || n < low || n > high) return false;
    *value = static_cast<int>(n);
    return true;
}

// YYYY-MM-DD, or a whole local time.
bool ParseDay(const std::string& text, win::SYSTEMTIME* out) {
    // A bare date has ten characters and means midnight: 2024-05-01 is read as
    // 2024-05-01T00:00:00.
    if (text.size() == 10) return ParseLocalTime(text + "T00:00:00", out);
    return ParseLocalTime(text, out);
}

uint32_t ToTime(const win::SYSTEMTIME& local) { return static_cast<uint32_t>(CCommonAPI::GetTime(local, 0)); }

std::string MinuteText(int minute) {
    char text[8];
    // Minute 805 gives 13:25; the modulo keeps the hour below 24 for minutes past the day's 1440.
    std::snprintf(text, sizeof text, "%02d:%02d", minute / 60 % 24, minute % 60);
    return text;
}

// Pumps until `done` holds; false after `seconds`.
bool WaitFor(const SearchParts& p, const std::function<bool()>& done, int seconds) {
    // Twenty rounds of pump(50) stand for a second, so a timeout of 5 gives 100 rounds. done is
    // tested before each pump and once more at the end, so a reply that comes in the last round
    // still counts.
    for (int i = 0; i < seconds * 20; ++i) {
        if (done()) return true;
        p.pump(50);
    }
    return done();
}

void NoAnswer(const SearchParts& p, const char* what) { p.printer.Line(std::string(what) + ": no answer"); }

// The month of the date: its recorded days ("321") or its days with log
// entries ("742").
bool Calendar(const SearchOptions& o, const SearchParts& p, int timeout, bool log) {
    const char* what = log ? "log-calendar" : "calendar";
    const size_t before = p.view.MonthInfos().size();
    if (log) p.facade.RequestLogList(kSite, o.from);
    else p.facade.RequestRecordTable(kSite, o.from);
    if (!WaitFor(
            p, [&] { return p.view.MonthInfos().size() > before; }, timeout)) {
        NoAnswer(p, what);
        return false;
    }
    const tagMonthInfo month = p.view.MonthInfos().back();
    int days = 0;
    for (int d = 1; d <= 31; ++d) {
        if (!month.day[d]) continue;
        char text[64];
        std::snprintf(text, sizeof text, "%s %04d-%02d-%02d %s", what, o.from.wYear, o.from.wMonth, d,
                      log ? "logged" : "recorded");
        p.printer.Line(text);
        ++days;
    }
    p.printer.Line(std::string(what) + ": " + std::to_string(days) + " days " + (log ? "logged" : "recorded"));
    return true;
}

bool DayTable(const SearchOptions& o, const SearchParts& p, int timeout) {
    // Two lists can answer: a day with recordings adds to dayTables, one without adds to the
    // view's TimeTables. Both sizes are noted, and growth in either ends the wait.
    const size_t tables = p.dayTables.size(), empties = p.view.TimeTables().size();
    p.facade.SearchByTime(kSite, o.from);
    if (!WaitFor(
            p, [&] { return p.dayTables.size() > tables || p.view.TimeTables().size() > empties; }, timeout)) {
        NoAnswer(p, "day-table");
        return false;
    }
    if (p.dayTables.size() == tables) {
        p.printer.Line("day-table: no recordings that day");
        return true;
    }
    const orvik::tagTimeTable& table = p.dayTables.back();
    int runs = 0;
    for (int c = 0; c < orvik::TIME_TABLE_CAMERAS; ++c) {
        // The day's minutes, then the hour that repeats when summer time ends.
        for (int m = 0; m < orvik::TIME_TABLE_MINUTES;) {
            if (!table.byMinute[c][m]) {
                ++m;
                continue;
            }
            // A run stops at the end of its part, so one from minute 1430 to 1450 prints as
            // 23:50-23:59 and a second line for the repeated hour. end is the last recorded
            // minute, not the one after it.
            const int part = m < kDayMinutes ? kDayMinutes : orvik::TIME_TABLE_MINUTES;
            int end = m;
            while (end + 1 < part && table.byMinute[c][end + 1]) ++end;
            p.printer.Line("day-table channel " + std::to_string(c) + " " + MinuteText(m) + "-" + MinuteText(end) +
                           (m >= kDayMinutes ? " (repeated hour)" : ""));
            ++runs;
            m = end + 1;
        }
    }
    p.printer.Line("day-table: " + std::to_string(runs) + " recorded runs");
    return true;
}

const char* PageName(PageMove move) { return move == PageMove::Next ? "next" : "previous"; }

// The page number and the moves the event and ATM/POS tabs allow. A page
// counts only when its reply has records: an empty reply leaves the shown
// page and its number. The event tab also stops at the search's end and,
// after an empty page, keeps the number of the page a "previous" brings back.
class CTabPager {
public:
    explicit CTabPager(bool eventTab) : m_eventTab(eventTab) {}
    // A reply to the first request (no move) or to a move.
    void Reply(size_t records, bool countValid, bool pastEnd, const PageMove* move) {
        // Set ahead of the empty check, because a reply without records can also report the
        // search's end.
        if (m_eventTab) m_lastPage = pastEnd;
        if (records == 0) {
            // Remembers that the tab still shows the old page although the move led to an empty
            // one. From page 2, an empty next keeps 2, and the previous that follows brings page 2
            // back and only clears the flag instead of counting down to 1.
            if (m_eventTab && countValid) m_emptyReply = true;
            return;
        }
        m_shownRows = records;
        if (!move) return;
        if (*move == PageMove::Next) ++m_page;
        else if (m_eventTab && m_emptyReply) m_emptyReply = false;
        else --m_page;
    }
    // After an empty first reply both moves are refused: the page is 1 and no rows are shown.
    bool Allows(PageMove move) const {
        if (move == PageMove::Previous) return m_page > 1;
        return m_shownRows > 0 && !m_lastPage;
    }
    int Page() const { return m_page; }

private:
    bool m_eventTab;
    int m_page = 1;
    size_t m_shownRows = 0;
    bool m_lastPage = false;
    bool m_emptyReply = false;
};

// "event: 2 records on the first page", "... on page 3", or the page the
// tab keeps showing after an empty reply.
std::string PageLine(const char* kind, size_t records, const CTabPager& pager, const PageMove* move) {
    const std::string head = std::string(kind) + ": " + std::to_string(records) + " records";
    if (!move) return head + " on the first page";
    // Reply must have run for this answer already, since Page() gives the number after the move.
    if (records == 0)
        return head + " on the " + PageName(*move) + " page, page " + std::to_string(pager.Page()) + " stays shown";
    return head + " on page " + std::to_string(pager.Page());
}

bool Event(const SearchOptions& o, const SearchParts& p, int timeout) {
    // The request carries only a start, so the end goes to the tabs, whose replies come with a
    // pastEnd flag.
    if (o.hasTo) p.tabs.SetSearchEnd(orvik::SearchTab::Event, ToTime(o.to));
    size_t before = p.tabs.EventReplies().size();
    p.facade.StartEventSearch(kSite, ToTime(o.from), o.channel < 0 ? kAllChannels : uint32_t(o.channel),
                              uint32_t(o.eventType));
    CTabPager pager(true);
    const PageMove* asked = nullptr;
    // Each round handles one reply and then sends at most one move, so n moves take n + 1 replies.
    // With "next,previous", round 0 reads the first page and asks next, round 1 asks previous, and
    // round 2 finds no move left.
    for (size_t move = 0;; ++move) {
        if (!WaitFor(
                p, [&] { return p.tabs.EventReplies().size() > before; }, timeout)) {
            NoAnswer(p, "event");
            return false;
        }
        const auto reply = p.tabs.EventReplies().back();
        for (const orvik::tagEventLogRecord& r : reply.records)
            p.printer.Line("event " + LocalTimeText(r.dwTime) + " channel " + std::to_string(r.dwChannel) + " " +
                           (r.dwType == 2   ? "motion"
                            : r.dwType == 1 ? "sensor"
                                            : "type " + std::to_string(r.dwType)));
        pager.Reply(reply.records.size(), reply.countValid != 0, reply.pastEnd != 0, asked);
        p.printer.Line(PageLine("event", reply.records.size(), pager, asked) +
                       (reply.pastEnd ? ", the search's end reached" : ""));
        if (move >= o.pages.size()) return true;
        asked = &o.pages[move];
        // A refused move ends the search as a success and drops the moves after it.
        if (!pager.Allows(*asked)) {
            p.printer.Line(std::string("event: no ") + PageName(*asked) + " page");
            return true;
        }
        before = p.tabs.EventReplies().size();
        p.printer.Line(std::string("event: asking the ") + PageName(*asked) + " page");
        p.facade.SendSiteCommand(kSite, *asked == PageMove::Next ? kEventNextPage : kEventPreviousPage);
    }
}

bool Log(const SearchOptions& o, const SearchParts& p, int timeout) {
    const uint32_t from = ToTime(o.from);
    const uint32_t to = o.hasTo ? ToTime(o.to) : from + 86399;
    p.tabs.SetSearchEnd(orvik::SearchTab::Log, to);
    const size_t block = LogBlock(p.facade.GetLogKind(kSite));
    size_t found = 0;
    // One request a day, the first from the start's time of day; each
    // whole block of a day asks for the next.
    for (uint32_t t = from; t < to || t == from; t += 86400) {
        size_t before = p.tabs.LogReplies().size();
        const std::time_t tt = static_cast<std::time_t>(t);
        std::tm tm{};
        localtime_r(&tt, &tm);
        win::SYSTEMTIME day{};
        // tm counts years from 1900 and months from 0, while SYSTEMTIME holds the full year and
        // months from 1: tm_year 124 and tm_mon 4 become 2024 and 5.
        day.wYear = uint16_t(tm.tm_year + 1900);
        day.wMonth = uint16_t(tm.tm_mon + 1);
        day.wDay = uint16_t(tm.tm_mday);
        day.wHour = uint16_t(tm.tm_hour);
        day.wMinute = uint16_t(tm.tm_min);
        day.wSecond = uint16_t(tm.tm_sec);
        p.facade.StartLogSearch(kSite, day, 0, 0);
        for (;;) {
            if (!WaitFor(
                    p, [&] { return p.tabs.LogReplies().size() > before; }, timeout)) {
                NoAnswer(p, "log");
                return false;
            }
            const auto reply = p.tabs.LogReplies().back();
            for (const std::vector<uint8_t>& r : reply.records) {
                char code[16];
                // A record starts with the code in bytes 0 to 3 and the time in bytes 4 to 7, both
                // little-endian.
                std::snprintf(code, sizeof code, "0x%08x", win::LoadLE32(r.data()));
                p.printer.Line("log " + LocalTimeText(win::LoadLE32(r.data() + 4)) + " code " + code);
            }
            found += reply.records.size();
            // Fewer records than count is taken as the search's end. With a block of 30, count 30
            // with 30 records asks for more, 30 with 12 stops, and a count of 18 stops because the
            // block is not whole.
            const bool pastEnd = reply.records.size() < static_cast<size_t>(reply.count);
            if (pastEnd || reply.count < static_cast<int>(block)) break;
            before = p.tabs.LogReplies().size();
            p.facade.SendSiteCommand(kSite, kLogNextBlock);
        }
        // A span of 86399 or 86400 seconds takes one request, while 90000 takes a second one that
        // starts a day later. The t == from test in the loop lets a search with equal ends send
        // its request.
        if (to - t < 86400) break;
    }
    p.printer.Line("log: " + std::to_string(found) + " records");
    return true;
}

// Kind 2: the recorder sends one recorded picture per request ("353" the
// first, "354" each next) and the client's detector compares each with the
// one before; a changed picture is a hit.
bool SmartByPictures(const SearchOptions& o, const SearchParts& p, int timeout, uint32_t from, uint32_t to) {
    orvik::CServerControlTK& tk = p.facade.GetTkClient();
    const win::UINT connection = p.facade.TkConnection(kSite);
    const uint32_t mask = 1u << o.channel;
    tagMotionContext* detector = MotionCreate(2592, 1952);
    if (!detector) return false;
    uint32_t area[kMotionMaskWords] = {};
    // Sets the low kMotionAreaColumns bits of each row, so every cell is watched; four columns
    // would give 0xF.
    for (int r = 0; r < kMotionAreaRows; ++r) area[r] = (1u << kMotionAreaColumns) - 1;
    MotionSetup(detector, 0, kMotionDefaultThreshold, area);
    size_t seen = p.tabs.Frames().size(), hits = 0, pictures = 0;
    bool answered = true;
    tk.SendSmartSearch353(connection, from, mask, 1);
    for (;;) {
        const auto finished = [&] { return p.tabs.Called("OnSearchFinished"); };
        // The wait also ends when the search is reported finished; the frame count then tells
        // whether a picture came with it.
        if (!WaitFor(
                p, [&] { return p.tabs.Frames().size() > seen || finished(); }, timeout)) {
            answered = false;
            break;
        }
        const std::vector<clienthost::RecordedSmartFrame> frames = p.tabs.Frames();
        if (frames.size() == seen) break;  // the recorder has no further picture
        // The newest picture stays whole until the one after next arrives.
        const clienthost::RecordedSmartFrame& f = frames.back();
        seen = frames.size();
        ++pictures;
        if (f.decoded && f.picture && MotionDetect(detector, nullptr, f.picture, f.width, f.width, f.height)) {
            p.printer.Line("smart hit " + LocalTimeText(f.time));
            ++hits;
        }
        // The second test bounds the loop even if the recorder's times stop advancing: from 100 to
        // 110 it ends after 11 pictures at the latest.
        if (f.time >= to || pictures > to - from) break;
        // Asks from one second past the last picture, 1001 after 1000, and never from before the
        // start.
        tk.SendSmartSearch354(connection, std::max(f.time + 1, from), mask, 1);
    }
    // The loop is left by break, not by return, so the detector is freed even when an answer fails
    // to come.
    MotionDestroy(detector);
    if (!answered) {
        NoAnswer(p, "smart");
        return false;
    }
    p.printer.Line("smart: " + std::to_string(pictures) + " pictures compared, " + std::to_string(hits) + " hits");
    return true;
}

bool Smart(const SearchOptions& o, const SearchParts& p, int timeout) {
    const uint32_t from = ToTime(o.from);
    // The end is inclusive, so without --to the search is a single step of 60 seconds.
    const uint32_t to = o.hasTo ? ToTime(o.to) : from + kSmartStepSeconds - 1;
    const int kind = p.facade.GetSmartSearchKind(kSite);
    if (kind == kSmartByPictures) return SmartByPictures(o, p, timeout, from, to);
    // The whole picture: every cell of the area grid.
    uint8_t area[orvik::TK_SMART_AREA_SIZE];
    std::memset(area, 1, sizeof area);
    orvik::CServerControlTK& tk = p.facade.GetTkClient();
    const win::UINT connection = p.facade.TkConnection(kSite);
    size_t hits = 0;
    // One step is answered before the next is asked. An end of from + 119 gives two steps, the
    // first up to from + 59 and the second from from + 60 to from + 119.
    for (uint32_t t = from; t <= to; t += kSmartStepSeconds) {
        const size_t before = p.tabs.SmartReplies().size();
        const uint32_t end = t + kSmartStepSeconds - 1;
        // This request takes the camera as a bit mask, the other as a number: channel 3 goes out
        // as 8 here and as 3 there.
        if (kind == kSmartWithDirections)
            tk.SendSmartSearch356(connection, t, end, 1u << o.channel, uint32_t(o.sensitivity), 0, area);
        else tk.SendSmartSearch351(connection, t, end, uint32_t(o.channel), uint32_t(o.sensitivity), area);
        if (!WaitFor(
                p, [&] { return p.tabs.SmartReplies().size() > before; }, timeout)) {
            NoAnswer(p, "smart");
            return false;
        }
        const std::vector<uint32_t> found = p.tabs.SmartReplies().back();
        for (uint32_t hit : found) p.printer.Line("smart hit " + LocalTimeText(hit));
        hits += found.size();
    }
    p.printer.Line("smart: " + std::to_string(hits) + " hits");
    return true;
}

bool AtmPos(const SearchOptions& o, const SearchParts& p, int timeout) {
    // Byte offsets of the start and end times in the query, each four bytes little-endian; the
    // rest of it stays zero.
    constexpr int kFromAt = 128, kToAt = 132;
    uint8_t condition[orvik::TK_ATMPOS_QUERY_SIZE] = {};
    uint8_t item[orvik::TK_ATMPOS_EXTRA_SIZE] = {};
    const uint32_t from = ToTime(o.from);
    win::StoreLE32(condition + kFromAt, from);
    win::StoreLE32(condition + kToAt, o.hasTo ? ToTime(o.to) : from + 86399);
    // Copies at most one byte less than the buffer holds, so the zero fill leaves a terminator
    // after the longest text.
    std::memcpy(item, o.text.data(), std::min(o.text.size(), sizeof item - 1));
    // All channels: the cameras of the site the user may see.
    const uint32_t mask = o.channel < 0 ? p.store.GetViewableCameraMask(kSite, 1) : 1u << o.channel;
    size_t before = p.tabs.AtmPosReplies().size();
    p.facade.SendAtmPos851(kSite, o.text.empty() ? 0 : 1, mask, condition, item);
    // With false the pager ignores the end and empty-page flags, so an empty next from page 2
    // followed by a previous with records shows page 1.
    CTabPager pager(false);
    const PageMove* asked = nullptr;
    for (size_t move = 0;; ++move) {
        if (!WaitFor(
                p, [&] { return p.tabs.AtmPosReplies().size() > before; }, timeout)) {
            NoAnswer(p, "atmpos");
            return false;
        }
        const auto reply = p.tabs.AtmPosReplies().back();
        for (const orvik::tagAtmPosRecord& r : reply.records) {
            // strnlen bounds the read, as a text that fills szText has no terminating zero.
            const std::string text(r.szText, strnlen(r.szText, sizeof r.szText));
            p.printer.Line("atmpos " + LocalTimeText(r.dwTime) + " channel " + std::to_string(r.dwChannel) + " \"" +
                           text + "\"");
        }
        pager.Reply(reply.records.size(), false, false, asked);
        p.printer.Line(PageLine("atmpos", reply.records.size(), pager, asked));
        if (move >= o.pages.size()) return true;
        asked = &o.pages[move];
        if (!pager.Allows(*asked)) {
            p.printer.Line(std::string("atmpos: no ") + PageName(*asked) + " page");
            return true;
        }
        before = p.tabs.AtmPosReplies().size();
        p.printer.Line(std::string("atmpos: asking the ") + PageName(*asked) + " page");
        orvik::CServerControlTK& tk = p.facade.GetTkClient();
        if (*asked == PageMove::Next) tk.SendAtmPos852(p.facade.TkConnection(kSite), mask);
        else tk.SendAtmPos853(p.facade.TkConnection(kSite), mask);
    }
}

}  // namespace

// Succeeds only on the full form. The %c is there to catch a leftover character: a text with a Z
// at its end yields 7 fields instead of 6 and is refused. *out is written only after the checks,
// so a failure leaves it unchanged.
bool ParseLocalTime(const std::string& text, win::SYSTEMTIME* out) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &sec, &tail) != 6) return false;
    if (y < 1971 || y > 2037 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 59) return false;
    *out = win::SYSTEMTIME{};
    out->wYear = uint16_t(y);
    out->wMonth = uint16_t(mo);
    out->wDay = uint16_t(d);
    out->wHour = uint16_t(h);
    out->wMinute = uint16_t(mi);
    out->wSecond = uint16_t(sec);
    return true;
}

// Uses the host's time zone and the form ParseLocalTime reads, so a printed time can be given back
// as --from.
std::string LocalTimeText(int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    return text;
}

// Tells three outcomes apart: true when the option was stored, false with a message when its value
// is bad, and false with an empty error when the key is not a search option, so that a caller can
// try it elsewhere.
bool ParseSearchOption(const std::string& key, const std::string& value, SearchOptions* out, std::string* error) {
    error->clear();
    if (key == "--search") {
        static const std::pair<const char*, SearchKind> kinds[] = {{"calendar", SearchKind::Calendar},
                                                                   {"log-calendar", SearchKind::LogCalendar},
                                                                   {"day-table", SearchKind::DayTable},
                                                                   {"event", SearchKind::Event},
                                                                   {"log", SearchKind::Log},
                                                                   {"smart", SearchKind::Smart},
                                                                   {"atmpos", SearchKind::AtmPos}};
        for (const auto& [name, kind] : kinds)
            if (value == name) {
                out->kind = kind;
                return true;
            }
        return Fail(error, "--search: one of calendar, log-calendar, day-table, event, log, smart, atmpos");
    }
    if (key == "--date" || key == "--from" || key == "--to") {
        win::SYSTEMTIME* at = key == "--to" ? &out->to : &out->from;
        if (!(key == "--date" ? ParseDay(value, at) : ParseLocalTime(value, at)))
            return Fail(error, key + ": expected " + (key == "--date" ? "YYYY-MM-DD" : "YYYY-MM-DDTHH:MM:SS") +
                                   ", got '" + value + "'");
        (key == "--to" ? out->hasTo : out->hasFrom) = true;
        return true;
    }
    if (key == "--channel") {
        if (value == "all") {
            out->channel = -1;
            return true;
        }
        return ParseNumber(value, 0, 23, &out->channel) ? true : Fail(error, "--channel: 0..23 or all");
    }
    if (key == "--type") {
        // These are request codes; the records in a reply use others, where Event prints 1 as
        // sensor and 2 as motion.
        if (value == "all") out->eventType = 1;
        else if (value == "motion") out->eventType = 2;
        else if (value == "sensor") out->eventType = 3;
        else return Fail(error, "--type: all, motion or sensor");
        return true;
    }
    if (key == "--text") {
        // The size includes the terminating zero that AtmPos keeps, so the longest text is one
        // byte shorter.
        if (value.size() >= orvik::TK_ATMPOS_EXTRA_SIZE) return Fail(error, "--text: at most 51 bytes");
        out->text = value;
        return true;
    }
    if (key == "--pages") {
        // Gathers the moves apart from out, so a bad word leaves the former pages alone. An empty
        // word is bad too: "next," reads an empty word after its comma and is refused.
        std::vector<PageMove> moves;
        size_t at = 0;
        for (;;) {
            const size_t comma = value.find(',', at);
            const std::string word = value.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            if (word == "next") moves.push_back(PageMove::Next);
            else if (word == "previous") moves.push_back(PageMove::Previous);
            else return Fail(error, "--pages: next and previous, separated by commas");
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        if (moves.size() > 100) return Fail(error, "--pages: at most 100 moves");
        out->pages = moves;
        return true;
    }
    if (key == "--sensitivity")
        return ParseNumber(value, 1, 10, &out->sensitivity) ? true : Fail(error, "--sensitivity: 1..10");
    return false;
}

// Meant to run after all options are stored, because they may come in any order and the rules span
// several of them.
bool CheckSearchOptions(const SearchOptions& o, std::string* error) {
    if (o.kind == SearchKind::None) {
        if (o.hasFrom || o.hasTo || !o.text.empty())
            return Fail(error, "--date, --from, --to and --text go with --search");
        return true;
    }
    if (!o.hasFrom) return Fail(error, "--search needs --date or --from");
    const bool day =
        o.kind == SearchKind::Calendar || o.kind == SearchKind::LogCalendar || o.kind == SearchKind::DayTable;
    if (day && o.hasTo) return Fail(error, "--to does not go with the calendars and the day table");
    if (!o.pages.empty() && o.kind != SearchKind::Event && o.kind != SearchKind::AtmPos)
        return Fail(error, "--pages goes with --search event and atmpos");
    // The smart search uses the channel as a shift count, where -1 would be undefined.
    if (o.kind == SearchKind::Smart && o.channel < 0) return Fail(error, "--search smart needs --channel N");
    if (!o.text.empty() && o.kind != SearchKind::AtmPos) return Fail(error, "--text goes with --search atmpos");
    if (o.hasTo) {
        if (o.kind == SearchKind::Smart && CCommonAPI::GetTime(o.to, 0) - CCommonAPI::GetTime(o.from, 0) > 86400)
            return Fail(error, "a smart search spans at most one day");
        const int64_t from = CCommonAPI::GetTime(o.from, 0), to = CCommonAPI::GetTime(o.to, 0);
        if (to < from) return Fail(error, "--to lies before --from");
        // The difference is zero or more by now: exactly 31 days, 2678400 seconds, passes and one
        // second more is refused.
        if (to - from > kLongestSearch) return Fail(error, "a search spans at most 31 days");
    }
    return true;
}

// Expects options that passed CheckSearchOptions. The timeout applies to each awaited reply, not
// to the whole search. True means that the search ran to its end, even with nothing found; false
// means no answer, a detector that could not be created, or no search kind.
bool RunSearch(const SearchOptions& options, SearchParts parts, int timeoutSeconds) {
    switch (options.kind) {
    case SearchKind::Calendar: return Calendar(options, parts, timeoutSeconds, false);
    case SearchKind::LogCalendar: return Calendar(options, parts, timeoutSeconds, true);
    case SearchKind::DayTable: return DayTable(options, parts, timeoutSeconds);
    case SearchKind::Event: return Event(options, parts, timeoutSeconds);
    case SearchKind::Log: return Log(options, parts, timeoutSeconds);
    case SearchKind::Smart: return Smart(options, parts, timeoutSeconds);
    case SearchKind::AtmPos: return AtmPos(options, parts, timeoutSeconds);
    case SearchKind::None: break;
    }
    return false;
}

}  // namespace probe
