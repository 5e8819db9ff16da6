#pragma once
// The Record page's list of special days: copies of the schedule area's
// used entries, in order, each named after its date. The list goes back
// into the area's first entries before the page writes the block.
#include "libs/sallow/schedule_area.h"

#include <vector>

namespace sallow {

class CSpecialDayList {
public:
    enum class Refusal {
        None,
        Full,     // 30 special days already
        Invalid,  // not a calendar date of 1970 to 3000
        Name,     // a special day of that name exists
        Date,     // a special day of that date exists
    };

    // Lists the area's used entries in order, leaving the area as it is;
    // an entry without a name is listed under its date's name.
    void Rebuild(ScheduleArea& area);
    // Moves the area's used entries to its front, keeping their order, so
    // that entry i of the list is entry i of the area. Done once, before the
    // first change to the list or the area's entries: an area stored with
    // gaps between its special days stays as stored until the user edits.
    void Pack(ScheduleArea& area);
    // The list into the area (the first 20 units of each name and the
    // date): once packed, entry i into entry i, the area's entries behind
    // the list staying; before that each entry back into its own slot.
    void SyncInto(ScheduleArea& area);
    // The special day of `date` appended (replace < 0) or written over entry
    // `replace`; the entry being replaced takes part in the checks.
    Refusal Put(const win::SYSTEMTIME& date, int replace = -1);
    void Remove(int index);

    int Count() const { return static_cast<int>(m_entries.size()); }
    bool Full() const { return Count() >= kSpecialDayEntries; }
    const SpecialDayEntry& Entry(int index) const { return m_entries[static_cast<size_t>(index)]; }
    const std::vector<SpecialDayEntry>& Entries() const { return m_entries; }

private:
    std::vector<SpecialDayEntry> m_entries;
    std::vector<int> m_slots;  // the area entry of each list entry until packed
    bool m_bPacked = true;
    bool m_bChanged = false;  // an entry put or removed since the rebuild
};

}  // namespace sallow
