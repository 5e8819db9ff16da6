// Log-in and link replies: the accepted and refused log-in, the live-stream
// acknowledgement, the audio port, the recorder's query, the setup user
// block and the keep-alives.
#include <cstring>
#include <mutex>

#include "orvik/core/net/client_host.h"
#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/net/tk_reply_body.h"
#include "orvik/core/net/tk_reply_common.h"
#include "orvik/core/net/tk_reply_handlers.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "platform/win/clock.h"

namespace orvik {

namespace {

constexpr int kRightsBodySize = 252;
constexpr int kFunctionRightsAt = 28;
constexpr int kFunctionRights = 5;
constexpr int kCameraRightsAt = 60;
constexpr int kByteOrderListAt = 156;
constexpr int kSwappedWords = (kRightsBodySize - kFunctionRightsAt) / 4;  // 56
constexpr int kLimitedUserLevel = 4;

// Stage 1 (connecting) becomes 3 (logged in) and the tree shows the site
// connected. The site counts as connected from here on: the start-up chain
// that follows can make it ready within a few milliseconds, before the
// connection worker has seen the log-in end, and a ready site that is not
// connected would never be asked for live video.
void AcceptLogin(TkReplyContext& c, int site) {
    if (c.store.GetLoginStage(site) == LOGIN_CONNECTING) {
        c.store.SetLoginStage(site, LOGIN_DONE);
        c.store.SetConnectState(site, 3);
        c.tk.WakeLogin();
    }
    if (c.tree) c.tree->SetSiteItemImage(site, 1);
}

void StartChain(TkReplyContext& c, int site) {
    if (ChainGoesOn(c, site)) c.facade.SendSiteCommand(site, TK_SITE_STATUS);
}

void OnLoginAccepted(TkReplyContext& c, const TK_REPLY& r) {
    const CReplyBody body(r.body, r.bodyLength);
    AcceptLogin(c, r.site);
    switch (body.Word(0)) {  // the wire level: 1 administrator .. 3 viewer
    case 1: c.store.SetUserLevel(r.site, 3); break;
    case 2: c.store.SetUserLevel(r.site, 2); break;
    case 3: c.store.SetUserLevel(r.site, 1); break;
    default: break;
    }
    RefreshStatusCopy(c, r.site);
    {
        std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
        if (SITE_INFO* info = c.store.GetSiteInfo(r.site)) {
            std::memset(info->byRights, 0, sizeof info->byRights);
            std::memset(info->byCameraRights, 0, sizeof info->byCameraRights);
        }
    }
    StartChain(c, r.site);
}

// The rights of a limited user. The recorder's order of the words is told
// by the first non-zero word of the two per-camera lists: 1 as read means
// they are little-endian already.
void OnLoginLimited(TkReplyContext& c, const TK_REPLY& r) {
    uint8_t rights[kRightsBodySize];
    CReplyBody(r.body, r.bodyLength).CopyFixed(0, rights, sizeof rights);
    AcceptLogin(c, r.site);

    uint32_t decider = 0;
    for (int i = 0; i < MAX_CAMERAS && decider == 0; ++i) {
        decider = win::LoadLE32(rights + kCameraRightsAt + 4 * i);
        if (decider == 0) decider = win::LoadLE32(rights + kByteOrderListAt + 4 * i);
    }
    if (decider != 0 && decider != 1)
        for (int w = 0; w < kSwappedWords; ++w) {
            uint8_t* p = rights + kFunctionRightsAt + 4 * w;
            win::StoreLE32(p, win::LoadBE32(p));
        }

    c.store.SetUserLevel(r.site, kLimitedUserLevel);
    {
        std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
        if (SITE_INFO* info = c.store.GetSiteInfo(r.site)) {
            std::memset(info->byRights, 0, sizeof info->byRights);
            for (int i = 0; i < kFunctionRights; ++i)
                info->byRights[i] = static_cast<uint8_t>(win::LoadLE32(rights + kFunctionRightsAt + 4 * i));
            for (int i = 0; i < MAX_CAMERAS; ++i)
                info->byCameraRights[i] = static_cast<uint8_t>(win::LoadLE32(rights + kCameraRightsAt + 4 * i));
        }
    }
    RefreshStatusCopy(c, r.site);
    StartChain(c, r.site);
}

// Only a connection the user asked for tells the user; automatic and
// reconnect attempts fail silently.
void OnLoginRefused(TkReplyContext& c, const TK_REPLY& r) {
    const uint32_t code = CReplyBody(r.body, r.bodyLength).Word(0);
    CConnectionQueue* queue = c.tk.GetConnectionQueue();
    if (queue && queue->GetJobKind(r.site) == static_cast<int>(JOB_MANUAL))
        c.facade.PostViewMessage(WM_LOGIN_FAILED, code, 5);
    if (c.store.GetLoginStage(r.site) == LOGIN_CONNECTING) {
        c.store.SetLoginStage(r.site, LOGIN_FAILED);
        c.tk.WakeLogin();
    }
}

void OnLiveAcknowledged(TkReplyContext& c, const TK_REPLY& r) {
    c.store.SetLiveRequested(r.site, CReplyBody(r.body, r.bodyLength).Word(0) != 0 ? 1 : 0);
}

void OnAudioPort(TkReplyContext& c, const TK_REPLY& r) {
    c.store.SetAudioPort(r.site, static_cast<int>(CReplyBody(r.body, r.bodyLength).Word(0)));
}

void OnSetupUser(TkReplyContext& c, const TK_REPLY& r) {
    std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
    if (SITE_INFO* info = c.store.GetSiteInfo(r.site))
        CReplyBody(r.body, r.bodyLength).CopyFixed(0, &info->SetupUser, sizeof info->SetupUser);
}

void TouchLastSeen(TkReplyContext& c, int site) {
    std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
    if (SITE_INFO* info = c.store.GetSiteInfo(site)) info->dwLastSeen = win::ClockGetTickCount();
}

}  // namespace

void RegisterLoginReplies(CTkReplyTable& table, TkReplyContext& c) {
    table.Set(TK_LOGIN_ACCEPTED, [&c](const TK_REPLY& r) { OnLoginAccepted(c, r); });
    table.Set(TK_LOGIN_LIMITED, [&c](const TK_REPLY& r) { OnLoginLimited(c, r); });
    table.Set(TK_LOGIN_REFUSED, [&c](const TK_REPLY& r) { OnLoginRefused(c, r); });
    table.Set(TK_LIVE_ACK, [&c](const TK_REPLY& r) { OnLiveAcknowledged(c, r); });
    table.Set(TK_AUDIO_PORT_REPLY, [&c](const TK_REPLY& r) { OnAudioPort(c, r); });
    table.Set(TK_RECORDER_QUERY, [&c](const TK_REPLY& r) { c.facade.SendSiteCommand(r.site, TK_KEEP_ALIVE_ANSWER); });
    table.Set(TK_SETUP_USER_REPLY, [&c](const TK_REPLY& r) { OnSetupUser(c, r); });
    table.Set(TK_RECORDER_KEEP_ALIVE, [&c](const TK_REPLY& r) {
        TouchLastSeen(c, r.site);
        c.facade.SendSiteCommand(r.site, TK_KEEP_ALIVE);
    });
    table.Set(TK_RECORDER_KEEP_ALIVE_QUIET, [&c](const TK_REPLY& r) { TouchLastSeen(c, r.site); });
}

}  // namespace orvik
