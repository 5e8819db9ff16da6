// Export replies: the data chunks of a running export ("817") and its end ("819").
#include <mutex>

#include "common/recorder_model/recorder_model.h"
#include "orvik/core/net/client_host.h"
#include "orvik/core/net/tk_reply_body.h"
#include "orvik/core/net/tk_reply_common.h"
#include "orvik/core/net/tk_reply_handlers.h"
#include "orvik/core/site_info.h"

namespace orvik {

namespace {

constexpr int kChunkHeadSize = 8;  // type, value

// Runs without a view as a no-op. Otherwise it splits the body into the head and the data behind
// it and hands both to the view's queue.
void OnExportChunk(TkReplyContext& c, const TK_REPLY& r) {
    const CReplyBody body(r.body, r.bodyLength);
    // A body shorter than the head would make dataLength negative. One of exactly 8 bytes passes
    // with a data length of 0.
    if (!c.view || body.Length() < kChunkHeadSize) return;
    const int dataLength = body.Length() - kChunkHeadSize;
    const uint32_t headerWord = body.RecorderWord(kChunkHeadSize, IsSiteLittleEndian(c.store, r.site));
    uint32_t extra = 0;
    {
        // The lock covers the use of the info pointer. The mask is copied out, so the view is
        // called after the lock has ended.
        std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
        const SITE_INFO* info = c.store.GetSiteInfo(r.site);
        const int model = c.store.GetModelIndex(r.site);
        if (info && zr_model::Traits(model).ipChannelMask) extra = info->Device.dwIpChannelMask;
    }
    // The second head word goes up by one on the way, so 0 is queued as 1.
    c.view->QueueExportChunk(body.Data(), body.Word(4) + 1, dataLength, body.Data() + kChunkHeadSize, extra,
                             headerWord);
}

void OnExportEnd(TkReplyContext& c, const TK_REPLY& r) {
    if (!c.view) return;
    // The flag is cleared for any end code; code 2 is also reported as a failed job.
    c.view->ClearExportInProgress();
    if (CReplyBody(r.body, r.bodyLength).Word(0) == 2) c.view->OnExportJobFailed(1, -1);
}

}  // namespace

void RegisterExportReplies(CTkReplyTable& table, TkReplyContext& c) {
    table.Set(TK_EXPORT_CHUNK, [&c](const TK_REPLY& r) { OnExportChunk(c, r); });
    table.Set(TK_EXPORT_END, [&c](const TK_REPLY& r) { OnExportEnd(c, r); });
}

}  // namespace orvik
