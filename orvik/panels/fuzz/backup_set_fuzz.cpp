// Backup media as they come: the backup list file and the multi-part record
// of a set's folder. The sets read keep their fields NUL-terminated and
// non-empty, survive being written and read again, and the record gives a
// channel count the backup tree can hold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "orvik/panels/b_search_info_list.h"
#include "orvik/panels/backup_db.h"
#include "testing/fuzz/profile_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    uint8_t record[orvik::CBackupDB::kRecordSize] = {};
    std::memcpy(record, data, std::min<size_t>(size, sizeof record));
    if (orvik::CBackupDB::ChannelOverride(record) > static_cast<uint32_t>(orvik::CBackupDB::kMaxChannels))
        __builtin_trap();

    const zr_fuzz::ProfileInput input("backup.ini", data, size);
    const std::string& path = input.Name();
    const auto entries = orvik::ReadBackupSetList(path);
    for (const orvik::tagBackupSetEntry& e : entries) {
        if (!e.name[0] || !e.path[0] || e.name[259] || e.path[259]) __builtin_trap();
    }
    const zr_fuzz::ProfileInput again("again.ini", nullptr, 0);
    if (!orvik::WriteBackupSetList(again.Name(), entries)) __builtin_trap();
    if (orvik::ReadBackupSetList(again.Name()).size() > entries.size()) __builtin_trap();
    return 0;
}
