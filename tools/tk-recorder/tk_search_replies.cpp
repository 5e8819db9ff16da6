/*
 * Turns one search request into one reply, reading times and filters from the request body and
 * records from an ITkSearchContent. AnswerSearchRequest branches on the message code, checks the
 * body's length before loading from it, and keeps in TkSearchSession what later page requests
 * need. Event, protect and ATM/POS pages are cut from a fresh query each time, while a day's log
 * is copied into the session and sent in blocks. Request fields are read little-endian; record
 * words follow the scenario's byte order, apart from list counts and log codes, whose order is
 * fixed.
 */
#include "tools/tk-recorder/tk_search_replies.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>

#include "common/recorder_model/recorder_model.h"
#include "platform/win/byte_order.h"
#include "tools/tk-recorder/tk_media_source.h"
#include "tools/tk-recorder/tk_records.h"

namespace tk_recorder {

namespace {

constexpr size_t kTimeSize = 16;
constexpr size_t kLogRecordSize = 12;
// The 12 bytes of the short record followed by a 48-byte text field.
constexpr size_t kLogRecordExSize = 60;
// Four words and a 128-byte text field; kAtmPosTextSize is the size of the query's item text, not
// of this field.
constexpr size_t kAtmPosRecordSize = 144;
constexpr size_t kAtmPosTextSize = 52;
// "851": kind, mask, condition, item text, two TK times.
constexpr size_t kAtmPosQuerySize = 6 + 176 + kAtmPosTextSize + 2 * kTimeSize;
constexpr uint32_t kEndOfData = 9;
constexpr int kSmartWidth = 176;
constexpr int kSmartHeight = 144;

// Record words in the recorder's order.
class RecordWriter {
public:
    // The flag sets the order for Word alone; BigWord and LittleWord ignore it.
    explicit RecordWriter(bool little) : m_little(little) {}
    void Word(uint32_t v) {
        uint8_t b[4];
        m_little ? win::StoreLE32(b, v) : win::StoreBE32(b, v);
        m_out.insert(m_out.end(), b, b + 4);
    }
    void BigWord(uint32_t v) {
        uint8_t b[4];
        win::StoreBE32(b, v);
        m_out.insert(m_out.end(), b, b + 4);
    }
    void LittleWord(uint32_t v) {
        uint8_t b[4];
        win::StoreLE32(b, v);
        m_out.insert(m_out.end(), b, b + 4);
    }
    // Fills exactly `field` bytes, which must be at least 1. At most field - 1 characters are
    // copied, so the text ends in a zero byte even when it is cut.
    void Text(const std::string& s, size_t field) {
        std::vector<uint8_t> f(field, 0);
        std::memcpy(f.data(), s.data(), std::min(s.size(), field - 1));
        m_out.insert(m_out.end(), f.begin(), f.end());
    }
    // Moves the buffer out, so this is the last call on a writer.
    std::vector<uint8_t> Take() { return std::move(m_out); }

private:
    bool m_little;
    std::vector<uint8_t> m_out;
};

// Returns false so that a caller can set the reason and leave in one statement; a null `error`
// drops the reason.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<int64_t>(timegm(&tm));
}

// The year limit keeps times within 32 bits: the end of 2100 is 4133980799. Days up to 31 pass for
// any month, and timegm in Utc carries the excess over, so 31 April becomes 1 May. The clock
// fields need no lower bound here because the callers load them from unsigned 16-bit words.
bool ValidDate(int year, int month, int day, int hour, int minute, int second) {
    return year >= 1970 && year <= 2100 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour < 24 &&
           minute < 60 && second < 60;
}

// The square's place in the picture of a time: it moves at each scripted
// smart hit, or every second when none is scripted.
int SquarePosition(const TkScenario& s, int64_t time) {
    // A hit counts from its own second on. With hits at 100 and 200, time 150 gives 1 change and
    // time 200 gives 2.
    const int64_t changes = s.smartHits.empty() ? time
                                                : std::count_if(s.smartHits.begin(), s.smartHits.end(),
                                                                [time](uint32_t h) { return int64_t(h) <= time; });
    return static_cast<int>(changes % kSquarePositions);
}

std::vector<uint8_t> SmartPicture(const TkScenario& s, int64_t time) {
    MediaFrameFields f;
    f.time = static_cast<uint32_t>(time);
    f.codec = 6;
    f.kind = 1;  // recorded
    f.stamp = {0, static_cast<uint32_t>(time)};
    std::shared_ptr<const VideoClip> clip = SquareClipFor(kSmartWidth, kSmartHeight);
    // The position is used as an index unchecked, so a clip must hold kSquarePositions payloads.
    // Without a clip the frame is still built, with an empty payload and size 0.
    std::vector<uint8_t> payload = clip ? clip->payloads[size_t(SquarePosition(s, time))] : std::vector<uint8_t>{};
    f.info = {static_cast<uint32_t>(payload.size()), kSmartWidth, kSmartHeight, 0};
    return BuildMediaFrame(f, payload, VideoWordsBigEndian(s, 6));
}

}  // namespace

