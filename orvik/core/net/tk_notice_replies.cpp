// Notices a recorder sends while a site is connected: per-camera event,
// recording and record-setting states, input and output states, video
// presence, disk notices, e-map events and call-up notices.
#include <algorithm>
#include <mutex>
#include <vector>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/client_host.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/net/tk_reply_body.h"
#include "orvik/core/net/tk_reply_common.h"
#include "orvik/core/net/tk_reply_handlers.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "platform/win/message_target.h"

namespace orvik {

namespace {

constexpr uint32_t SERVER_EVENT_CAMERA_SETTINGS = 0x4000;
constexpr uint32_t SERVER_EVENT_EVENT_STATES = 0x4008;
constexpr uint32_t SERVER_EVENT_INPUT_STATES = 0x80000;
constexpr uint32_t SERVER_EVENT_OUTPUT_STATES = 0x100000;
constexpr int kRecordSettingSize = 6;
constexpr int kPreviewNoPicture = 1;
constexpr int kPreviewPicture = 2;

// Takes one byte per camera, so each notice replaces the whole set of event states. The event is
// posted after the lock has ended, and for a site that is not in the table nothing is posted.
void OnEventStates(TkReplyContext& c, const TK_REPLY& r) {
    const CReplyBody body(r.body, r.bodyLength);
    {
        std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
        SITE_INFO* info = c.store.GetSiteInfo(r.site);
        if (!info) return;
        for (int i = 0; i < MAX_CAMERAS; ++i) info->Camera[i].byEventState = body.Byte(i);
    }
    c.facade.PostSiteEvent(r.site, SERVER_EVENT_EVENT_STATES);
}

void OnRecordingStates(TkReplyContext& c, const TK_REPLY& r) {
    {
        std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
        SITE_INFO* info = c.store.GetSiteInfo(r.site);
        if (!info) return;
        // The block is copied as it stands over the whole array, so no camera keeps an older
        // recording state.
        CReplyBody(r.body, r.bodyLength).CopyFixed(0, info->byRecording, sizeof info->byRecording);
    }
    // The redraw is asked for only when the display is not drawing through GDI, and outside the
    // table lock.
    if (c.display && !c.display->IsGdiDrawing()) c.display->Redraw();
}

void OnRecordSettings(TkReplyContext& c, const TK_REPLY& r) {
    const CReplyBody body(r.body, r.bodyLength);
    {
        std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
        SITE_INFO* info = c.store.GetSiteInfo(r.site);
        if (!info) return;
        // Entries are packed 6 bytes apart, so camera 3 starts at byte 18. Width and height are
        // little-endian: the bytes 80 02 give 0x0280, a width of 640.
        for (int i = 0; i < MAX_CAMERAS; ++i) {
            uint8_t entry[kRecordSettingSize];
            body.CopyFixed(i * kRecordSettingSize, entry, sizeof entry);
            CAMERA_INFO& camera = info->Camera[i];
            camera.wWidth = win::LoadLE16(entry);
            camera.wHeight = win::LoadLE16(entry + 2);
            camera.byFrameRate = entry[4];
            camera.byQuality = entry[5];
        }
    }
    c.facade.PostSiteEvent(r.site, SERVER_EVENT_CAMERA_SETTINGS);
}

// Bit i of the mask is the state of input i: with four inputs, mask 5 sets inputs 0 and 2 to 1 and
// inputs 1 and 3 to 0. For a site that is not in the table the count stays 0, so no state is set,
// yet the event is still posted.
void OnInputStates(TkReplyContext& c, const TK_REPLY& r) {
    const uint32_t mask = CReplyBody(r.body, r.bodyLength).Word(0);
    int inputs = 0;
    {
        std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
        if (const SITE_INFO* info = c.store.GetSiteInfo(r.site))
            inputs = std::min<int>(info->Device.byInputCount, MAX_INPUTS);
    }
    // The count is clipped to MAX_INPUTS above. That limit must not exceed 32, because shifting a
    // 32-bit mask by 32 or more is undefined.
    for (int i = 0; i < inputs; ++i) c.store.SetInputState(r.site, i, (mask >> i) & 1);
    c.facade.PostSiteEvent(r.site, SERVER_EVENT_INPUT_STATES);
}

// Works as OnInputStates does, with the output count of the site. The count is read under the
// lock, and the states are then set through the store one by one.
void OnOutputStates(TkReplyContext& c, const TK_REPLY& r) {
    const uint32_t mask = CReplyBody(r.body, r.bodyLength).Word(0);
    int outputs = 0;
    {
        std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
        if (const SITE_INFO* info = c.store.GetSiteInfo(r.site))
            outputs = std::min<int>(info->Device.byOutputCount, MAX_OUTPUTS);
    }
    for (int i = 0; i < outputs; ++i) c.store.SetOutputState(r.site, i, (mask >> i) & 1);
    c.facade.PostSiteEvent(r.site, SERVER_EVENT_OUTPUT_STATES);
}

// In remote setup the setup pages hear about their preview camera; only
// the site being set up (the current site) has it.
void TellSetupPreview(TkReplyContext& c, int site, int camera, int state) {
    // The screen mode and the current site are checked at the time of the notice, so a notice from
    // another site does not reach the setup pages.
    if (!c.view || c.frame.m_nScreenMode.load() != SCREEN_REMOTE_SETUP || c.store.GetCurrentSite() != site) return;
    if (c.view->GetSetupPreviewCamera() != camera) return;
    // The message is posted, not sent, so the reply handler does not wait for the setup window to
    // deal with it.
    if (const win::HWND frame = c.view->GetSetupFrameWindow())
        win::PostMessage(frame, WM_SETUP_PREVIEW_READY, static_cast<win::WPARAM>(camera), state);
}

// Both fields are tested on one local copy of the record, so the flag and the tile number come
// from the same read.
bool IsOneTilePlayback(CTileMap& tiles, int tile) {
    const PlaybackTileRecord playback = tiles.GetPlaybackTile();
    return playback.active && playback.tile == tile;
}

void OnNoVideo(TkReplyContext& c, const TK_REPLY& r) {
    const uint32_t camera = CReplyBody(r.body, r.bodyLength).Word(0);
    // The test is made on the unsigned value. 0xFFFFFFFF would become -1 as an int and pass a
    // plain upper limit, then index in front of the Camera array.
    if (camera >= static_cast<uint32_t>(MAX_CAMERAS)) return;
    const int cam = static_cast<int>(camera);
    {
        std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
        SITE_INFO* info = c.store.GetSiteInfo(r.site);
        if (!info) return;
        info->Camera[cam].byCameraOff = 1;
    }
    // Comes before the tile lookup, because the preview camera need not be shown in a tile.
    TellSetupPreview(c, r.site, cam, kPreviewNoPicture);
    CTileMap& tiles = c.store.GetTileMap();
    const int tile = tiles.FindTile(r.site, cam);
    if (tile < 0) return;
    // The state is set even when one-tile playback holds this tile. The repaint and the key-frame
    // reset below are skipped then, which leaves the playing picture alone.
    tiles.SetTileState(tile, TILE_STATE_CAMERA_OFF);
    if (IsOneTilePlayback(tiles, tile)) return;
    if (c.display) c.display->InvalidateChannel(tile, FALSE);
    tiles.SetKeyFrameSeen(tile, 0);
}

// Bit i set means camera i has video: with four channels, mask 5 turns cameras 1 and 3 off and 0
// and 2 on. The table is updated first under the lock. The tiles follow from the copied level and
// covert flags, so no pointer into the table is used once the lock has ended.
void OnVideoPresence(TkReplyContext& c, const TK_REPLY& r) {
    const uint32_t mask = CReplyBody(r.body, r.bodyLength).Word(0);
    const bool live = c.frame.m_nScreenMode.load() == SCREEN_LIVE;
    int channels = 0, level = 0;
    bool covert[MAX_CAMERAS] = {};
    {
        std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
        SITE_INFO* info = c.store.GetSiteInfo(r.site);
        if (!info) return;
        // Clipping to MAX_CAMERAS keeps the loops inside both the Camera array and the local
        // covert array.
        channels = std::min<int>(info->Device.wChannelCount, MAX_CAMERAS);
        level = info->nUserLevel;
        for (int i = 0; i < channels; ++i) {
            const bool video = (mask >> i) & 1;
            info->Camera[i].byCameraOff = video ? 0 : 1;
            covert[i] = info->Camera[i].byCovert != 0;
        }
    }
    CTileMap& tiles = c.store.GetTileMap();
    for (int i = 0; i < channels; ++i) {
        const bool video = (mask >> i) & 1;
        TellSetupPreview(c, r.site, i, video ? kPreviewPicture : kPreviewNoPicture);
        const int tile = tiles.FindTile(r.site, i);
        if (tile < 0) continue;
        bool repaint = false;
        // Tile states change on the live screen only. On other screens the camera flags, the
        // preview message and the key-frame reset still take effect.
        if (live) {
            const int state = tiles.GetTileState(tile);
            if (!video) {
                // The old state is read before it is overwritten, so a tile that already shows the
                // camera as off is not repainted at each notice.
                repaint = state != TILE_STATE_CAMERA_OFF;
                tiles.SetTileState(tile, TILE_STATE_CAMERA_OFF);
            } else if (covert[i] && level != 3) {
                repaint = state != TILE_STATE_EMPTY;
                tiles.SetTileState(tile, TILE_STATE_COVERT);
            }
        }
        // The tile in one-tile playback is passed over here, so it keeps its key-frame mark and is
        // not repainted.
        if (IsOneTilePlayback(tiles, tile)) continue;
        if (repaint && c.display) c.display->InvalidateChannel(tile, FALSE);
        // Reached with or without video and on any screen, so each such tile starts again with no
        // key frame seen.
        tiles.SetKeyFrameSeen(tile, 0);
    }
}

// The e-map events carry a fixed body; any other length is not one of them.
void OnAlarmIn(TkReplyContext& c, const TK_REPLY& r) {
    const CReplyBody body(r.body, r.bodyLength);
    // A zero in the middle word is dropped as well. The view gets the last word before the first.
    if (!c.view || body.Length() != 12 || body.Word(4) == 0) return;
    c.view->NotifyHollinAlarmIn(r.site, body.Word(8), body.Word(0));
}

void OnMotion(TkReplyContext& c, const TK_REPLY& r) {
    const CReplyBody body(r.body, r.bodyLength);
    // The body is two words, and they are passed on in reverse order: the second, then the first.
    if (c.view && body.Length() == 8) c.view->NotifyHollinMotion(r.site, body.Word(4), body.Word(0));
}

void OnVideoLoss(TkReplyContext& c, const TK_REPLY& r) {
    const CReplyBody body(r.body, r.bodyLength);
    if (c.view && body.Length() == 8) c.view->NotifyHollinVideoLoss(r.site, body.Word(4), body.Word(0));
}

void OnCallUp(TkReplyContext& c, const TK_REPLY& r) {
    const CReplyBody body(r.body, r.bodyLength);
    // Builds the word from bytes 4 to 7, most significant first: 00 00 01 02 gives 258. Each cast
    // comes before its shift, since a byte of 128 or more moved up by 24 would not fit a signed
    // int.
    const uint32_t word = static_cast<uint32_t>(body.Byte(4)) << 24 | static_cast<uint32_t>(body.Byte(5)) << 16 |
                          static_cast<uint32_t>(body.Byte(6)) << 8 | body.Byte(7);
    c.facade.PostViewMessage(WM_FAVORITE_CALLUP, word, r.site);
}

}  // namespace

// The handlers hold c by reference, so the context must live as long as the table can call them.
void RegisterNoticeReplies(CTkReplyTable& table, TkReplyContext& c) {
    table.Set(TK_EVENT_STATES, [&c](const TK_REPLY& r) { OnEventStates(c, r); });
    table.Set(TK_RECORDING_STATES, [&c](const TK_REPLY& r) { OnRecordingStates(c, r); });
    table.Set(TK_RECORD_SETTINGS, [&c](const TK_REPLY& r) { OnRecordSettings(c, r); });
    table.Set(TK_INPUT_STATE_REPLY, [&c](const TK_REPLY& r) { OnInputStates(c, r); });
    table.Set(TK_OUTPUT_STATE_REPLY, [&c](const TK_REPLY& r) { OnOutputStates(c, r); });
    table.Set(TK_NO_VIDEO, [&c](const TK_REPLY& r) { OnNoVideo(c, r); });
    table.Set(TK_VIDEO_PRESENCE, [&c](const TK_REPLY& r) { OnVideoPresence(c, r); });
    table.Set(TK_HDD_DAMAGED, [&c](const TK_REPLY& r) {
        c.facade.PostViewMessage(WM_HDD_DAMAGED, static_cast<win::WPARAM>(r.site),
                                 CReplyBody(r.body, r.bodyLength).Word(0));
    });
    // The body is not read here; the site number alone goes to the view.
    table.Set(TK_HDD_CHANGED, [&c](const TK_REPLY& r) {
        c.facade.PostViewMessage(WM_HDD_CONFIG_CHANGED, static_cast<win::WPARAM>(r.site), 0);
    });
    table.Set(TK_EMAP_ALARM_IN, [&c](const TK_REPLY& r) { OnAlarmIn(c, r); });
    table.Set(TK_EMAP_MOTION, [&c](const TK_REPLY& r) { OnMotion(c, r); });
    table.Set(TK_EMAP_VIDEO_LOSS, [&c](const TK_REPLY& r) { OnVideoLoss(c, r); });
    table.Set(TK_CALL_UP, [&c](const TK_REPLY& r) { OnCallUp(c, r); });
}

}  // namespace orvik
