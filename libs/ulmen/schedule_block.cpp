/*
 * Reads and edits a schedule block in place through free functions that keep no state of their
 * own. Special days make a round trip: ReadSpecialDays skips unused records, while
 * WriteSpecialDays writes by position and leaves the cells where they are. PackSpecialDays
 * therefore has to run before a list is read and written back, or names and dates land on another
 * day's cells.
 */
#include "libs/ulmen/schedule_block.h"

#include "platform/win/byte_order.h"
#include "platform/win/text_codec.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace ulmen {

uint32_t StoredDateWord(const uint8_t (&date)[4]) { return win::LoadLE32(date); }

std::u16string SpecialDayName(const char (&name)[kSpecialDayNameSize]) {
    return win::Utf8ToUtf16(std::string_view(name, strnlen(name, kSpecialDayNameSize)));
}

std::vector<SPECIAL_DAY_ITEM> ReadSpecialDays(const SCHEDULE_BLOCK& block) {
    std::vector<SPECIAL_DAY_ITEM> items;
    for (const SPECIAL_DAY_RECORD& record : block.special) {
        if (!SpecialDayUsed(record)) continue;
        SPECIAL_DAY_ITEM item;
        // The item is the record's first 240 bytes: name (24), date (4) and the first 212 of the
        // 576 cell bytes.
        std::memcpy(&item, &record, sizeof item);
        items.push_back(item);
    }
    return items;
}

void PackSpecialDays(SCHEDULE_BLOCK& block) {
    int used = 0;
    for (int i = 0; i < kSpecialDayCount; ++i) {
        if (!SpecialDayUsed(block.special[i])) continue;
        // used never passes i, so this overwrites no record still to be read: used records 0, 2
        // and 5 end up as 0, 1 and 2.
        if (used != i) block.special[used] = block.special[i];
        ++used;
    }
    for (int i = used; i < kSpecialDayCount; ++i) std::memset(&block.special[i], 0, sizeof block.special[i]);
}

void WriteSpecialDays(SCHEDULE_BLOCK& block, const std::vector<SPECIAL_DAY_ITEM>& items) {
    const size_t count = std::min<size_t>(items.size(), kSpecialDayCount);
    for (size_t i = 0; i < count; ++i) {
        SPECIAL_DAY_RECORD& record = block.special[i];
        std::memcpy(record.date, items[i].date, sizeof record.date);
        const size_t length = strnlen(items[i].name, kSpecialDayNameSize);
        std::memcpy(record.name, items[i].name, length);
        if (length < kSpecialDayNameSize) record.name[length] = '\0';
    }
    for (size_t i = count; i < kSpecialDayCount; ++i) std::memset(&block.special[i], 0, sizeof block.special[i]);
}

void DeleteSpecialDayRecord(SCHEDULE_BLOCK& block, int index) {
    if (index < 0 || index >= kSpecialDayCount) return;
    // The ranges overlap, hence memmove. Index 12 moves two records; index 14 moves none and is
    // just zeroed.
    std::memmove(&block.special[index], &block.special[index + 1],
                 sizeof(SPECIAL_DAY_RECORD) * static_cast<size_t>(kSpecialDayCount - 1 - index));
    std::memset(&block.special[kSpecialDayCount - 1], 0, sizeof(SPECIAL_DAY_RECORD));
}

void CopyScheduleDay(SCHEDULE_BLOCK& block, int from, uint32_t targets) {
    if (from < 0 || from >= kScheduleDays) return;
    // Bit 0 is Sunday, so 0x3E means Monday to Friday. The source day is skipped because memcpy
    // must not get overlapping memory.
    for (int d = 0; d < kScheduleDays; ++d)
        if (d != from && (targets & (1u << d))) std::memcpy(block.days[d], block.days[from], sizeof(ScheduleDay));
}

void CopyScheduleChannel(SCHEDULE_BLOCK& block, int day, int from, const std::vector<int>& to) {
    if (day < 0 || day >= kScheduleDays || from < 0 || from >= kScheduleRows) return;
    for (const int row : to)
        if (row >= 0 && row < kScheduleRows && row != from)
            std::memcpy(block.days[day][row], block.days[day][from], kScheduleHourCount);
}

}  // namespace ulmen
