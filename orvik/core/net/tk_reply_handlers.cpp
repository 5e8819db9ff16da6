/*
 * Fills the reply table group by group; as Set replaces, a code set by two groups keeps the later
 * one's handler.
 */
#include "orvik/core/net/tk_reply_handlers.h"

namespace orvik {

void RegisterTkReplyHandlers(CTkReplyTable& table, TkReplyContext& context) {
    RegisterLoginReplies(table, context);
    RegisterPlaybackReplies(table, context);
    RegisterSearchReplies(table, context);
    RegisterSetupReplies(table, context);
    RegisterExportReplies(table, context);
    RegisterStatusReplies(table, context);
    RegisterNoticeReplies(table, context);
}

}  // namespace orvik
