#pragma once
// Which camera of which site is in which display tile, where the tiles lie
// for the current split, which tiles form the current page, the selection,
// each tile's on-screen display and the tiles a second display shows.
//
// The map is part of the site store and is read and written from the UI
// thread and from the receive threads. Every operation holds the store's
// table lock (given at construction, recursive so that the store's own
// accessors may be called under it) for its whole run, so that no update is
// lost and no entry is read half-written. Tile-state changes for the output
// panes are handed to the host after this map's section of the lock ends.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/tile_records/tile_records.h"
#include "platform/win/win_types.h"

namespace orvik {

// One slot of a saved layout.
struct TileLayoutSlot {
    int32_t tile;
    std::u16string site;
    int32_t camera;
};

// What the map reads of one camera of a site.
struct TileCameraFacts {
    bool cameraOff = false;
    bool covert = false;
    uint8_t secondDisplay = 0;
    uint8_t audioChannel = 0;  // plus 1; 0 = none
    uint8_t recording = 0;
    bool capability40 = false;
    bool ptz = false;    // the camera takes PTZ commands
    char name[32] = {};  // ANSI, to the first NUL or the end
    char16_t siteName[32] = {};
};

// The site store's side: site records, layouts and the output panes.
class ITileMapHost {
public:
    virtual ~ITileMapHost() = default;
    virtual int GetSiteCount() const = 0;  // sites 0 .. count - 1 exist
    virtual int GetUserLevel(int site) const = 0;
    virtual int GetChannelCount(int site) const = 0;
    virtual bool GetCameraFacts(int site, int camera, TileCameraFacts* out) const = 0;
    virtual uint32_t GetMappedCameraMask(int site) const = 0;
    virtual void SetMappedCameraMask(int site, uint32_t mask) = 0;
    virtual int FindSiteByName(const std::u16string& name) const = 0;
    virtual int GetCurrentSite() const = 0;
    virtual bool CanSearchSite(int site) const = 0;
    // False when no layout has that name.
    virtual bool ReadLayout(const std::u16string& name, std::vector<TileLayoutSlot>* slots) const = 0;
    // Rewrites every layout of that name.
    virtual void WriteLayout(const std::u16string& name, const std::vector<TileLayoutSlot>& slots) = 0;
    virtual void SaveSiteList() = 0;
    // A tile on the output changed its state.
    virtual void OnOutputTileState(int outputIndex, int state) = 0;
    // The site's recorder model index and device flags; false when unknown.
    virtual bool GetSiteModel(int site, uint32_t* modelIndex, uint32_t* deviceFlags) const {
        (void)site, (void)modelIndex, (void)deviceFlags;
        return false;
    }
    // The newest `maxLines` live text lines (ATM/POS) of a camera, oldest
    // first; none when the site keeps no text.
    virtual std::vector<std::u16string> GetLiveTextLines(int site, int camera, int maxLines) const {
        (void)site, (void)camera, (void)maxLines;
        return {};
    }
};

struct PlaybackTileRecord {
    int32_t active = 0;
    int32_t site = -1;
    int32_t camera = -1;
    int32_t tile = -1;
};

struct ExtraLiveRequest {
    int32_t active = 0;
    int32_t site = -1;
    uint32_t cameraMask = 0;
    int32_t camera = -1;
    uint32_t spare = 0;
};

class CTileMap {
public:
    CTileMap(ITileMapHost& host, std::recursive_mutex& tableLock);
    CTileMap(const CTileMap&) = delete;
    CTileMap& operator=(const CTileMap&) = delete;

    // Back to the loaded state: empty map and output, split 16, page 1, view
    // 1 x 1, nothing selected, display off.
    void Reset();

    // The split count that a requested split stands for (16 for any value
    // that is not a split).
    static int NormalizeSplitCount(int requested);
    void NormalizeSplit(int requested);
    int GetSplitCount() const;
    // Page from 1; the first tile follows: (page - 1) x split. Recomputes
    // the visible tiles.
    void SetPage(int page);
    int GetPage() const;
    int GetFirstTile() const;

    void SetViewRect(int left, int top, int right, int bottom);
    win::RECT GetViewRect() const;
    win::RECT GetAbsoluteViewRect() const;
    void CalcTileLayout();
    win::RECT GetTileRect(int tile) const;  // zero for a tile outside the split
    win::RECT GetTileAreaFrame() const;

