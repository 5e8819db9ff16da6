#pragma once
// The recording hosts of the TK reply handlers in one place, and the
// context that hands them to the handlers.
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/tk_reply_context.h"
#include "testing/client_host/client_host_doubles.h"
#include "testing/client_host/playback_port_double.h"
#include "testing/client_host/reply_facade_double.h"

namespace clienthost {

struct ReplyHosts {
    orvik::TkReplyContext Context(orvik::CSiteInfo& store, orvik::CServerControlTK& tk) {
        return orvik::TkReplyContext{store, tk, frame, facade, &view, &windows, &windows, &tabs, &playback};
    }
    orvik::CFrameFlags frame;
    CRecordingReplyFacade facade;
    CRecordingViewHost view;
    CRecordingWindows windows;
    CRecordingSearchTabs tabs;
    CRecordingPlaybackPort playback;
};

}  // namespace clienthost
