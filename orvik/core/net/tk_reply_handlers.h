#pragma once
// Registers the handlers of the received TK codes, grouped by kind, each
// group in a file of its own. The media intake ("201", "202") registers
// its handlers beside these.
#include "orvik/core/net/tk_protocol.h"
#include "orvik/core/net/tk_reply_context.h"
#include "orvik/core/net/tk_reply_table.h"

namespace orvik {

// Log-in and link replies: "110", "113", "911", "220", "209", "241", "452", "801", "804".
void RegisterLoginReplies(CTkReplyTable& table, TkReplyContext& context);
// Playback control and result notices: "821", "340", "933", "500", "950", "951", "972", "975", "977", "978", "980".
void RegisterPlaybackReplies(CTkReplyTable& table, TkReplyContext& context);
// Search replies: "322", "743", "328", "932", "722", "752", "772", "782", "352", "355", "854".
void RegisterSearchReplies(CTkReplyTable& table, TkReplyContext& context);
// Setup and software-update replies: "412", "873", "462", "946".
void RegisterSetupReplies(CTkReplyTable& table, TkReplyContext& context);
// Export replies: "817", "819".
void RegisterExportReplies(CTkReplyTable& table, TkReplyContext& context);
// The start-up chain and status replies: "422", "212", "614", "432", "424".
void RegisterStatusReplies(CTkReplyTable& table, TkReplyContext& context);
// Camera, input/output, disk, e-map and call-up notices: "442", "814", "820",
// "622", "632", "811", "812", "837", "870", "843", "833", "831", "845".
void RegisterNoticeReplies(CTkReplyTable& table, TkReplyContext& context);

// All of the above.
void RegisterTkReplyHandlers(CTkReplyTable& table, TkReplyContext& context);

}  // namespace orvik
