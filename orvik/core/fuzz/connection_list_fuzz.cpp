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
#include "testing/fuzz/profile_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const zr_fuzz::ProfileInput input("sites.lst", data, size);
    const std::string& path = input.Name();

    orvik::CSiteInfo sites;
    orvik::CGroupListStore groups(sites);
    if (orvik::ImportConnectionList(path, sites, groups) == orvik::ListImportResult::Imported) {
        if (sites.GetConnectList().size() > orvik::kMaxListSites) __builtin_trap();
        for (const orvik::CONNECT_ENTRY& e : sites.GetConnectList()) {
            if (e.szName[31] || e.szAddress[63] || e.szPort[5] || e.szUserID[31] || e.szPassword[31]) __builtin_trap();
            if (!e.szName[0] || !e.szAddress[0] || !e.szPort[0]) __builtin_trap();
        }
        const std::u16string text = orvik::ConnectionListText(sites.GetConnectList(), groups);
        const zr_fuzz::ProfileInput again("again.lst", nullptr, 0);
        std::error_code ec;
        std::filesystem::remove(again.Name(), ec);  // written anew, not over an old file
        if (orvik::WriteConnectionList(again.Name(), text) != orvik::ListWriteResult::Written) __builtin_trap();
        const auto back = orvik::ReadConnectionListSites(win::ProfileSnapshot::Load(again.Name()));
        if (back.size() != sites.GetConnectList().size()) __builtin_trap();
    }
    return 0;
}
