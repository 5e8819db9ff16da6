/*
 * Supplies the records behind the recorder's search answers. One source serves, for each kind of
 * record, what the scenario scripted, or evenly spaced generated records when nothing of that kind
 * was scripted. A second source puts a recorded timeline in front of it: the timeline answers for
 * recorded days and day tables, and the other requests pass through. MakeRecorderSearchContent
 * picks between the two. Scripted events, ATM/POS records, smart hits and logs are fixed at
 * construction and read without a lock; the bookmark and protect lists can change later, so a
 * mutex guards them.
 */
#include "tools/tk-recorder/tk_search_content.h"

#include <algorithm>
#include <ctime>
#include <mutex>

#include "tools/tk-recorder/tk_timeline.h"

namespace tk_recorder {

namespace {

// Seconds between generated records: record 3 from time 1000 falls at 1180.
constexpr uint32_t kSpacing = 60;
// 24 rows of kCameraMinutes flags, 24 * 1500 = 36000.
constexpr size_t kDayTableSize = 36000;
// The stride from one camera's row to the next. It is longer than a day's 1440 minutes, so
// DayTable leaves the last 60 flags of a row zero.
constexpr size_t kCameraMinutes = 1500;

// Sorts a copy, so the scenario's list stays as it is. The sort is stable: entries with equal
// times keep their scripted order.
template <class T>
std::vector<T> InTimeOrder(std::vector<T> v) {
    std::stable_sort(v.begin(), v.end(), [](const T& a, const T& b) { return a.time < b.time; });
    return v;
}

std::vector<uint32_t> Sorted(std::vector<uint32_t> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class CScenarioSearchContent : public ITkSearchContent {
public:
    // Lists that are filtered by time are sorted once here, so a plain scan yields them in time
    // order. Bookmarks and protected ranges keep the scripted order, which is what
    // DeleteBookmark's index refers to.
    explicit CScenarioSearchContent(const TkScenario& s)
        : m_count(s.searchRecords),
          m_cameras(s.cameras),
          m_events(InTimeOrder(s.events)),
          m_atmPos(InTimeOrder(s.atmPos)),
          m_smartHits(Sorted(s.smartHits)),
          m_logs(InTimeOrder(s.logs)),
          m_bookmarks(s.bookmarks),
          m_protects(s.protectedRanges) {
        // The editable lists are generated here and not per request, so a client's deletions last:
        // a list emptied later is not filled again. With two cameras, bookmark 2 gets time
        // 1700000120 and mask 1 << 0 = 1.
        if (m_bookmarks.empty())
            for (int i = 0; i < m_count; ++i) m_bookmarks.push_back({Time(1700000000, i), 1u << (i % m_cameras)});
        // Ranges are a minute long with a minute between them: range 1 runs from 1700000120 to
        // 1700000180 with value 2. The values differ, so deleting by value removes one generated
        // range.
        if (m_protects.empty())
            for (int i = 0; i < m_count; ++i)
                m_protects.push_back({Time(1700000000, 2 * i), 0, Time(1700000000, 2 * i + 1), 0, uint32_t(i + 1)});
    }

    std::vector<uint8_t> RecordedDays(int64_t monthStart) override {
        if (m_events.empty() && m_atmPos.empty()) return std::vector<uint8_t>(31, m_count > 0 ? 1 : 0);
        std::vector<uint8_t> days(31, 0);
        auto mark = [&](uint32_t time) {
            const int64_t day = (int64_t(time) - monthStart) / 86400;
            // The comparison with monthStart is needed because the division rounds toward zero: a
            // time an hour before the month would count as day 0. A time 90000 seconds after the
            // start gives 1, the second day.
            if (int64_t(time) >= monthStart && day < 31) days[size_t(day)] = 1;
        };
        for (const TkEventEntry& e : m_events) mark(e.time);
        for (const TkAtmPosEntry& e : m_atmPos) mark(e.time);
        return days;
    }
    // Counts days from midnight UTC on the first of the month, whereas RecordedDays counts from
    // the instant its caller passes.
    std::vector<uint8_t> LogDays(int year, int month) override {
        if (m_logs.empty()) return std::vector<uint8_t>(31, m_count > 0 ? 1 : 0);
        std::tm first{};
        first.tm_year = year - 1900;
        first.tm_mon = month - 1;
        first.tm_mday = 1;
        const int64_t monthStart = timegm(&first);
        std::vector<uint8_t> days(31, 0);
        for (const TkLogEntry& e : m_logs) {
            const int64_t day = (int64_t(e.time) - monthStart) / 86400;
            if (int64_t(e.time) >= monthStart && day < 31) days[size_t(day)] = 1;
        }
        return days;
    }
    // Gives the same table whatever day is asked. With a count of 3 and two cameras, flags 0 to 2
    // and 1500 to 1502 are set.
    std::vector<uint8_t> DayTable(int64_t) override {
        if (m_count == 0) return {};
        std::vector<uint8_t> table(kDayTableSize, 0);
        for (int c = 0; c < m_cameras; ++c)
            for (int m = 0; m < m_count && m < 1440; ++m)
                table[size_t(c) * kCameraMinutes + size_t(m)] = kRecordedMinute;
        return table;
    }
    std::vector<TkEventEntry> Events(int64_t from) override {
        std::vector<TkEventEntry> out;
        // A scripted list is used even if none of its entries is late enough; the result is then
        // empty, not generated.
        if (!m_events.empty()) {
            for (const TkEventEntry& e : m_events)
                if (int64_t(e.time) >= from) out.push_back(e);
            return out;
        }
        // The first event falls exactly on the asked time. With two cameras, event 3 is at from +
        // 180, on channel 1, with type 2.
        for (int i = 0; i < m_count; ++i)
            out.push_back({Time(from, i), 0, uint32_t(i % m_cameras), uint32_t(1 + i % 2)});
        return out;
    }
    std::vector<TkLogEntry> Logs(int64_t from) override {
        std::vector<TkLogEntry> out;
        if (!m_logs.empty()) {
            for (const TkLogEntry& e : m_logs)
                if (int64_t(e.time) >= from) out.push_back(e);
            return out;
        }
        // Power on, configuration change, backup start, an administrator's log-on.
        static const uint32_t kCodes[] = {0x00010000, 0x030C0000, 0x04040100, 0x01060700};
        for (int i = 0; i < m_count; ++i) out.push_back({kCodes[i % 4], Time(from, i), "entry " + std::to_string(i)});
        return out;
    }
    // Returns a copy made under the lock, so the caller can walk it while another thread edits the
    // list.
    std::vector<TkBookmarkEntry> Bookmarks() override {
        std::lock_guard<std::mutex> g(m_lock);
        return m_bookmarks;
    }
    std::vector<TkProtectEntry> ProtectedRanges() override {
        std::lock_guard<std::mutex> g(m_lock);
        return m_protects;
    }
    std::vector<uint32_t> SmartHits(int64_t start, int64_t end) override {
        std::vector<uint32_t> out;
        if (!m_smartHits.empty()) {
            for (uint32_t t : m_smartHits)
                if (int64_t(t) >= start && int64_t(t) <= end) out.push_back(t);
            return out;
        }
        // Both ends of the span count. From 1000 to 1130 there are at most three hits: 1000, 1060
        // and 1120.
        for (int i = 0; i < m_count && start + int64_t(i) * kSpacing <= end; ++i) out.push_back(Time(start, i));
        return out;
    }
    std::vector<TkAtmPosEntry> AtmPos(int64_t start, int64_t end) override {
        std::vector<TkAtmPosEntry> out;
        if (!m_atmPos.empty()) {
            for (const TkAtmPosEntry& e : m_atmPos)
                if (int64_t(e.time) >= start && int64_t(e.time) <= end) out.push_back(e);
            return out;
        }
        for (int i = 0; i < m_count && start + int64_t(i) * kSpacing <= end; ++i)
            out.push_back({Time(start, i), 0, uint32_t(i % m_cameras), "SALE " + std::to_string(i + 1)});
        return out;
    }

    void AddBookmark(const TkBookmarkEntry& entry) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_bookmarks.push_back(entry);
    }
    // Index and time must both match, so an index that went stale after an earlier deletion does
    // not remove an entry with another time.
    void DeleteBookmark(size_t index, uint32_t time) override {
        std::lock_guard<std::mutex> g(m_lock);
        if (index < m_bookmarks.size() && m_bookmarks[index].time == time)
            m_bookmarks.erase(m_bookmarks.begin() + static_cast<std::ptrdiff_t>(index));
    }
    void AddProtectedRange(const TkProtectEntry& entry) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_protects.push_back(entry);
    }
    // Removes every range with this value and keeps the order of the rest.
    void DeleteProtectedRange(uint32_t value) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_protects.erase(std::remove_if(m_protects.begin(), m_protects.end(),
                                        [value](const TkProtectEntry& e) { return e.value == value; }),
                         m_protects.end());
    }

private:
    static uint32_t Time(int64_t from, int i) { return static_cast<uint32_t>(from + int64_t(i) * kSpacing); }
    int m_count;
    int m_cameras;
    const std::vector<TkEventEntry> m_events;
    const std::vector<TkAtmPosEntry> m_atmPos;
    const std::vector<uint32_t> m_smartHits;
    const std::vector<TkLogEntry> m_logs;
    // Guards m_bookmarks and m_protects; the const lists above need no lock.
    std::mutex m_lock;
    std::vector<TkBookmarkEntry> m_bookmarks;
    std::vector<TkProtectEntry> m_protects;
};

