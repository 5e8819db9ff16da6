// Connection-list files as they come from other installations: the sites
// and groups read must stay within their limits and fields, and what is
// imported must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "orvik/core/connection_list_file.h"
#include "orvik/core/group_list_store.h"
#include "orvik/core/site_info.h"
#include "platform/win/profile_ini.h"
#include "testing/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    static uint64_t serial = 0;
    const std::string path = zr_fuzz::WriteFuzzFile("lst/" + std::to_string(serial++) + ".lst", data, size);

    orvik::CSiteInfo sites;
    orvik::CGroupListStore groups(sites);
    if (orvik::ImportConnectionList(path, sites, groups) == orvik::ListImportResult::Imported) {
        if (sites.GetConnectList().size() > orvik::kMaxListSites) __builtin_trap();
        for (const orvik::CONNECT_ENTRY& e : sites.GetConnectList()) {
            if (e.szName[31] || e.szAddress[63] || e.szPort[5] || e.szUserID[31] || e.szPassword[31]) __builtin_trap();
            if (!e.szName[0] || !e.szAddress[0] || !e.szPort[0]) __builtin_trap();
        }
        const std::u16string text = orvik::ConnectionListText(sites.GetConnectList(), groups);
        const std::string again = path + ".again";
        std::error_code ec;
        std::filesystem::remove(again, ec);
        if (orvik::WriteConnectionList(again, text) != orvik::ListWriteResult::Written) __builtin_trap();
        const auto back = orvik::ReadConnectionListSites(win::ProfileSnapshot::Load(again));
        if (back.size() != sites.GetConnectList().size()) __builtin_trap();
        std::filesystem::remove(again, ec);
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
