#pragma once
// What the handlers of received TK messages reach: the site store, the TK
// client, the main frame's words, the facade's requests and posts, and the
// windows through their hosts (any host may be null: its part is skipped).
// One context lives as long as the reply table that holds its handlers.
#include <cstdint>

#include "platform/win/win_types.h"

namespace orvik {

class CSiteInfo;
class CServerControlTK;
class CFrameFlags;
class IViewHost;
class ISiteTreeHost;
class IDisplayWindowHost;
class ISearchTabsHost;
class IPlaybackPort;

// The recorder-control facade as the reply handlers use it.
class ITkReplyFacade {
public:
    // A body-less TK request to the site; 1 when sent.
    virtual int SendSiteCommand(int site, int code) = 0;
    virtual int RequestSiteInfo(int site) = 0;
    virtual int RequestServerTime(int site) = 0;
    virtual int RequestLiveVideo(int site) = 0;
    virtual int GetSmartSearchKind(int site) const = 0;
    virtual int GetLogKind(int site) const = 0;
    virtual int GetQuorraKind(int site, int id) const = 0;
    // WM_SERVER_EVENT (code, site) to the central view.
    virtual void PostSiteEvent(int site, uint32_t code) = 0;
    // FALSE when the view has no window or the post failed.
    virtual win::BOOL PostViewMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) = 0;

protected:
    ~ITkReplyFacade() = default;
};

struct TkReplyContext {
    CSiteInfo& store;
    CServerControlTK& tk;
    CFrameFlags& frame;
    ITkReplyFacade& facade;
    IViewHost* view = nullptr;
    ISiteTreeHost* tree = nullptr;
    IDisplayWindowHost* display = nullptr;
    ISearchTabsHost* tabs = nullptr;
    IPlaybackPort* playback = nullptr;
};

}  // namespace orvik