// Reads six little-endian words from year to second, the first 12 of the 16 bytes; the caller
// checks the length. On failure *out keeps its value.
bool ReadTkTime(const uint8_t* p, int64_t* out) {
    const int year = win::LoadLE16(p), month = win::LoadLE16(p + 2), day = win::LoadLE16(p + 4);
    const int hour = win::LoadLE16(p + 6), minute = win::LoadLE16(p + 8), second = win::LoadLE16(p + 10);
    if (!ValidDate(year, month, day, hour, minute, second)) return false;
    *out = Utc(year, month, day, hour, minute, second);
    return true;
}

// Differs from ReadTkTime in the word at offset 4, the day of the week in a Windows SYSTEMTIME,
// which is skipped, so the day is at 6. Year, month and day are written even when the date is
// refused; *out is not.
bool ReadSystemTime(const uint8_t* p, int* year, int* month, int* day, int64_t* out) {
    *year = win::LoadLE16(p);
    *month = win::LoadLE16(p + 2);
    *day = win::LoadLE16(p + 6);
    const int hour = win::LoadLE16(p + 8), minute = win::LoadLE16(p + 10), second = win::LoadLE16(p + 12);
    if (!ValidDate(*year, *month, *day, hour, minute, second)) return false;
    *out = Utc(*year, *month, *day, hour, minute, second);
    return true;
}

// A code listed here needs a branch in AnswerSearchRequest, which otherwise fails with "is no
// search request".
bool IsSearchRequest(const std::string& code) {
    static const std::set<std::string> kCodes = {"321", "742", "327", "721", "723", "724", "751",
                                                 "753", "771", "773", "781", "783", "784", "785",
                                                 "351", "356", "353", "354", "851", "852", "853"};
    return kCodes.count(code) != 0;
}

bool DecodeAtmPosQuery(const std::vector<uint8_t>& b, TkAtmPosQuery* out) {
    if (!out || b.size() < kAtmPosQuerySize) return false;
    // Filled locally and moved to *out at the end, so a query with a bad time leaves *out
    // unchanged.
    TkAtmPosQuery q;
    q.kind = win::LoadLE16(b.data());
    q.channelMask = win::LoadLE32(b.data() + 2);
    std::memcpy(q.condition, b.data() + 6, sizeof q.condition);
    const char* text = reinterpret_cast<const char*>(b.data() + 6 + sizeof q.condition);
    // The text may fill its 52 bytes without a terminator, so the length is bounded.
    q.itemText.assign(text, strnlen(text, kAtmPosTextSize));
    // The times start at 6 + 176 + 52 = 234. This agrees with kAtmPosQuerySize only while
    // q.condition is 176 bytes long.
    const uint8_t* times = b.data() + 6 + sizeof q.condition + kAtmPosTextSize;
    if (!ReadTkTime(times, &q.from) || !ReadTkTime(times + kTimeSize, &q.to)) return false;
    *out = std::move(q);
    return true;
}

namespace {

// Pages count from 0. With 25 records and size 10, page 2 holds the last 5 and page 3 is empty.
template <class T>
std::vector<T> PageOf(const std::vector<T>& all, int page, int size) {
    const size_t first = static_cast<size_t>(page) * static_cast<size_t>(size);
    if (first >= all.size()) return {};
    return std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(first),
                          all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), first + size_t(size))));
}

// Rounds up: 25 records at 10 a page give 34 / 10 = 3, and no records give 0. The size must not be
// zero.
int PageCount(size_t records, int size) { return static_cast<int>((records + size_t(size) - 1) / size_t(size)); }

