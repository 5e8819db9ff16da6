#include "tools/tk-recorder/tk_search_content.h"

#include "tools/tk-recorder/tk_timeline.h"

namespace tk_recorder {

namespace {

constexpr uint32_t kSpacing = 60;
constexpr size_t kDayTableSize = 36000;
constexpr size_t kCameraMinutes = 1500;

class CScenarioSearchContent : public ITkSearchContent {
public:
    explicit CScenarioSearchContent(const TkScenario& s) : m_count(s.searchRecords), m_cameras(s.cameras) {}

    std::vector<uint8_t> RecordedDays(int64_t) override { return std::vector<uint8_t>(31, m_count > 0 ? 1 : 0); }
    std::vector<uint8_t> LogDays(int, int) override { return RecordedDays(0); }
    std::vector<uint8_t> DayTable(int64_t) override {
        if (m_count == 0) return {};
        std::vector<uint8_t> table(kDayTableSize, 0);
        for (int c = 0; c < m_cameras; ++c)
            for (int m = 0; m < m_count && m < 1440; ++m) table[size_t(c) * kCameraMinutes + size_t(m)] = 1;
        return table;
    }
    std::vector<TkEventEntry> Events(int64_t from) override {
        std::vector<TkEventEntry> out;
        for (int i = 0; i < m_count; ++i) out.push_back({Time(from, i), 0, uint32_t(i % m_cameras), uint32_t(1 + i % 2)});
        return out;
    }
    std::vector<TkLogEntry> Logs(int64_t from) override {
        std::vector<TkLogEntry> out;
        for (int i = 0; i < m_count; ++i) out.push_back({uint32_t(100 + i), Time(from, i), "entry " + std::to_string(i)});
        return out;
    }
    std::vector<TkBookmarkEntry> Bookmarks() override {
        std::vector<TkBookmarkEntry> out;
        for (int i = 0; i < m_count; ++i) out.push_back({Time(1700000000, i), 1u << (i % m_cameras)});
        return out;
    }
    std::vector<TkProtectEntry> ProtectedRanges() override {
        std::vector<TkProtectEntry> out;
        for (int i = 0; i < m_count; ++i) out.push_back({Time(1700000000, 2 * i), 0, Time(1700000000, 2 * i + 1), 0, uint32_t(i + 1)});
        return out;
    }
    std::vector<uint32_t> SmartHits(int64_t start, int64_t end) override {
        std::vector<uint32_t> out;
        for (int i = 0; i < m_count && start + int64_t(i) * kSpacing <= end; ++i) out.push_back(Time(start, i));
        return out;
    }
    std::vector<TkAtmPosEntry> AtmPos(int64_t start, int64_t end) override {
        std::vector<TkAtmPosEntry> out;
        for (int i = 0; i < m_count && start + int64_t(i) * kSpacing <= end; ++i)
            out.push_back({Time(start, i), 0, uint32_t(i % m_cameras), "SALE " + std::to_string(i + 1)});
        return out;
    }

private:
    static uint32_t Time(int64_t from, int i) { return static_cast<uint32_t>(from + int64_t(i) * kSpacing); }
    int m_count;
    int m_cameras;
};

// The recorded timeline's days and day tables in front of another source.
class CTimelineSearchContent : public ITkSearchContent {
public:
    CTimelineSearchContent(std::shared_ptr<const CTkTimeline> timeline, std::shared_ptr<ITkSearchContent> rest)
        : m_timeline(std::move(timeline)), m_rest(std::move(rest)) {}

    std::vector<uint8_t> RecordedDays(int64_t monthStart) override { return m_timeline->RecordedDays(monthStart); }
    std::vector<uint8_t> DayTable(int64_t dayStart) override { return m_timeline->DayTable(dayStart); }
    std::vector<uint8_t> LogDays(int year, int month) override { return m_rest->LogDays(year, month); }
    std::vector<TkEventEntry> Events(int64_t from) override { return m_rest->Events(from); }
    std::vector<TkLogEntry> Logs(int64_t from) override { return m_rest->Logs(from); }
    std::vector<TkBookmarkEntry> Bookmarks() override { return m_rest->Bookmarks(); }
    std::vector<TkProtectEntry> ProtectedRanges() override { return m_rest->ProtectedRanges(); }
    std::vector<uint32_t> SmartHits(int64_t start, int64_t end) override { return m_rest->SmartHits(start, end); }
    std::vector<TkAtmPosEntry> AtmPos(int64_t start, int64_t end) override { return m_rest->AtmPos(start, end); }

private:
    std::shared_ptr<const CTkTimeline> m_timeline;
    std::shared_ptr<ITkSearchContent> m_rest;
};

}  // namespace

std::shared_ptr<ITkSearchContent> MakeScenarioSearchContent(const TkScenario& scenario) {
    return std::make_shared<CScenarioSearchContent>(scenario);
}

std::shared_ptr<ITkSearchContent> MakeRecorderSearchContent(const TkScenario& scenario,
                                                            std::shared_ptr<const CTkTimeline> timeline) {
    std::shared_ptr<ITkSearchContent> own = MakeScenarioSearchContent(scenario);
    if (!timeline || timeline->Empty()) return own;
    return std::make_shared<CTimelineSearchContent>(std::move(timeline), std::move(own));
}

}  // namespace tk_recorder
