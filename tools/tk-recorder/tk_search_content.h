#pragma once
// What the recorder has recorded, as its answers to the search requests
// report it. The recorder asks one content source; the scenario's own
// source serves a few evenly spaced records, and a test or a recorded
// timeline can stand in its place (CTkRecorder::SetSearchContent).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/tk-recorder/tk_scenario.h"
#include "tools/tk-recorder/tk_search_entries.h"

namespace tk_recorder {

class ITkSearchContent {
public:
    virtual ~ITkSearchContent() = default;
    // Days 1..31 of a month: the recorded ones ("321", from the instant the
    // client's first day starts) and those with log entries ("742").
    virtual std::vector<uint8_t> RecordedDays(int64_t monthStart) = 0;
    virtual std::vector<uint8_t> LogDays(int year, int month) = 0;
    // The day's 24 x 1,500 minute flags ("327", from the instant the
    // client's day starts); empty: nothing recorded that day.
    virtual std::vector<uint8_t> DayTable(int64_t dayStart) = 0;
    // Records from a time on (seconds since 1970, UTC).
    virtual std::vector<TkEventEntry> Events(int64_t from) = 0;
    virtual std::vector<TkLogEntry> Logs(int64_t from) = 0;
    virtual std::vector<TkBookmarkEntry> Bookmarks() = 0;
    virtual std::vector<TkProtectEntry> ProtectedRanges() = 0;
    // Smart-search hits and ATM/POS records between two times.
    virtual std::vector<uint32_t> SmartHits(int64_t start, int64_t end) = 0;
    virtual std::vector<TkAtmPosEntry> AtmPos(int64_t start, int64_t end) = 0;

    // Changes of the two lists the client edits ("773", "785"); a source
    // that keeps fixed lists ignores them.
    virtual void AddBookmark(const TkBookmarkEntry&) {}
    // The entry at `index` when it has this time.
    virtual void DeleteBookmark(size_t index, uint32_t time) {
        (void)index;
        (void)time;
    }
    virtual void AddProtectedRange(const TkProtectEntry&) {}
    // The ranges with this value.
    virtual void DeleteProtectedRange(uint32_t value) { (void)value; }
};

// The scenario's own content: for each kind its scripted records, or else
// search-records records a minute apart from the asked time; the days of a
// month with scripted events or ATM/POS records recorded, or every day
// when there are generated records. The bookmark and protect lists take
// the client's changes.
std::shared_ptr<ITkSearchContent> MakeScenarioSearchContent(const TkScenario& scenario);

class CTkTimeline;
// What the recorder holds by default: with a recorded timeline, its
// recorded days (with the days of scripted events and ATM/POS records)
// and day tables, the rest from the scenario's own content.
std::shared_ptr<ITkSearchContent> MakeRecorderSearchContent(const TkScenario& scenario,
                                                            std::shared_ptr<const CTkTimeline> timeline);

}  // namespace tk_recorder
