// The exchange files as a recorder may send them: the first byte picks the
// file (0 setup.cfg, 1 ptz.protocol, 2 extsetupinfo.dat), the rest is its
// content. The store opens it; setup.cfg's sections are copied out and back,
// its special days listed with their texts, its emergency servers read, its
// user records loaded (passwords deciphered) and gathered back in both byte
// orders, and the files written back.
#include "libs/quorra/emergency_servers.h"
#include "libs/quorra/setup_file_store.h"
#include "libs/quorra/special_days.h"
#include "libs/quorra/system_users.h"
#include "testing/fuzz/fuzz_folder.h"

#include <filesystem>
#include <vector>

namespace {

// The other file of the pair, whole and zero, so that the open gets as far
// as the fuzzed one allows.
void WriteCompanion(const char* name, size_t size) {
    const std::vector<uint8_t> zeros(size, 0);
    zr_fuzz::WriteFuzzFile(name, zeros.data(), zeros.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    zr_fuzz::EnterFuzzFolder();
    const uint8_t kind = data[0] % 3;
    ++data;
    --size;
    quorra::CSetupFileStore store;
    if (kind == 2) {
        zr_fuzz::WriteFuzzFile(quorra::kExtSetupInfoName, data, size);
        store.ReadExtSetupInfo();
        return 0;
    }
    zr_fuzz::WriteFuzzFile(kind == 0 ? quorra::kSetupCfgName : quorra::kPtzProtocolName, data, size);
    if (kind == 0) WriteCompanion(quorra::kPtzProtocolName, setup_pages::kPtzProtocolFileSize);
    else WriteCompanion(quorra::kSetupCfgName, quorra::kSetupCfgSize);
    if (store.OpenSetupFile() && store.OpenPtzProtocol()) {
        for (int s = 0; s < quorra::SECTION_COUNT; ++s) {
            std::vector<uint8_t> section(quorra::kSetupSections[s].size);
            store.GetSection(static_cast<quorra::SetupSection>(s), section.data());
            if (s == quorra::SECTION_SCHEDULE)
                for (const quorra::SpecialDay& day : quorra::ReadSpecialDays(section.data())) {
                    (void)quorra::SpecialDayName(day);
                    (void)quorra::SpecialDayDateText(day.date);
                }
            if (s == quorra::SECTION_NETWORK)
                for (int row = 0; row < quorra::kNetEmergencyServers; ++row)
                    for (bool hostOrder : {false, true})
                        (void)quorra::DottedQuadOctets(
                            quorra::ReadEmergencyServer(section.data(), row, hostOrder).address);
            if (s == quorra::SECTION_SYSTEM)
                for (bool hostOrder : {false, true}) {
                    quorra::CSystemUserList users(hostOrder);
                    users.Load(section.data());
                    users.Gather(section.data());
                }
            store.SetSection(static_cast<quorra::SetupSection>(s), section.data());
        }
        std::vector<uint8_t> ptz(setup_pages::kPtzProtocolFileSize);
        store.GetPtzProtocol(ptz.data());
        store.WritePtzProtocol();
        store.WriteSetupFile();
    }
    store.ReleaseAll();
    return 0;
}
