#include "libs/varrow/disk_row.h"

#include <algorithm>
#include <cstdio>

namespace varrow {

namespace {

// Megabytes up to whole gigabytes; in 64 bits so that the largest sizes do not overflow.
int WholeGigabytes(int32_t megabytes) { return static_cast<int>((int64_t{megabytes} + 1023) / 1024); }

}  // namespace

DiskRow ComputeDiskRow(int32_t full, int32_t capacityMb, int32_t usedMb) {
    DiskRow row;
    row.totalGb = WholeGigabytes(capacityMb);
    int used = WholeGigabytes(usedMb);
    if (row.totalGb <= 0) {
        row.totalGb = 0;  // a negative capacity reads as none
        used = 0;
        row.percent = 0;
    } else {
        used = std::clamp(used, 0, row.totalGb);
        row.percent = static_cast<int>(int64_t{used} * 100 / row.totalGb);
    }
    row.shownGb = full ? row.totalGb : used;
    row.barLength = row.percent * kBarSegments / 100;
    return row;
}

std::u16string DiskRowText(const DiskRow& row) {
    char text[64];
    std::snprintf(text, sizeof text, "%2d%% %d/%d GB", row.percent, row.shownGb, row.totalGb);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace varrow
