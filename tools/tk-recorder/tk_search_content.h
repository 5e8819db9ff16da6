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

namespace tk_recorder {

struct TkEventEntry {
    uint32_t time, reserved, channel, type;
};
struct TkLogEntry {
    uint32_t code, time;
    std::string detail;  // only in the 60-byte records
};
struct TkBookmarkEntry {
    uint32_t time, cameraMask;
};
struct TkProtectEntry {
    uint32_t start, reserved1, end, reserved2, value;
};
struct TkAtmPosEntry {
    uint32_t time, microseconds, channel;
    std::string text;
};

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
};

// The scenario's own content: search-records records of each kind, a
// minute apart from the asked time, every day of a month recorded when
// there are any.
std::shared_ptr<ITkSearchContent> MakeScenarioSearchContent(const TkScenario& scenario);

class CTkTimeline;
// What the recorder holds by default: with a recorded timeline, its
// recorded days and day tables, the rest from the scenario's own content.
std::shared_ptr<ITkSearchContent> MakeRecorderSearchContent(const TkScenario& scenario,
                                                            std::shared_ptr<const CTkTimeline> timeline);

}  // namespace tk_recorder