// The request's type numbers differ from the records': 3 asks for sensor events, which are stored
// as type 1. Other request types match all events, and channel 0xFFFFFFFF matches all channels.
bool EventMatches(const TkEventEntry& e, uint32_t channel, uint32_t type) {
    if (channel != 0xFFFFFFFF && e.channel != channel) return false;
    if (type == 2) return e.type == 2;  // motion
    if (type == 3) return e.type == 1;  // sensor
    return true;
}

// Queries the content anew with the filter of the last "721", so a page request needs no filter of
// its own. Before the first "721" the result is empty.
std::vector<TkEventEntry> SessionEvents(ITkSearchContent& content, const TkSearchSession& session) {
    std::vector<TkEventEntry> out;
    if (!session.eventAsked) return out;
    for (const TkEventEntry& e : content.Events(session.eventFrom))
        if (EventMatches(e, session.eventChannel, session.eventType)) out.push_back(e);
    return out;
}

std::vector<TkAtmPosEntry> SessionAtmPos(ITkSearchContent& content, const TkSearchSession& session, uint32_t mask) {
    std::vector<TkAtmPosEntry> out;
    if (!session.atmPosAsked) return out;
    // The span comes from the session, but the mask is passed in because "852" and "853" carry
    // their own. Mask 5 lets channels 0 and 2 through; channels from 32 up are dropped first, as
    // the shift would be undefined for them.
    for (const TkAtmPosEntry& e : content.AtmPos(session.atmPosFrom, session.atmPosTo))
        if (e.channel < 32 && (mask >> e.channel & 1)) out.push_back(e);
    return out;
}

// A list reply: the count (little-endian), then each entry as `write`
// puts it.
template <class Entry, class Write>
std::vector<uint8_t> CountedList(bool little, const std::vector<Entry>& entries, Write write) {
    RecordWriter w(little);
    w.LittleWord(static_cast<uint32_t>(entries.size()));
    for (const Entry& e : entries) write(w, e);
    return w.Take();
}

std::vector<uint8_t> EventList(bool little, const std::vector<TkEventEntry>& events) {
    return CountedList(little, events, [](RecordWriter& w, const TkEventEntry& e) {
        for (uint32_t v : {e.time, e.reserved, e.channel, e.type}) w.Word(v);
    });
}

std::vector<uint8_t> BookmarkList(bool little, const std::vector<TkBookmarkEntry>& marks) {
    return CountedList(little, marks, [](RecordWriter& w, const TkBookmarkEntry& e) {
        w.Word(e.time);
        w.Word(e.cameraMask);
    });
}

std::vector<uint8_t> ProtectList(bool little, const std::vector<TkProtectEntry>& ranges) {
    return CountedList(little, ranges, [](RecordWriter& w, const TkProtectEntry& e) {
        for (uint32_t v : {e.start, e.reserved1, e.end, e.reserved2, e.value}) w.Word(v);
    });
}

std::vector<uint8_t> AtmPosList(bool little, const std::vector<TkAtmPosEntry>& records) {
    return CountedList(little, records, [](RecordWriter& w, const TkAtmPosEntry& e) {
        w.Word(e.time);
        w.Word(e.microseconds);
        w.Word(e.channel);
        w.LittleWord(0);
        w.Text(e.text, kAtmPosRecordSize - 16);
    });
}

}  // namespace

