// The exchange files as a recorder may send them: the first byte picks the
// file (0 setup.cfg big-endian, 1 setup.cfg in host order, 2
// ipcamexsetup.dat, 3 extsetupinfo.dat), the rest is its content. The store
// loads it, walks and rewrites every block it finds, and rewrites every
// camera record.
#include "libs/ulmen/setup_block_table.h"
#include "libs/ulmen/setup_file_store.h"
#include "testing/fuzz/fuzz_folder.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

void Write(const char* name, const uint8_t* data, size_t size) { zr_fuzz::WriteFuzzFile(name, data, size); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    zr_fuzz::EnterFuzzFolder();
    const uint8_t kind = data[0] % 4;
    ++data;
    --size;
    ulmen::CSetupFileStore store;
    store.Configure(kind == 1, true);
    if (kind <= 1) {
        Write(ulmen::kSetupCfgName, data, size);
        if (store.LoadSetupCfg()) {
            for (const ulmen::SetupBlockSpec& spec : ulmen::SetupBlockTable()) {
                const std::span<const uint8_t> block = store.FindBlock(spec.id);
                const std::vector<uint8_t> copy(block.begin(), block.end());
                store.WriteBlock(spec.id, copy.data(), copy.size());
            }
        }
        store.DiscardSetupFiles();
    } else if (kind == 2) {
        Write(ulmen::kIpCamExSetupName, data, size);
        if (store.LoadIpCamExSetup()) {
            auto table = std::make_unique<ulmen::IPCAM_EX_DATA>(store.IpCamExData());
            for (uint32_t i = 0; i < table->dwCount && i < ulmen::kIpCamExRecordMax; ++i)
                table->records[i].dwProfileCount ^= 1;
            store.StoreIpCamExData(*table);
        }
        store.DiscardSetupFiles();
    } else {
        Write(ulmen::kExtSetupInfoName, data, size);
        store.LoadExtSetupInfo();
    }
    return 0;
}
