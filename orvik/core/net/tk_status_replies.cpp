// The start-up chain of a logged-in site and its status replies: the
// recorder description ("422"), the camera table ("212"), the sensor input
// links ("614"), the storage record that makes the site ready ("432") and
// the recorder's time and zone ("424"). Each reply of the chain sends the
// next request while the site is not yet ready and the client not stopping.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "common/recorder_model/recorder_model.h"
#include "imports/yarrik/common_api.h"
#include "orvik/core/net/client_host.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/net/tk_reply_body.h"
#include "orvik/core/net/tk_reply_common.h"
#include "orvik/core/net/tk_reply_handlers.h"
#include "orvik/core/site_info.h"

namespace orvik {

namespace {

// A description whose dwWord20 is below this value is handled in the older form: 255 is older, 256
// is newer.
constexpr uint32_t kNewerFormWord = 256;
constexpr uint32_t kOptionBit = 0x10000;
constexpr uint32_t kCapLittleEndian = 0x20;
constexpr uint32_t kCapSetupUser = 0x4000;
constexpr int kStorageRecordSize = 28;
constexpr int kTimeRecordSize = 60;
constexpr int kTimeZoneAt = 32;
constexpr uint32_t SERVER_EVENT_CAMERA_TABLE = 0x4000;

// Fills a count only where the recorder sent 0. With 8 channels, 0 inputs and 3 outputs, the
// inputs become 8 and the outputs stay 3. Below 4 channels both defaults are 0, so a missing count
// stays 0. The mask is written only for the older form, on models with the ipChannelMask trait and
// from 8 channels up.
void FillZeroCounts(DEVICE_INFO& d, bool olderForm, uint32_t model) {
    const int channels = d.wChannelCount;
    const bool ipWord = olderForm && zr_model::Traits(model).ipChannelMask;
    uint8_t inputs = 0, outputs = 0;
    if (channels >= 16) {
        inputs = 16, outputs = 4;
        if (ipWord) d.dwIpChannelMask = 0x30000;
    } else if (channels >= 8) {
        inputs = 8, outputs = 2;
        if (ipWord) d.dwIpChannelMask = 0x300;
    } else if (channels >= 4) {
        inputs = 4, outputs = 1;
    }
    if (d.byInputCount == 0) d.byInputCount = inputs;
    if (d.byOutputCount == 0) d.byOutputCount = outputs;
}

// No loop over the site's arrays may run past them, whatever the recorder says.
void ClampCounts(DEVICE_INFO& d) {
    if (d.wChannelCount > MAX_CAMERAS) d.wChannelCount = MAX_CAMERAS;
    if (d.byInputCount > MAX_INPUTS) d.byInputCount = MAX_INPUTS;
    if (d.byOutputCount > MAX_OUTPUTS) d.byOutputCount = MAX_OUTPUTS;
}

// The description is stored before the camera table is requested, because OnCameraStatus takes the
// model, the form word and the channel count from info->Device. If the store has no such site, the
// handler ends here and sends nothing further.
void OnStatusReply(TkReplyContext& c, const TK_REPLY& r) {
    DEVICE_INFO d{};
    CReplyBody(r.body, r.bodyLength).CopyFixed(0, &d, sizeof d);
    const bool optionBit = (d.dwModelIndex & kOptionBit) != 0;  // taken before the word is cut
    // The option bit lies above the low 16 bits: a word of 0x10005 gives optionBit true and model
    // 5. The trait lookups below need the cut value.
    d.dwModelIndex &= 0xFFFF;
    const uint32_t model = d.dwModelIndex;
    {
        std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
        SITE_INFO* info = c.store.GetSiteInfo(r.site);
        if (!info) return;
        if (d.dwWord20 < kNewerFormWord) {
            info->byStatus[2] = zr_model::Traits(model).StreamKindWith(d.wChannelCount);
            // The mask the recorder sent is dropped only when a count is missing; with both counts
            // present it is stored as it came.
            if (d.byInputCount == 0 || d.byOutputCount == 0) {
                d.dwIpChannelMask = 0;
                FillZeroCounts(d, true, model);
            }
            info->byStatus[0] = zr_model::Traits(model).LittleEndianWith(d.wChannelCount) ? 1 : 0;
            info->byStatus[1] = optionBit ? 1 : 0;
            // The newer form carries the option in bit 0 of dwFlags, so the stored record shows it
            // in the same place for both forms.
            if (optionBit) d.dwFlags |= 1;
        } else {
            FillZeroCounts(d, false, model);
            info->byStatus[2] = static_cast<uint8_t>(d.wWord12);
            if (d.dwCapability & kCapLittleEndian) info->byStatus[0] = 1;
            if (d.dwFlags & 1) info->byStatus[1] = 1;
            d.dwCapability |= CAP_STATUS_SEEN;
        }
        // Clamping comes after the filling, so that the defaults are bounded too, and before the
        // record is stored.
        ClampCounts(d);
        info->Device = d;
    }
    if (ChainGoesOn(c, r.site)) c.facade.SendSiteCommand(r.site, TK_CAMERA_TABLE);
    if (c.tree) c.tree->UpdateSiteCameras(r.site);
    if (c.view) c.view->RefreshStatusServerTime();
}

// Swaps the codes in pairs and so undoes itself: 30 becomes 1, and a second pass would turn it
// back into 30. It must run exactly once on a received table. Codes outside the three pairs pass
// unchanged.
uint8_t MapOlderRateCode(uint8_t code) {
    switch (code) {
    case 1: return 30;
    case 30: return 1;
    case 3: return 15;
    case 15: return 3;
    case 5: return 10;
    case 10: return 5;
    default: return code;
    }
}

// Works in three steps: under the table lock it adjusts the received table and copies the stored
// one, without the lock it updates the tiles, and under the lock again it stores the result.
void OnCameraStatus(TkReplyContext& c, const TK_REPLY& r) {
    CAMERA_INFO cameras[MAX_CAMERAS];
    CAMERA_INFO stored[MAX_CAMERAS];
    CReplyBody(r.body, r.bodyLength).CopyFixed(0, cameras, sizeof cameras);
    int channels = 0;
    {
        std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
        SITE_INFO* info = c.store.GetSiteInfo(r.site);
        if (!info) return;
        const int model = static_cast<int>(info->Device.dwModelIndex);
        if (zr_model::Traits(model).olderRateCodes && info->Device.dwWord20 < kNewerFormWord)
            for (CAMERA_INFO& camera : cameras) camera.byFrameRate = MapOlderRateCode(camera.byFrameRate);
        channels = std::min<int>(info->Device.wChannelCount, MAX_CAMERAS);
        for (int i = 0; i < channels; ++i) {
            // A camera already stored as off stays off, even if this reply reports it as on.
            if (info->Camera[i].byCameraOff) cameras[i].byCameraOff = 1;
            // At user level 3 the covert mark is removed from the table itself, so the tiles below
            // and the stored copy both treat the camera as an ordinary one.
            if (cameras[i].byCovert && info->nUserLevel == 3) cameras[i].byCovert = 0;
        }
        // The old names are needed for the comparison in the tile loop, which runs after the lock
        // is released.
        std::memcpy(stored, info->Camera, sizeof stored);
    }

    // The tile map takes the table lock itself and tells its own host.
    CTileMap& tiles = c.store.GetTileMap();
    std::vector<int> covertTiles;
    bool changed = false;
    for (int tile = 0; tile < TILE_COUNT; ++tile) {
        TILE_MAP_ENTRY entry{};
        if (!tiles.GetTileEntry(tile, &entry) || entry.site != r.site) continue;
        const int camera = entry.camera;
        if (camera < 0 || camera >= MAX_CAMERAS) continue;
        // A tile can still point at a camera beyond the site's channel count. Such a camera is
        // removed only when the tile's state is empty; otherwise the tile is left as it is.
        if (camera >= channels) {
            if (entry.state == TILE_STATE_EMPTY) tiles.RemoveCameraFromTiles(camera, r.site);
            continue;
        }
        const CAMERA_INFO& next = cameras[camera];
        int state = TILE_STATE_CAMERA_OFF;
        if (!next.byCameraOff && !next.byCovert) {
            // Covert wins over off: a camera with both marks gets the covert state, and its tile
            // is remembered for the redraw below.
            state = TILE_STATE_VIDEO;
        } else if (next.byCovert) {
            state = TILE_STATE_COVERT;
            covertTiles.push_back(tile);
        }
        if (state != entry.state) changed = true;
        if (std::memcmp(next.szName, stored[camera].szName, sizeof next.szName) != 0) changed = true;
        tiles.SetTileState(tile, state);
    }
    {
        std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
        // The site is looked up again because the lock was released in between, so the earlier
        // pointer may no longer hold.
        if (SITE_INFO* info = c.store.GetSiteInfo(r.site))
            if (std::memcmp(cameras, info->Camera, sizeof cameras) != 0)
                std::memcpy(info->Camera, cameras, sizeof cameras);
    }
    // The covert tiles are invalidated only now, after both their state and the camera table have
    // been updated.
    if (c.display)
        for (int tile : covertTiles) c.display->InvalidateChannel(tile, FALSE);
    RedrawDisplay(c, changed);
    c.facade.PostSiteEvent(r.site, SERVER_EVENT_CAMERA_TABLE);
    if (ChainGoesOn(c, r.site)) c.facade.SendSiteCommand(r.site, TK_SENSOR_TABLE);
}

void OnSensorLinks(TkReplyContext& c, const TK_REPLY& r) {
    const CReplyBody body(r.body, r.bodyLength);
    // The recorder's count is capped at the size of links[] before it is used. Records are 8 bytes
    // each and start after the count word, so record 2 is read from offsets 20 and 24.
    const int n = body.WholeRecords(4, std::min<uint32_t>(body.Word(0), MAX_INPUT_LINKS), sizeof(INPUT_LINK));
    INPUT_LINK links[MAX_INPUT_LINKS] = {};
    for (int i = 0; i < n; ++i) links[i] = {body.Word(4 + 8 * i), body.Word(8 + 8 * i)};
    const bool ready = c.store.GetReadyFlag(r.site) != 0;
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
        if (SITE_STATUS_BLOCK* status = c.store.GetStatusBlock(r.site)) {
            // Until the site is ready the links count as changed even when equal, so the start-up
            // pass stores them and updates the tree. Afterwards only a difference in the first n
            // records does so.
            changed = ready || c.tk.IsStopping() ||
                      std::memcmp(status->Links, links, sizeof(INPUT_LINK) * static_cast<size_t>(n)) != 0;
            if (changed) std::memcpy(status->Links, links, sizeof(INPUT_LINK) * static_cast<size_t>(n));
        }
    }
    if (changed && c.tree) c.tree->UpdateSensorLinks(r.site);
    if (c.tk.IsStopping()) return;
    // The site info reply is what sets the ready flag, so these two requests belong to the
    // start-up only. The input and output states below are requested after each links reply, ready
    // or not.
    if (!ready) {
        c.facade.RequestSiteInfo(r.site);
        c.facade.RequestServerTime(r.site);
    }
    c.facade.SendSiteCommand(r.site, TK_INPUT_STATES);
    c.facade.SendSiteCommand(r.site, TK_OUTPUT_STATES);
}

void OnSiteInfoReply(TkReplyContext& c, const TK_REPLY& r) {
    uint8_t storage[kStorageRecordSize];
    CReplyBody(r.body, r.bodyLength).CopyFixed(0, storage, sizeof storage);
    if (c.view && c.store.GetCurrentSite() == r.site) c.view->SendStorageInfo(storage);
    // The storage record goes to the view on each reply for the current site, but everything below
    // runs only while the ready flag is still 0.
    if (c.store.GetReadyFlag(r.site) != 0) return;
    c.store.SetReadyFlag(r.site, 1);
    CTileMap& tiles = c.store.GetTileMap();
    auto reselect = [&] {
        if (c.view && tiles.GetSelectedSite() == r.site) c.view->RefreshSelection(0);
    };
    reselect();
    if (!c.tk.IsStopping()) {
        const int model = c.store.GetModelIndex(r.site);
        uint32_t capability = 0;
        {
            // The capability word is copied out under the lock, so the commands below are sent
            // without holding it.
            std::lock_guard<std::recursive_mutex> g(c.store.GetTableLock());
            if (const SITE_INFO* info = c.store.GetSiteInfo(r.site)) capability = info->Device.dwCapability;
        }
        c.facade.SendSiteCommand(r.site, TK_RECORDING_FLAGS);
        // Models above the first group are asked for the setup user only if they report capability
        // bit 0x4000; a first-design model is asked without that test, and other models get
        // neither request.
        if (zr_model::Traits(model).AboveFirstGroup()) {
            c.facade.SendSiteCommand(r.site, TK_AUDIO_PORT);
            if (capability & kCapSetupUser) c.facade.SendSiteCommand(r.site, TK_SETUP_USER);
        } else if (zr_model::Traits(model).firstDesign) {
            c.facade.SendSiteCommand(r.site, TK_SETUP_USER);
        }
    }
    reselect();
    if (tiles.GetViewMode() == 0) c.facade.RequestLiveVideo(r.site);
}

void OnServerTimeReply(TkReplyContext& c, const TK_REPLY& r) {
    uint8_t record[kTimeRecordSize];
    CReplyBody(r.body, r.bodyLength).CopyFixed(0, record, sizeof record);
    timeval now{};
    CCommonAPI::GetTimeofDay(&now);
    // The local clock's time overwrites bytes 24 to 31 of the received record before the view gets
    // it.
    win::StoreLE32(record + 24, static_cast<uint32_t>(now.tv_sec));
    win::StoreLE32(record + 28, static_cast<uint32_t>(now.tv_usec));
    // Equal change points (month and weekday of both rules) mean no daylight saving.
    if (record[36] == record[48] && record[38] == record[50]) {
        // The two rules lie 12 bytes apart, at 36 and 48. The word written at 36 covers bytes 36
        // to 39 and so clears both the month and the weekday; the word at 32 is kept. A record
        // with months 3 and 10 skips this block.
        for (int at : {36, 44, 48, 56}) win::StoreLE32(record + at, 0);
        record[40] = record[52] = 0;
    }
    // The zone is read after the clearing, so the stored zone and the record posted to the view
    // agree. It is stored for any site, while the view is told only about the current one.
    c.store.SetServerTimeZone(r.site, LoadTimeZoneWords(record + kTimeZoneAt));
    if (c.view && c.store.GetCurrentSite() == r.site) c.view->PostTimeZoneInfo(record, 0);
}

}  // namespace

// The handlers hold c by reference, so the context must stay alive for as long as the table can
// call them.
void RegisterStatusReplies(CTkReplyTable& table, TkReplyContext& c) {
    table.Set(TK_STATUS_REPLY, [&c](const TK_REPLY& r) { OnStatusReply(c, r); });
    table.Set(TK_CAMERA_STATUS, [&c](const TK_REPLY& r) { OnCameraStatus(c, r); });
    table.Set(TK_SENSOR_LINKS, [&c](const TK_REPLY& r) { OnSensorLinks(c, r); });
    table.Set(TK_SITE_INFO_REPLY, [&c](const TK_REPLY& r) { OnSiteInfoReply(c, r); });
    table.Set(TK_SERVER_TIME_REPLY, [&c](const TK_REPLY& r) { OnServerTimeReply(c, r); });
}

}  // namespace orvik