// The recorded timeline's days and day tables in front of another source.
class CTimelineSearchContent : public ITkSearchContent {
public:
    // scriptedDays tells whether the rest's recorded days come from scripted records. When false
    // they are left out, because that source would flag all 31 days for generated records and hide
    // the timeline's gaps.
    CTimelineSearchContent(std::shared_ptr<const CTkTimeline> timeline, std::shared_ptr<ITkSearchContent> rest,
                           bool scriptedDays)
        : m_timeline(std::move(timeline)), m_rest(std::move(rest)), m_scriptedDays(scriptedDays) {}

    // The recorded days, and the days of scripted records too.
    std::vector<uint8_t> RecordedDays(int64_t monthStart) override {
        std::vector<uint8_t> days = m_timeline->RecordedDays(monthStart);
        if (m_scriptedDays) {
            const std::vector<uint8_t> scripted = m_rest->RecordedDays(monthStart);
            for (size_t d = 0; d < days.size() && d < scripted.size(); ++d) days[d] |= scripted[d];
        }
        return days;
    }
    std::vector<uint8_t> DayTable(int64_t dayStart) override { return m_timeline->DayTable(dayStart); }
    std::vector<uint8_t> LogDays(int year, int month) override { return m_rest->LogDays(year, month); }
    std::vector<TkEventEntry> Events(int64_t from) override { return m_rest->Events(from); }
    std::vector<TkLogEntry> Logs(int64_t from) override { return m_rest->Logs(from); }
    std::vector<TkBookmarkEntry> Bookmarks() override { return m_rest->Bookmarks(); }
    std::vector<TkProtectEntry> ProtectedRanges() override { return m_rest->ProtectedRanges(); }
    std::vector<uint32_t> SmartHits(int64_t start, int64_t end) override { return m_rest->SmartHits(start, end); }
    std::vector<TkAtmPosEntry> AtmPos(int64_t start, int64_t end) override { return m_rest->AtmPos(start, end); }
    void AddBookmark(const TkBookmarkEntry& entry) override { m_rest->AddBookmark(entry); }
    void DeleteBookmark(size_t index, uint32_t time) override { m_rest->DeleteBookmark(index, time); }
    void AddProtectedRange(const TkProtectEntry& entry) override { m_rest->AddProtectedRange(entry); }
    void DeleteProtectedRange(uint32_t value) override { m_rest->DeleteProtectedRange(value); }

private:
    std::shared_ptr<const CTkTimeline> m_timeline;
    std::shared_ptr<ITkSearchContent> m_rest;
    bool m_scriptedDays;
};

}  // namespace

std::shared_ptr<ITkSearchContent> MakeScenarioSearchContent(const TkScenario& scenario) {
    return std::make_shared<CScenarioSearchContent>(scenario);
}

std::shared_ptr<ITkSearchContent> MakeRecorderSearchContent(const TkScenario& scenario,
                                                            std::shared_ptr<const CTkTimeline> timeline) {
    std::shared_ptr<ITkSearchContent> own = MakeScenarioSearchContent(scenario);
    // The null test must come first, since Empty() is called through the pointer.
    if (!timeline || timeline->Empty()) return own;
    const bool scriptedDays = !scenario.events.empty() || !scenario.atmPos.empty();
    return std::make_shared<CTimelineSearchContent>(std::move(timeline), std::move(own), scriptedDays);
}

}  // namespace tk_recorder
