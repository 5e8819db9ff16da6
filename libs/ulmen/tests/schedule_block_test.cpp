// The special-day records of the schedule block: which are listed, how they
// move when one is deleted or the list goes back, whatever they hold.
#include "libs/ulmen/schedule_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using namespace ulmen;

// Every byte of record i is a mark of its own, so moves show.
void Mark(SPECIAL_DAY_RECORD& record, uint8_t mark, bool used) {
    // The marks in use are not 0, so a marked record also has a date and counts as used.
    std::memset(&record, mark, sizeof record);
    // Only the date is cleared. An unused record keeps its marked name and cells, so code that
    // judged by those would list it.
    if (!used) std::memset(record.date, 0, sizeof record.date);
}

TEST(SpecialDayRecords, DeletingOneMovesTheLaterOnesWholeAndZeroesTheLast) {
    auto block = std::make_unique<SCHEDULE_BLOCK>();
    for (int i = 0; i < kSpecialDayCount; ++i) Mark(block->special[i], uint8_t(0x10 + i), true);
    const SCHEDULE_BLOCK was = *block;
    DeleteSpecialDayRecord(*block, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&block->special[i], &was.special[i], sizeof(SPECIAL_DAY_RECORD)), 0) << i;
    // Records 3 to 13 must now hold what 4 to 14 held, byte for byte, while the loop above checks
    // that 0 to 2 did not move.
    for (int i = 3; i < 14; ++i)
        EXPECT_EQ(std::memcmp(&block->special[i], &was.special[i + 1], sizeof(SPECIAL_DAY_RECORD)), 0) << i;
    const SPECIAL_DAY_RECORD zero{};
    EXPECT_EQ(std::memcmp(&block->special[14], &zero, sizeof zero), 0);
    // 15 is one past the last record. An index outside 0 to 14 must leave the block as it is.
    for (int index : {-1, 15, 1000}) {
        const SCHEDULE_BLOCK before = *block;
        DeleteSpecialDayRecord(*block, index);
        EXPECT_EQ(std::memcmp(block.get(), &before, sizeof before), 0) << index;
    }
}

TEST(SpecialDayRecords, TheUsedOnesAreListedAndPackedInTheirOrder) {
    // 0x4A52 has bits 1, 4, 6, 9, 11 and 14 set, so six records have to move to places 0 to 5 in
    // that order. The last case, 0x4000, moves record 14 to place 0.
    struct Case {
        const char* name;
        uint32_t used;  // bit i: record i has a date
    } cases[] = {
        {"none", 0}, {"the first three", 0x7}, {"scattered", 0x4A52}, {"all fifteen", 0x7FFF}, {"the last", 0x4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto block = std::make_unique<SCHEDULE_BLOCK>();
        // The weekdays get a pattern of their own, so packing that wrote outside the special days
        // would be noticed.
        std::memset(block->days, 0x33, sizeof block->days);
        for (int i = 0; i < kSpecialDayCount; ++i) Mark(block->special[i], uint8_t(0x10 + i), (c.used >> i) & 1);
        const SCHEDULE_BLOCK was = *block;
        const std::vector<SPECIAL_DAY_ITEM> items = ReadSpecialDays(*block);
        ASSERT_EQ(items.size(), size_t(__builtin_popcount(c.used)));
        PackSpecialDays(*block);
        int next = 0;
        for (int i = 0; i < kSpecialDayCount; ++i) {
            if (!((c.used >> i) & 1)) continue;
            // An item has the layout of the front of its record, so it can be compared directly
            // with the first sizeof(SPECIAL_DAY_ITEM) bytes.
            EXPECT_EQ(std::memcmp(&items[next], &was.special[i], sizeof(SPECIAL_DAY_ITEM)), 0) << i;
            EXPECT_EQ(std::memcmp(&block->special[next], &was.special[i], sizeof(SPECIAL_DAY_RECORD)), 0) << i;
            ++next;
        }
        const SPECIAL_DAY_RECORD zero{};
        for (int i = next; i < kSpecialDayCount; ++i)
            EXPECT_EQ(std::memcmp(&block->special[i], &zero, sizeof zero), 0) << i;
        EXPECT_EQ(std::memcmp(block->days, was.days, sizeof was.days), 0);

        // The packed list written back is the packed block.
        const SCHEDULE_BLOCK packed = *block;
        // List and block now have the same order and count, so writing back must not change a
        // byte, not even in the zeroed records at the end.
        WriteSpecialDays(*block, items);
        EXPECT_EQ(std::memcmp(block.get(), &packed, sizeof packed), 0);
    }
}

TEST(SpecialDayRecords, WritingBackTakesNamesUpToTheirEndAndLeavesTheRestOfTheRecord) {
    auto block = std::make_unique<SCHEDULE_BLOCK>();
    Mark(block->special[0], 0x41, true);  // a name of 24 'A's without a NUL
    Mark(block->special[1], 0x42, true);
    Mark(block->special[2], 0x43, true);
    std::vector<SPECIAL_DAY_ITEM> items(2);
    // Six bytes include the NUL that ends the name.
    std::memcpy(items[0].name, "Short", 6);
    std::memset(items[0].name + 6, 'x', sizeof items[0].name - 6);  // bytes after the NUL do not go
    std::memset(items[0].date, 0x01, 4);
    std::memset(items[1].name, 'N', sizeof items[1].name);
    std::memset(items[1].date, 0x02, 4);
    std::memset(items[1].rest, 0x77, sizeof items[1].rest);
    WriteSpecialDays(*block, items);
    // The copy stops after the NUL: the 18 bytes behind it are still the record's old 'A's and not
    // the item's 'x's.
    EXPECT_EQ(std::string(block->special[0].name, 24), std::string("Short\0", 6) + std::string(18, 'A'));
    EXPECT_EQ(std::string(block->special[1].name, 24), std::string(24, 'N'));
    EXPECT_EQ(StoredDateWord(block->special[1].date), 0x02020202u);
    // Cells and carried bytes are not taken from the item, so they keep the record's mark 0x42.
    EXPECT_EQ(block->special[1].cells[0][0], 0x42);
    EXPECT_EQ(block->special[1].carried[71], 0x42);
    // The list has two items, so the third record, used until now, no longer counts as a day.
    EXPECT_FALSE(SpecialDayUsed(block->special[2]));
    // Without a NUL the name ends with its field, after 24 characters, and does not run on into
    // the date.
    EXPECT_EQ(SpecialDayName(block->special[1].name), std::u16string(24, u'N'));
}

}  // namespace
