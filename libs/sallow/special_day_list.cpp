/*
 * Holds copies of the area's used entries and, in m_slots, the area index each came from. Put and
 * Remove touch only the list and set m_bChanged; nothing reaches the area until SyncInto. An
 * unchanged list goes back slot by slot, while a changed one has the area packed first, so that
 * list and area indexes agree.
 */
#include "libs/sallow/special_day_list.h"

#include "common/setup_pages/field_text.h"
#include "imports/yarrik/common_api.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace sallow {

namespace {

void SetName(SpecialDayEntry& entry, std::u16string_view name) {
    // Clearing first drops old units, and copying at most kSpecialDayNameKept - 1 leaves a
    // terminating zero.
    std::fill(std::begin(entry.name), std::end(entry.name), u'\0');
    std::copy_n(name.begin(), std::min<size_t>(name.size(), kSpecialDayNameKept - 1), entry.name);
}

}  // namespace

void CSpecialDayList::Rebuild(ScheduleArea& area) {
    m_entries.clear();
    m_slots.clear();
    m_bChanged = false;
    for (int i = 0; i < kSpecialDayEntries; ++i) {
        if (!IsSpecialDaySet(area.specialDays[i].date)) continue;
        SpecialDayEntry entry = area.specialDays[i];
        if (entry.name[0] == u'\0') SetName(entry, SpecialDayName(entry.date));
        m_entries.push_back(entry);
        m_slots.push_back(i);
    }
    m_bPacked = true;
    // Used entries 0, 2 and 5 give m_slots {0, 2, 5}, which is not packed because slot 1 holds 2.
    // An empty list counts as packed.
    for (size_t i = 0; i < m_slots.size(); ++i) m_bPacked = m_bPacked && m_slots[i] == static_cast<int>(i);
}

void CSpecialDayList::Pack(ScheduleArea& area) {
    if (m_bPacked) return;
    int next = 0;
    for (int i = 0; i < kSpecialDayEntries; ++i) {
        if (!IsSpecialDaySet(area.specialDays[i].date)) continue;
        // With 0, 2 and 5 used, this swaps 1 with 2, then 2 with 5. The entry at next is unused
        // whenever the indexes differ, so the used ones keep their order.
        if (i != next) std::swap(area.specialDays[next], area.specialDays[i]);
        ++next;
    }
    m_slots.clear();
    m_bPacked = true;
}

void CSpecialDayList::SyncInto(ScheduleArea& area) {
    // Put records no slot for an appended entry, so m_slots cannot place a changed list.
    if (m_bChanged) Pack(area);
    for (int i = 0; i < Count() && i < kSpecialDayEntries; ++i) {
        SpecialDayEntry& slot = area.specialDays[m_bPacked ? i : m_slots[static_cast<size_t>(i)]];
        std::copy_n(m_entries[i].name, kSpecialDayNameKept, slot.name);
        slot.date = m_entries[i].date;
    }
}

CSpecialDayList::Refusal CSpecialDayList::Put(const win::SYSTEMTIME& date, int replace) {
    // An index outside the list appends, and only appending is stopped by a full list.
    const bool replacing = replace >= 0 && replace < Count();
    if (!replacing && Full()) return Refusal::Full;
    if (!IsValidSpecialDate(date)) return Refusal::Invalid;
    SpecialDayEntry entry{};
    // The name comes from the date alone, so an equal date normally meets the name check first.
    SetName(entry, SpecialDayName(date));
    entry.date = date;
    const std::u16string name = setup_pages::ReadWideFieldText(entry.name);
    for (const SpecialDayEntry& listed : m_entries)
        if (setup_pages::ReadWideFieldText(listed.name) == name) return Refusal::Name;
    for (const SpecialDayEntry& listed : m_entries)
        if (CCommonAPI::SysTimeCompare(listed.date, date) == 0) return Refusal::Date;
    if (replacing) m_entries[static_cast<size_t>(replace)] = entry;
    else m_entries.push_back(entry);
    m_bChanged = true;
    return Refusal::None;
}

void CSpecialDayList::Remove(int index) {
    if (index < 0 || index >= Count()) return;
    m_entries.erase(m_entries.begin() + index);
    if (!m_bPacked) m_slots.erase(m_slots.begin() + index);
    m_bChanged = true;
}

}  // namespace sallow
