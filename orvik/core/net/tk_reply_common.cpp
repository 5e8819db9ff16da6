/*
 * Answers the reply handlers' shared questions about a site and passes refreshes on to the view
 * and the display.
 */
#include "orvik/core/net/tk_reply_common.h"

#include <cstring>
#include <mutex>

#include "orvik/core/net/client_host.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/net/status_page_copy.h"
#include "orvik/core/site_info.h"

namespace orvik {

bool IsSiteLittleEndian(CSiteInfo& store, int site) {
    // The lock spans both the look-up and the read through the returned pointer.
    std::lock_guard<std::recursive_mutex> g(store.GetTableLock());
    const SITE_INFO* info = store.GetSiteInfo(site);
    // A site without info yields false, so RecorderWord then reads its words big-endian.
    return info && info->byStatus[0] == 1;
}

bool ChainGoesOn(TkReplyContext& context, int site) {
    return context.store.GetReadyFlag(site) == 0 && !context.tk.IsStopping();
}

void RefreshStatusCopy(TkReplyContext& context, int site) { RefreshStatusPageCopy(context.store, context.view, site); }

void RedrawDisplay(TkReplyContext& context, bool changed) {
    if (!context.display) return;
    if (context.display->IsGdiDrawing() && !changed) return;
    context.display->Redraw();
}

}  // namespace orvik
