// Reply bodies from the network through the handlers of their codes. The
// first two bytes pick the code (a value mod 1000) and the site's byte
// order and mode; the rest is the body, copied to an exact-size block so
// that any read past it shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/net/tk_reply_handlers.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "testing/client_host/reply_hosts.h"

namespace {

struct Bench : clienthost::ReplyHosts {
    Bench() : tk(store), context(Context(store, tk)) {
        orvik::CONNECT_ENTRY e{};
        std::memcpy(e.szName, u"Fuzz", 8);
        std::strcpy(e.szAddress, "127.0.0.1");
        store.GetConnectList().push_back(e);
        store.MergeSiteList();
        store.SetCurrentSite(0);
        // Cameras 0-3 on tiles 0-3, placed by one call: each placing stores the site list.
        store.GetSiteInfo(0)->Device.wChannelCount = 4;
        store.GetTileMap().AssignCameraToTile(0, -1, 0);
        orvik::RegisterTkReplyHandlers(table, context);
    }
    orvik::CSiteInfo store;
    orvik::CServerControlTK tk;
    orvik::TkReplyContext context;
    orvik::CTkReplyTable table;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool inFolder = [] {
        // Setup files land in a folder of the fuzz run's own.
        const auto folder = std::filesystem::temp_directory_path() / "zr-tk-reply-fuzz";
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        return true;
    }();
    (void)inFolder;
    if (size < 3 || size > 0x100000) return 0;
    Bench bench;  // a fresh site and hosts for every input
    const int code = (data[0] | data[1] << 8) % 1000;
    if (code == orvik::TK_SMART_PICTURE) return 0;  // the picture decoder has its own fuzz program
    orvik::SITE_INFO* site = bench.store.GetSiteInfo(0);
    site->byStatus[0] = data[2] & 1;
    site->Device.dwModelIndex = (data[2] >> 1) & 15;
    site->Device.wChannelCount = 16;
    site->Device.byInputCount = 16;
    site->Device.byOutputCount = 4;
    bench.frame.m_nScreenMode.store((data[2] >> 5) & 3);
    bench.store.SetReadyFlag(0, 1);  // the chain's requests have no connection to go to
    std::vector<uint8_t> body(data + 3, data + size);
    std::unique_ptr<uint8_t[]> exact(new uint8_t[body.empty() ? 1 : body.size()]);
    if (!body.empty()) std::memcpy(exact.get(), body.data(), body.size());
    const orvik::TK_REPLY reply{&bench.tk, 0, 0, code, exact.get(), static_cast<int>(body.size()), 0};
    bench.table.Dispatch(reply);
    // Day tables posted to the view belong to it: freed here.
    for (const clienthost::RecordedPost& p : bench.facade.PostsOf(orvik::WM_TIME_SEARCH_REPLY))
        delete reinterpret_cast<orvik::tagTimeTable*>(p.wParam);
    return 0;
}