    void UpdateVisibleTiles();
    bool IsTileVisible(int tile) const;
    void GoToTile(int tile);
    int TileToScreenIndex(int tile) const;  // -1 for a tile outside 0..63
    int IsTileActive(int tile, int checkDisplay, int skipTileCheck) const;
    void SetDisplayEnabled(int flag);
    int IsDisplayEnabled() const;
    void SetKeyFrameSeen(int tile, uint32_t flag);
    uint32_t GetKeyFrameSeen(int tile) const;
    void ClearVisibleTileFlags();
    void ClearAllTileFlags();

    bool GetTileEntry(int tile, TILE_MAP_ENTRY* out) const;
    int FindTile(int site, int camera) const;
    int FindPlayingTile(int site, int camera) const;
    int GetTileState(int tile) const;  // 0 outside 0..63
    void SetTileState(int tile, int state);
    // Every tile showing this site gets state 0 (its run-time state was reset).
    void ResetSiteTiles(int site);
    uint32_t GetChannelMask(int site, int visibleOnly) const;

    void SelectTile(int tile);
    int GetSelectedTile() const;
    int GetPrevSelectedTile() const;
    int GetSelectedSite() const;
    int GetSelectedCamera() const;

    void SetPlaybackTile(int tile, int site, int camera);
    void ClearPlaybackTile(int clearFlag);
    PlaybackTileRecord GetPlaybackTile() const;
    void SetExtraLiveRequest(int site, uint32_t cameraMask, int camera);
    void ClearExtraLiveRequest();
    ExtraLiveRequest GetExtraLiveRequest() const;

    // Places a camera (or, for camera -1, every camera of the site from the
    // tile on); a camera shown elsewhere swaps tiles. Returns the tile where
    // the camera was shown before, else -1.
    int AssignCameraToTile(int tile, int camera, int site);
    // Empties the tile of that camera (camera -1: every tile of the site);
    // 1 when something was removed.
    int RemoveCameraFromTiles(int camera, int site);
    void SaveSplitLayout(int split);
    void LoadSplitLayout(int split);

    void SetViewMode(int mode, int flag);
    int GetViewMode() const;
    int GetViewFlag() const;

    int GetTileOsdInfo(int tile, tagOSDInfo* out) const;

    void SetOutputEnabled(int flag);
    void SetOutputPaneVisible(int pane, bool visible);
    void BuildOutputMap();
    void GetOutputMap(tagMWindowInfo* out) const;
    uint32_t GetOutputChannelMask(int site) const;
    int TileToOutputIndex(int tile) const;
    int FindOutputIndex(int site, int camera) const;

private:
    struct Notices {
        std::vector<std::pair<int, int>> changes;  // output index, state
    };
    using Guard = std::lock_guard<std::recursive_mutex>;

    static bool ValidTile(int tile) { return tile >= 0 && tile < TILE_COUNT; }
    bool ValidSite(int site) const;
    void Deliver(Notices& n);
    void SetStateLocked(int tile, int state, Notices& n);
    void EmptyTileLocked(int tile, Notices& n);
    void SwapTilesLocked(int a, int b, Notices& n);
    int StateFor(int site, int camera) const;
    int AssignOneLocked(int tile, int camera, int site, Notices& n);
    void SaveIfLiveLocked();
    void CalcTileLayoutLocked();
    void UpdateVisibleTilesLocked();
    void LoadSplitLayoutLocked(int split, Notices& n);
    void FillFromSiteLocked(int site, bool covertRule, Notices& n);
    int FindTileLocked(int site, int camera) const;
    int TileToOutputIndexLocked(int tile) const;
    int GetTileOsdInfoLocked(int tile, tagOSDInfo* out) const;
    static std::u16string LayoutName(int split);

    ITileMapHost& m_host;
    std::recursive_mutex& m_lock;

    win::RECT m_tileRects[TILE_COUNT] = {};
    win::RECT m_frame = {};
    int m_page = 1;
    int m_firstTile = 0;
    int m_split = 16;
    win::RECT m_viewRect = {0, 0, 1, 1};
    win::RECT m_absRect = {0, 0, 1, 1};
    uint32_t m_keyFrameSeen[TILE_COUNT] = {};
    int m_displayEnabled = 0;
    uint8_t m_visible[TILE_COUNT] = {};
    TILE_MAP_ENTRY m_tiles[TILE_COUNT] = {};
    PlaybackTileRecord m_playback;
    int m_selSite = -1, m_selCamera = -1, m_selTile = -1, m_prevTile = -1;
    ExtraLiveRequest m_extra;
    int m_outputEnabled = 0;
    tagMWindowInfo m_output = {};
    uint8_t m_outputVisible[OUTPUT_PANE_COUNT] = {};
    int m_viewMode = 0;
    int m_viewFlag = 0;
};

}  // namespace orvik
