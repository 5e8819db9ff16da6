// The recorder's records as the status page reads them: a storage record
// (28 bytes) and a time record (60 bytes), each field as it comes. Checks
// that the rows stay in range and that the clock is a date or invalid.
#include "libs/varrow/disk_row.h"
#include "libs/varrow/recorder_clock.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t bytes[sizeof(STATUS_STORAGE_INFO) + sizeof(STATUS_TIME_INFO) + 8] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    STATUS_STORAGE_INFO storage;
    STATUS_TIME_INFO time;
    std::memcpy(&storage, bytes, sizeof storage);
    std::memcpy(&time, bytes + sizeof storage, sizeof time);
    int64_t pcNow;
    std::memcpy(&pcNow, bytes + sizeof storage + sizeof time, sizeof pcNow);

    const int32_t disks[2][3] = {{storage.full1, storage.capacity1, storage.used1},
                                 {storage.full2, storage.capacity2, storage.used2}};
    for (const auto& disk : disks) {
        const varrow::DiskRow row = varrow::ComputeDiskRow(disk[0], disk[1], disk[2]);
        if (row.percent < 0 || row.percent > 100 || row.barLength < 0 || row.barLength > varrow::kBarSegments)
            __builtin_trap();
        if (varrow::DiskRowText(row).size() > 31) __builtin_trap();
    }

    const win::TIME_ZONE_INFORMATION zone = varrow::ZoneOfTimeInfo(time);
    const win::SYSTEMTIME clock =
        varrow::RecorderLocalTime(pcNow % (int64_t{1} << 40), varrow::ClockOffsetOf(time), zone);
    const win::SYSTEMTIME next = varrow::AdvanceOneSecond(clock);
    if (!varrow::IsValidClock(next) && next.wYear != varrow::kInvalidClockField) __builtin_trap();
    (void)varrow::AdvanceOneSecond(time.recorderLocalTime);
    return 0;
}
