// The recording schedule block as a recorder may send it (cut or zero-filled
// to its size), with the special days scattered among unused records. The
// special-day list must survive packing and writing back unchanged, and a
// deleted record must leave exactly one day fewer.
#include "libs/ulmen/schedule_block.h"

#include <algorithm>
#include <cstring>

namespace {

bool SameItems(const std::vector<ulmen::SPECIAL_DAY_ITEM>& a, const std::vector<ulmen::SPECIAL_DAY_ITEM>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int deleteAt = data[0] % ulmen::kSpecialDayCount;
    ulmen::SCHEDULE_BLOCK block{};
    std::memcpy(&block, data + 1, std::min(size - 1, sizeof block));

    const std::vector<ulmen::SPECIAL_DAY_ITEM> before = ulmen::ReadSpecialDays(block);
    for (const ulmen::SPECIAL_DAY_ITEM& item : before) (void)ulmen::SpecialDayName(item.name);

    ulmen::PackSpecialDays(block);
    if (!SameItems(ulmen::ReadSpecialDays(block), before)) __builtin_trap();

    const ulmen::SCHEDULE_BLOCK packed = block;
    ulmen::WriteSpecialDays(block, before);
    if (std::memcmp(&block, &packed, sizeof block) != 0) __builtin_trap();

    const bool used = ulmen::SpecialDayUsed(block.special[deleteAt]);
    ulmen::DeleteSpecialDayRecord(block, deleteAt);
    if (ulmen::ReadSpecialDays(block).size() != before.size() - (used ? 1 : 0)) __builtin_trap();

    ulmen::CopyScheduleDay(block, data[0] % 8, data[0]);
    ulmen::CopyScheduleChannel(block, data[0] % 8, data[0] % 25, {0, 5, 23, 24, -1});
    return 0;
}