// On success exactly one reply is added. On failure `error` gets the reason, and the replies and
// the session stay as they were, because the checks in each branch come before its changes.
bool AnswerSearchRequest(const TkScenario& s, ITkSearchContent& content, const TkMessage& m, TkSearchSession* session,
                         std::vector<TkReply>* replies, std::string* error) {
    const std::vector<uint8_t>& b = m.body;
    const bool little = s.LittleEndian();
    // At least 1, since PageCount divides by it.
    const int pageSize = std::max(1, s.searchPageSize);
    RecordWriter w(little);
    // Must succeed before a branch loads from the body, as the loads don't check the length.
    auto need = [&](size_t n) {
        return b.size() >= n ? true : Fail(error, m.code + " shorter than " + std::to_string(n));
    };
    int year = 0, month = 0, day = 0;
    int64_t t = 0, t2 = 0;

    if (m.code == "321" || m.code == "742" || m.code == "327") {
        if (!need(kTimeSize)) return false;
        if (!ReadSystemTime(b.data(), &year, &month, &day, &t))
            return Fail(error, m.code + " with a date that is none");
        if (m.code == "327") {
            std::vector<uint8_t> table = content.DayTable(t);
            // A day with nothing recorded is answered by an empty "932" instead of a table.
            if (table.empty()) replies->push_back({"932", {}});
            else replies->push_back({"328", std::move(table)});
        } else {
            std::vector<uint8_t> days = m.code == "321" ? content.RecordedDays(t) : content.LogDays(year, month);
            // The reply has 31 flags whatever length the source returned.
            days.resize(31, 0);
            replies->push_back({m.code == "321" ? "322" : "743", std::move(days)});
        }
    } else if (m.code == "721" || m.code == "723" || m.code == "724") {
        if (m.code == "721") {
            if (!need(kTimeSize + 8)) return false;
            if (!ReadTkTime(b.data(), &t)) return Fail(error, "721 with a time that is none");
            session->eventAsked = true;
            session->eventFrom = t;
            session->eventChannel = win::LoadLE32(b.data() + kTimeSize);
            session->eventType = win::LoadLE32(b.data() + kTimeSize + 4);
            session->eventPage = 0;
        }
        const std::vector<TkEventEntry> events = SessionEvents(content, *session);
        const int pages = PageCount(events.size(), pageSize);
        // May step one past the last page, where PageOf gives an empty list; further "723"
        // requests stay there. With 3 pages the index stops at 3, and a "724" from there shows
        // page 2 again.
        if (m.code == "723") session->eventPage = std::min(session->eventPage + 1, pages);
        if (m.code == "724") session->eventPage = std::max(session->eventPage - 1, 0);
        replies->push_back({"722", EventList(little, PageOf(events, session->eventPage, pageSize))});
    } else if (m.code == "751" || m.code == "753") {
        if (m.code == "751") {
            if (!need(kTimeSize + 8)) return false;
            if (!ReadSystemTime(b.data(), &year, &month, &day, &t)) return Fail(error, "751 with a time that is none");
            // The log runs from the asked time to the end of that UTC day: a request for 15:00
            // gets the remaining nine hours.
            const int64_t dayEnd = Utc(year, month, day, 0, 0, 0) + 86400;
            session->logDay.clear();
            for (TkLogEntry& e : content.Logs(t))
                if (int64_t(e.time) < dayEnd) session->logDay.push_back(std::move(e));
            // "753" goes on from this position in the copied day, so entries logged in the
            // meantime don't shift the blocks.
            session->logSent = 0;
        }
        const bool extended = zr_model::Traits(s.model).ex2555;
        const size_t block = zr_model::Traits(s.model).logBlock;
        const size_t from = std::min(session->logSent, session->logDay.size());
        // With a block of 100 and 250 entries the replies carry 100, 100, 50 and then 0 entries.
        const size_t count = std::min(block, session->logDay.size() - from);
        session->logSent = from + count;
        w.LittleWord(static_cast<uint32_t>(count));
        for (size_t i = from; i < from + count; ++i) {
            const TkLogEntry& e = session->logDay[i];
            w.BigWord(e.code);  // the code is always big-endian
            w.Word(e.time);
            w.Word(0);
            if (extended) w.Text(e.detail, kLogRecordExSize - kLogRecordSize);
        }
        replies->push_back({"752", w.Take()});
    } else if (m.code == "771" || m.code == "773") {
        if (m.code == "773") {
            // op (0 add, 1 delete), camera, index, TK time
            if (!need(12 + kTimeSize)) return false;
            const uint32_t op = win::LoadLE32(b.data()), camera = win::LoadLE32(b.data() + 4);
            const uint32_t index = win::LoadLE32(b.data() + 8);
            // An unreadable time or another op changes nothing, yet the client still gets the
            // current list. A camera number of 32 or more is stored as an empty mask.
            if (ReadTkTime(b.data() + 12, &t)) {
                if (op == 0) content.AddBookmark({static_cast<uint32_t>(t), camera < 32 ? 1u << camera : 0u});
                if (op == 1) content.DeleteBookmark(index, static_cast<uint32_t>(t));
            }
        }
        replies->push_back({"772", BookmarkList(little, content.Bookmarks())});
    } else if (m.code == "781" || m.code == "783" || m.code == "784" || m.code == "785") {
        if (m.code == "785") {
            // op (0 add, 1 delete), value, 0, start, end
            if (!need(12 + 2 * kTimeSize)) return false;
            const uint32_t op = win::LoadLE32(b.data()), value = win::LoadLE32(b.data() + 4);
            // Both times must be readable for a delete too, though it goes by the value alone.
            if (ReadTkTime(b.data() + 12, &t) && ReadTkTime(b.data() + 12 + kTimeSize, &t2)) {
                if (op == 0)
                    content.AddProtectedRange({static_cast<uint32_t>(t), 0, static_cast<uint32_t>(t2), 0, value});
                if (op == 1) content.DeleteProtectedRange(value);
            }
        }
        // Fetched after the edit, so the reply to "785" already shows it.
        const std::vector<TkProtectEntry> ranges = content.ProtectedRanges();
        const int pages = PageCount(ranges.size(), pageSize);
        std::vector<TkProtectEntry> page;
        if (m.code == "781" || m.code == "785") {
            session->protectPage = 0;
            page = PageOf(ranges, 0, pageSize);
        } else if (m.code == "783") {
            // On the last page the reply is an empty list and the page index stays, unlike "723".
            // A following "784" therefore goes to the page before the last.
            if (session->protectPage + 1 < pages) page = PageOf(ranges, ++session->protectPage, pageSize);
        } else {
            // The list may have shrunk since the last request, so the index is limited to the
            // pages there are now. The inner max keeps the upper bound at 0 for an empty list;
            // std::clamp needs it no lower than the lower one.
            session->protectPage = std::clamp(session->protectPage - 1, 0, std::max(pages - 1, 0));
            page = PageOf(ranges, session->protectPage, pageSize);
        }
        replies->push_back({"782", ProtectList(little, page)});
    } else if (m.code == "351" || m.code == "356") {
        if (!need(2 * kTimeSize + 8 + 99)) return false;
        if (!ReadTkTime(b.data(), &t) || !ReadTkTime(b.data() + kTimeSize, &t2))
            return Fail(error, m.code + " with a time that is none");
        // Only the two times at the front of the body are used, and all hits go out in one reply
        // without paging.
        const auto hits = content.SmartHits(t, t2);
        w.LittleWord(static_cast<uint32_t>(hits.size()));
        for (uint32_t h : hits) w.Word(h);
        replies->push_back({"352", w.Take()});
    } else if (m.code == "353" || m.code == "354") {
        if (!need(kTimeSize + 8)) return false;
        if (!ReadTkTime(b.data(), &t)) return Fail(error, m.code + " with a time that is none");
        TkSmartRun* run = &session->smart;
        // "353" starts a new run of searchRecords pictures; "354" continues the one in the
        // session.
        if (m.code == "353") *run = {t, s.searchRecords};
        // The recorded picture at or after the asked time; never one sent before.
        run->next = std::max(run->next, t);
        if (run->left <= 0) {
            replies->push_back({"933", Word(kEndOfData)});
        } else {
            // After a picture for 1000 the next is due at 1001: a request for 990 then gets 1001,
            // and one for 2000 skips ahead to 2000.
            replies->push_back({"355", SmartPicture(s, run->next)});
            run->next += 1;
            --run->left;
        }
    } else if (m.code == "851" || m.code == "852" || m.code == "853") {
        uint32_t mask = 0;
        if (m.code == "851") {
            TkAtmPosQuery q;
            if (!need(kAtmPosQuerySize)) return false;
            if (!DecodeAtmPosQuery(b, &q)) return Fail(error, "851 with a time that is none");
            session->atmPosAsked = true;
            session->atmPosFrom = q.from;
            session->atmPosTo = q.to;
            session->atmPosPage = 0;
            mask = q.channelMask;
        } else {
            if (!need(4)) return false;
            // The page requests begin with a mask, which replaces the one given with "851".
            mask = win::LoadLE32(b.data());
        }
        const std::vector<TkAtmPosEntry> records = SessionAtmPos(content, *session, mask);
        const int pages = PageCount(records.size(), pageSize);
        std::vector<TkAtmPosEntry> page;
        if (m.code == "851") {
            page = PageOf(records, 0, pageSize);
        } else if (m.code == "852") {
            // Past the last page the list is empty and the index stays, as with "783".
            if (session->atmPosPage + 1 < pages) page = PageOf(records, ++session->atmPosPage, pageSize);
        } else if (session->atmPosPage > 0) {
            page = PageOf(records, --session->atmPosPage, pageSize);
        }
        replies->push_back({"854", AtmPosList(little, page)});
    } else {
        return Fail(error, m.code + " is no search request");
    }
    return true;
}

}  // namespace tk_recorder
