#pragma once
// One disk row of the status page: the use of a disk in whole gigabytes
// (megabytes rounded up), its percentage, the row text and the bar length in
// 2-pixel segments.
#include <cstdint>
#include <string>

namespace varrow {

constexpr int kBarSegments = 90;

struct DiskRow {
    int percent = 0;  // 0..100
    int shownGb = 0;  // the capacity for a disk shown full, else the used amount
    int totalGb = 0;
    int barLength = 0;  // 0..kBarSegments
};

// A capacity of 0 or less gives 0 % of 0 GB and no bar; used space above the
// capacity counts as the capacity, below 0 as 0.
DiskRow ComputeDiskRow(int32_t full, int32_t capacityMb, int32_t usedMb);

// "%2d%% %d/%d GB": percentage, shown amount, capacity.
std::u16string DiskRowText(const DiskRow& row);

}  // namespace varrow
