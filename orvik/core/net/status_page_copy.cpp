/*
 * Copies the current site's user level and login block under the table lock and gives the view
 * those copies after the guard is released, doing nothing without a view or a site record.
 */
#include "orvik/core/net/status_page_copy.h"

#include <cstring>
#include <mutex>

#include "orvik/core/net/client_host.h"
#include "orvik/core/site_info.h"

namespace orvik {

void RefreshStatusPageCopy(CSiteInfo& store, IViewHost* view, int site) {
    if (!view || store.GetCurrentSite() != site) return;
    uint8_t block[sizeof SITE_INFO::LoginUserID];
    int level = 0;
    {
        std::lock_guard<std::recursive_mutex> g(store.GetTableLock());
        const SITE_INFO* info = store.GetSiteInfo(site);
        if (!info) return;
        std::memcpy(block, info->LoginUserID, sizeof block);
        level = info->nUserLevel;
    }
    view->UpdateStatusPage(level, block);
}

}  // namespace orvik
