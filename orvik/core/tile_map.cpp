/*
 * Keeps the table of which site's camera each tile of a split screen shows, and derives from it
 * the visible page, the selection and the contents of a second output. Cameras enter by single
 * assignment, from a stored layout or from a whole site; the host supplies camera facts and keeps
 * a mask of mapped cameras per site. One recursive lock guards the state, and helpers ending in
 * Locked expect it to be held. State changes that touch an output pane are collected in Notices
 * under the lock and handed to the host by Deliver afterwards.
 */
#include "orvik/core/tile_map.h"

#include "orvik/core/site_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orvik {

namespace {

// Site and camera are -1 because 0 is a valid index for both; a zeroed entry would claim the first
// camera of the first site.
constexpr TILE_MAP_ENTRY kEmpty = {-1, -1, TILE_STATE_EMPTY, 0};

// The % operator keeps the sign of its left side, so the sum brings negative values back into
// range: with 64 tiles, -3 becomes 61.
int Mod64(int v) { return ((v % TILE_COUNT) + TILE_COUNT) % TILE_COUNT; }

}  // namespace

// Host and lock are kept by reference and must outlive the map. Since the lock is recursive, a
// caller that already holds it can group several calls into one step.
CTileMap::CTileMap(ITileMapHost& host, std::recursive_mutex& tableLock) : m_host(host), m_lock(tableLock) { Reset(); }

// Sends no notices. The visible flags are cleared but not worked out again, so no tile counts as
// visible until SetPage, GoToTile or UpdateVisibleTiles runs.
void CTileMap::Reset() {
    Guard g(m_lock);
    for (auto& e : m_tiles) e = kEmpty;
    std::memset(m_keyFrameSeen, 0, sizeof m_keyFrameSeen);
    std::memset(m_visible, 0, sizeof m_visible);
    std::memset(m_outputVisible, 0, sizeof m_outputVisible);
    m_output = tagMWindowInfo{};
    for (auto& e : m_output.entries) e = kEmpty;
    m_outputEnabled = 0;
    m_playback = PlaybackTileRecord{};
    m_extra = ExtraLiveRequest{};
    m_selSite = m_selCamera = m_selTile = m_prevTile = -1;
    m_split = 16;
    m_page = 1;
    m_firstTile = 0;
    m_displayEnabled = 0;
    m_viewMode = 0;
    m_viewFlag = 0;
    m_viewRect = {0, 0, 1, 1};
    m_absRect = {0, 0, 1, 1};
    // Has to come last because it reads the split, the view mode and the view rectangle set above.
    CalcTileLayoutLocked();
}

// The host's site count can be lower than a site number still stored in a tile, so stored numbers
// are checked with this too, not just arguments.
bool CTileMap::ValidSite(int site) const { return site >= 0 && site < MAX_SITES && site < m_host.GetSiteCount(); }

// Call it after the guard's scope has ended, so the host is not called back under the lock taken
// there. The order is kept because one pane can appear twice: a layout reload may report it empty
// and then showing video, and the later state must win.
void CTileMap::Deliver(Notices& n) {
    for (const auto& [index, state] : n.changes) m_host.OnOutputTileState(index, state);
    n.changes.clear();
}

// ---- split, page, rectangles ----

int CTileMap::NormalizeSplitCount(int requested) {
    // These are the counts CalcTileLayoutLocked can draw; a request such as 7 becomes 16. The
    // result is never zero, which matters because m_split is used as a divisor.
    switch (requested) {
    case 1:
    case 4:
    case 6:
    case 8:
    case 9:
    case 10:
    case 25:
    case 36:
    case 64: return requested;
    default: return 16;
    }
}

// Only the count changes here. Page, first tile, visible flags and rectangles still belong to the
// old split until SetPage and CalcTileLayout are called.
void CTileMap::NormalizeSplit(int requested) {
    Guard g(m_lock);
    m_split = NormalizeSplitCount(requested);
}

int CTileMap::GetSplitCount() const {
    Guard g(m_lock);
    return m_split;
}

void CTileMap::SetPage(int page) {
    Guard g(m_lock);
    // Rounds up so the last tiles get a page too. With 64 tiles and a split of 10 there are 7
    // pages; page 7 starts at tile 60 and is filled up with tiles from the beginning.
    const int pages = (TILE_COUNT + m_split - 1) / m_split;
    m_page = std::clamp(page, 1, pages);
    m_firstTile = (m_page - 1) * m_split;
    UpdateVisibleTilesLocked();
}

int CTileMap::GetPage() const {
    Guard g(m_lock);
    return m_page;
}
int CTileMap::GetFirstTile() const {
    Guard g(m_lock);
    return m_firstTile;
}

void CTileMap::SetViewRect(int left, int top, int right, int bottom) {
    Guard g(m_lock);
    m_absRect = {left, top, right, bottom};
    // The layout uses the rectangle moved to the origin, so tile rectangles are relative to the
    // view and not to the screen.
    m_viewRect = {0, 0, right - left, bottom - top};
    CalcTileLayoutLocked();
}

win::RECT CTileMap::GetViewRect() const {
    Guard g(m_lock);
    return m_viewRect;
}
win::RECT CTileMap::GetAbsoluteViewRect() const {
    Guard g(m_lock);
    return m_absRect;
}

void CTileMap::CalcTileLayout() {
    Guard g(m_lock);
    CalcTileLayoutLocked();
}

// Places the tiles on a grid of n by n cells, where a large tile joins several cells. The result
// depends on split, view mode and view rectangle; SetViewMode and NormalizeSplit leave it to the
// caller to run this again.
void CTileMap::CalcTileLayoutLocked() {
    const int L = m_viewRect.left, T = m_viewRect.top;
    const int W = std::max(0, m_viewRect.right - m_viewRect.left);
    const int H = std::max(0, m_viewRect.bottom - m_viewRect.top);
    const bool setup = m_viewMode == 2;

    // n is the number of cells per side, not the number of tiles: a split of 6 uses a 3 by 3 grid,
    // and 8 and 10 use 4 by 4.
    int n = 4, x0 = L + 1, y0 = T + 1;
    switch (m_split) {
    case 1: n = 1; break;
    case 4: n = 2; break;
    case 9: n = 3; break;
    case 16: n = 4; break;
    case 25: n = 5; break;
    case 36: n = 6; break;
    case 64: n = 8; break;
    case 6: n = 3; break;
    case 8:
    case 10: n = 4; break;
    }
    if (setup) {
        switch (m_split) {
        case 1:
        case 4:
            x0 = L;
            y0 = T;
            break;
        case 9:
        case 25:
            x0 = L;
            y0 = T + 1;
            break;
        case 36:
            x0 = L + 1;
            y0 = T + 2;
            break;
        case 6:
        case 8:
        case 10:
            x0 = L + 2;
            y0 = T + 2;
            break;
        default: break;  // 16 and 64 keep (L + 1, T + 1)
        }
    }
    // Trims the size to a multiple of n so that cells start at an equal distance. With W = 802, n
    // = 4 and x0 = 1, Wp is 801 and cw is 200, so cell 0 runs from 1 to 199 and cell 1 from 201 to
    // 399, which leaves a gap for the grid line.
    const int Wp = (W / n) * n + 1, Hp = (H / n) * n + 1;
    const int cw = Wp / n, ch = Hp / n;
    auto cell = [&](int k) {
        win::RECT r;
        r.left = ((k % n) * Wp) / n + x0;
        r.top = ((k / n) * Hp) / n + y0;
        r.right = r.left + cw - 2;
        r.bottom = r.top + ch - 2;
        return r;
    };
    auto span = [&](int from, int to) {
        const win::RECT a = cell(from), b = cell(to);
        return win::RECT{a.left, a.top, b.right, b.bottom};
    };

    // Entries from m_split upwards are not written below, so without this they would keep
    // rectangles of an earlier, larger split.
    std::memset(m_tileRects, 0, sizeof m_tileRects);
    int tiles = m_split;
    switch (m_split) {
    case 6: {
        // Tile 0 covers cells 0, 1, 3 and 4; the listed cells are what remains in the right column
        // and the bottom row.
        static constexpr int cells[] = {2, 5, 6, 7, 8};
        m_tileRects[0] = span(0, 4);
        for (int i = 0; i < 5; ++i) m_tileRects[i + 1] = cell(cells[i]);
        break;
    }
    case 8: {
        // Tile 0 covers the 3 by 3 block from cell 0 to cell 10, again leaving the right column
        // and the bottom row.
        static constexpr int cells[] = {3, 7, 11, 12, 13, 14, 15};
        m_tileRects[0] = span(0, 10);
        for (int i = 0; i < 7; ++i) m_tileRects[i + 1] = cell(cells[i]);
        break;
    }
    case 10:
        // Two blocks of 2 by 2 cells fill the upper half, and cells 8 to 15 below them stay
        // single.
        m_tileRects[0] = span(0, 5);
        m_tileRects[1] = span(2, 7);
        for (int i = 0; i < 8; ++i) m_tileRects[i + 2] = cell(8 + i);
        break;
    default:
        for (int i = 0; i < tiles; ++i) m_tileRects[i] = cell(i);
        break;
    }
    win::RECT f = m_tileRects[0];
    for (int i = 1; i < tiles; ++i) {
        f.left = std::min(f.left, m_tileRects[i].left);
        f.top = std::min(f.top, m_tileRects[i].top);
        f.right = std::max(f.right, m_tileRects[i].right);
        f.bottom = std::max(f.bottom, m_tileRects[i].bottom);
    }
    // The frame lies one pixel outside the box around all tiles of the split.
    m_frame = {f.left - 1, f.top - 1, f.right + 1, f.bottom + 1};
}

// The index is a position on the screen, since only the first m_split rectangles are filled. On
// later pages, convert a tile number with TileToScreenIndex first.
win::RECT CTileMap::GetTileRect(int tile) const {
    Guard g(m_lock);
    return ValidTile(tile) ? m_tileRects[tile] : win::RECT{};
}

win::RECT CTileMap::GetTileAreaFrame() const {
    Guard g(m_lock);
    return m_frame;
}

// ---- visibility and flags ----

void CTileMap::UpdateVisibleTiles() {
    Guard g(m_lock);
    UpdateVisibleTilesLocked();
}

// The last page can run past the final tile and wrap. With 64 tiles, split 10 and page 7, end is
// 70, so tiles 60 to 63 and 0 to 5 are visible. On pages that do not wrap, end - TILE_COUNT is
// zero or less and that part of the test matches nothing.
void CTileMap::UpdateVisibleTilesLocked() {
    const int end = m_split * m_page;
    for (int t = 0; t < TILE_COUNT; ++t) m_visible[t] = ((t >= m_firstTile || t < end - TILE_COUNT) && t < end) ? 1 : 0;
}

bool CTileMap::IsTileVisible(int tile) const {
    Guard g(m_lock);
    return ValidTile(tile) && m_visible[tile];
}

void CTileMap::GoToTile(int tile) {
    Guard g(m_lock);
    // Choosing the tile that is already selected changes nothing, not even the page.
    if (!ValidTile(tile) || tile == m_selTile) return;
    // With a split of 16, tile 37 gives page 3 and first tile 32.
    m_page = tile / m_split + 1;
    m_firstTile = (tile / m_split) * m_split;
    m_prevTile = m_selTile;
    m_selTile = tile;
    m_selSite = m_tiles[tile].site;
    m_selCamera = m_tiles[tile].camera;
    UpdateVisibleTilesLocked();
}

int CTileMap::TileToScreenIndex(int tile) const {
    Guard g(m_lock);
    if (!ValidTile(tile)) return -1;
    // Adding TILE_COUNT handles a wrapped page: with 64 tiles and first tile 60, tile 2 is at
    // position 6. A tile that is not on the page gets a position of m_split or more, not -1.
    return (tile - m_firstTile + TILE_COUNT) % TILE_COUNT;
}

// The conditions get stricter step by step: being on the page, then the display being on, then
// having a key frame and the video state. The two flags let a caller stop after the first or the
// second step.
int CTileMap::IsTileActive(int tile, int checkDisplay, int skipTileCheck) const {
    Guard g(m_lock);
    if (!ValidTile(tile) || !m_visible[tile]) return 0;
    if (!checkDisplay) return 1;
    if (!m_displayEnabled) return 0;
    if (skipTileCheck) return 1;
    return (m_keyFrameSeen[tile] && m_tiles[tile].state == TILE_STATE_VIDEO) ? 1 : 0;
}

void CTileMap::SetDisplayEnabled(int flag) {
    Guard g(m_lock);
    m_displayEnabled = flag;
}
int CTileMap::IsDisplayEnabled() const {
    Guard g(m_lock);
    return m_displayEnabled;
}

void CTileMap::SetKeyFrameSeen(int tile, uint32_t flag) {
    Guard g(m_lock);
    if (ValidTile(tile)) m_keyFrameSeen[tile] = flag;
}

uint32_t CTileMap::GetKeyFrameSeen(int tile) const {
    Guard g(m_lock);
    return ValidTile(tile) ? m_keyFrameSeen[tile] : 0;
}

void CTileMap::ClearVisibleTileFlags() {
    Guard g(m_lock);
    for (int t = 0; t < TILE_COUNT; ++t)
        if (m_visible[t]) m_keyFrameSeen[t] = 0;
}

void CTileMap::ClearAllTileFlags() {
    Guard g(m_lock);
    std::memset(m_keyFrameSeen, 0, sizeof m_keyFrameSeen);
}

// ---- entries and states ----

bool CTileMap::GetTileEntry(int tile, TILE_MAP_ENTRY* out) const {
    Guard g(m_lock);
    if (!ValidTile(tile) || !out) return false;
    *out = m_tiles[tile];
    return true;
}

int CTileMap::FindTileLocked(int site, int camera) const {
    // Empty tiles hold site -1, so without this check a search for -1, -1 would find one. The
    // limit is MAX_SITES and not the host's count, so tiles of a site that has dropped out of the
    // count can still be found.
    if (site < 0 || site >= MAX_SITES) return -1;
    for (int t = 0; t < TILE_COUNT; ++t)
        if (m_tiles[t].site == site && m_tiles[t].camera == camera) return t;
    return -1;
}

int CTileMap::FindTile(int site, int camera) const {
    Guard g(m_lock);
    return FindTileLocked(site, camera);
}

int CTileMap::FindPlayingTile(int site, int camera) const {
    Guard g(m_lock);
    if (site < 0 || camera < 0) return -1;
    const int t = FindTileLocked(site, camera);
    if (t < 0) return -1;
    const int s = m_tiles[t].state;
    // A tile whose camera is off still counts as playing; only empty and covert ones are left out.
    return (s != TILE_STATE_EMPTY && s != TILE_STATE_COVERT) ? t : -1;
}

int CTileMap::GetTileState(int tile) const {
    Guard g(m_lock);
    return ValidTile(tile) ? m_tiles[tile].state : TILE_STATE_EMPTY;
}

// Expects a valid tile. The pane index is looked up now, under the lock, because the page or the
// output map may have changed by the time the notice is delivered. An unchanged state gives no
// notice.
void CTileMap::SetStateLocked(int tile, int state, Notices& n) {
    if (m_tiles[tile].state == state) return;
    m_tiles[tile].state = state;
    const int index = TileToOutputIndexLocked(tile);
    if (index >= 0) n.changes.emplace_back(index, state);
}

void CTileMap::SetTileState(int tile, int state) {
    Notices n;
    {
        Guard g(m_lock);
        if (!ValidTile(tile)) return;
        SetStateLocked(tile, state, n);
    }
    Deliver(n);
}

void CTileMap::ResetSiteTiles(int site) {
    Notices n;
    {
        Guard g(m_lock);
        if (site < 0) return;
        // Only the state is reset. Site and camera stay in the tile, so the arrangement survives,
        // unlike with EmptyTileLocked.
        for (int t = 0; t < TILE_COUNT; ++t)
            if (m_tiles[t].site == site) SetStateLocked(t, TILE_STATE_EMPTY, n);
    }
    Deliver(n);
}

uint32_t CTileMap::GetChannelMask(int site, int visibleOnly) const {
    Guard g(m_lock);
    if (!ValidSite(site)) return 0;
    // The full mask comes from the host's record, while the visible one is built from the tiles on
    // the current page.
    if (!visibleOnly) return m_host.GetMappedCameraMask(site);
    uint32_t mask = 0;
    for (int t = 0; t < TILE_COUNT; ++t) {
        const auto& e = m_tiles[t];
        if (m_visible[t] && e.site == site && e.camera >= 0 && e.camera < MAX_CAMERAS) mask |= 1u << e.camera;
    }
    return mask;
}

// ---- selection, playback tile, extra request ----

void CTileMap::SelectTile(int tile) {
    Guard g(m_lock);
    // A tile of -1 clears the selection, but the selected site and camera then keep their last
    // values. Unlike GoToTile, this does not change the page.
    if (tile < -1 || tile >= TILE_COUNT || tile == m_selTile) return;
    m_prevTile = m_selTile;
    m_selTile = tile;
    if (tile >= 0) {
        m_selSite = m_tiles[tile].site;
        m_selCamera = m_tiles[tile].camera;
    }
}

int CTileMap::GetSelectedTile() const {
    Guard g(m_lock);
    return m_selTile;
}
int CTileMap::GetPrevSelectedTile() const {
    Guard g(m_lock);
    return m_prevTile;
}
int CTileMap::GetSelectedSite() const {
    Guard g(m_lock);
    return m_selSite;
}
int CTileMap::GetSelectedCamera() const {
    Guard g(m_lock);
    return m_selCamera;
}

void CTileMap::SetPlaybackTile(int tile, int site, int camera) {
    Guard g(m_lock);
    if (!ValidTile(tile)) return;
    m_playback.active = 1;
    m_playback.site = site;
    // A negative camera means the one already placed in the tile.
    m_playback.camera = camera >= 0 ? camera : m_tiles[tile].camera;
    m_playback.tile = tile;
    // The old key frame belongs to the previous picture, so the tile must not count as active
    // until a new one is reported.
    m_keyFrameSeen[tile] = 0;
}

void CTileMap::ClearPlaybackTile(int clearFlag) {
    Guard g(m_lock);
    // Must run before the record is reset, which would lose the tile number.
    if (clearFlag && m_playback.active && ValidTile(m_playback.tile)) m_keyFrameSeen[m_playback.tile] = 0;
    m_playback = PlaybackTileRecord{};
}

PlaybackTileRecord CTileMap::GetPlaybackTile() const {
    Guard g(m_lock);
    return m_playback;
}

void CTileMap::SetExtraLiveRequest(int site, uint32_t cameraMask, int camera) {
    Guard g(m_lock);
    m_extra = ExtraLiveRequest{1, site, cameraMask, camera, 0};
}

void CTileMap::ClearExtraLiveRequest() {
    Guard g(m_lock);
    m_extra = ExtraLiveRequest{};
}
ExtraLiveRequest CTileMap::GetExtraLiveRequest() const {
    Guard g(m_lock);
    return m_extra;
}

// ---- placing cameras ----

int CTileMap::StateFor(int site, int camera) const {
    TileCameraFacts f;
    const bool known = m_host.GetCameraFacts(site, camera, &f);
    // A camera that is off wins over a covert one. Without facts, the user level alone decides,
    // and level 0 leaves the tile empty in state although its camera stays assigned.
    if (known && f.cameraOff) return TILE_STATE_CAMERA_OFF;
    if (known && f.covert) return TILE_STATE_COVERT;
    return m_host.GetUserLevel(site) != 0 ? TILE_STATE_VIDEO : TILE_STATE_EMPTY;
}

// Leaves the host's camera mask alone; callers that need the camera unmapped must do that
// themselves.
void CTileMap::EmptyTileLocked(int tile, Notices& n) {
    m_tiles[tile].site = -1;
    m_tiles[tile].camera = -1;
    m_keyFrameSeen[tile] = 0;
    SetStateLocked(tile, TILE_STATE_EMPTY, n);
}

void CTileMap::SwapTilesLocked(int a, int b, Notices& n) {
    if (a == b) return;
    const TILE_MAP_ENTRY ea = m_tiles[a], eb = m_tiles[b];
    m_tiles[a] = eb;
    m_tiles[b] = ea;
    // Both pictures have moved, so each tile has to wait for a new key frame.
    m_keyFrameSeen[a] = m_keyFrameSeen[b] = 0;
    if (ea.state != eb.state) {
        // The entries are already exchanged here, so SetStateLocked would see no change; the
        // notices are added by hand with each tile's new state. The camera masks need no update
        // because both cameras stay mapped.
        const int ia = TileToOutputIndexLocked(a), ib = TileToOutputIndexLocked(b);
        if (ia >= 0) n.changes.emplace_back(ia, eb.state);
        if (ib >= 0) n.changes.emplace_back(ib, ea.state);
    }
}

// Returns the tile that showed the camera before, or -1 if it is newly placed. Swapping instead of
// copying keeps each camera in at most one tile, which FindTileLocked relies on. The caller must
// have checked tile, site and camera.
int CTileMap::AssignOneLocked(int tile, int camera, int site, Notices& n) {
    const int shown = FindTileLocked(site, camera);
    if (shown >= 0) {
        SwapTilesLocked(tile, shown, n);
        return shown;
    }
    TILE_MAP_ENTRY& e = m_tiles[tile];
    // The displaced camera loses its bit first, and the mask is read again for the new one because
    // both may belong to the same site. Replacing camera 2 by camera 3 turns a mask of 0101 into
    // 0001 and then 1001.
    if (ValidSite(e.site) && e.camera >= 0 && e.camera < MAX_CAMERAS)
        m_host.SetMappedCameraMask(e.site, m_host.GetMappedCameraMask(e.site) & ~(1u << e.camera));
    m_host.SetMappedCameraMask(site, m_host.GetMappedCameraMask(site) | (1u << camera));
    e.site = site;
    e.camera = camera;
    m_keyFrameSeen[tile] = 0;
    SetStateLocked(tile, StateFor(site, camera), n);
    return -1;
}

void CTileMap::SaveIfLiveLocked() {
    // These are the modes SetViewMode fills from the stored layout. In the others the table may
    // show a single site, and saving would overwrite the user's arrangement. The name for 16 is
    // used whatever the current split is, since loading uses it too.
    if (m_viewMode == 0 || (m_viewMode == 1 && m_viewFlag == 0)) {
        SaveSplitLayout(16);
        m_host.SaveSiteList();
    }
}

int CTileMap::AssignCameraToTile(int tile, int camera, int site) {
    Notices n;
    int result = -1;
    {
        Guard g(m_lock);
        if (!ValidTile(tile) || !ValidSite(site) || camera < -1 || camera >= MAX_CAMERAS) return -1;
        if (camera >= 0) {
            result = AssignOneLocked(tile, camera, site, n);
        } else {
            const int channels = std::min(m_host.GetChannelCount(site), MAX_CAMERAS);
            // A camera of -1 places all channels of the site in a row and stops at the last tile
            // without wrapping: with 64 tiles, starting at 60 places cameras 0 to 3. The function
            // then returns -1.
            for (int c = 0; c < channels && tile + c < TILE_COUNT; ++c) AssignOneLocked(tile + c, c, site, n);
        }
        SaveIfLiveLocked();
    }
    Deliver(n);
    return result;
}

int CTileMap::RemoveCameraFromTiles(int camera, int site) {
    Notices n;
    int removed = 0;
    {
        Guard g(m_lock);
        if (site < 0 || site >= MAX_SITES || camera < -1 || camera >= MAX_CAMERAS) return 0;
        if (camera == -1) {
            for (int t = 0; t < TILE_COUNT; ++t) {
                if (m_tiles[t].site != site) continue;
                EmptyTileLocked(t, n);
                removed = 1;
            }
            // Tiles are emptied for any site number below MAX_SITES, but the host's mask is
            // changed only for a site it still counts.
            if (removed && ValidSite(site)) m_host.SetMappedCameraMask(site, 0);
        } else {
            const int t = FindTileLocked(site, camera);
            if (t >= 0) {
                EmptyTileLocked(t, n);
                if (ValidSite(site))
                    m_host.SetMappedCameraMask(site, m_host.GetMappedCameraMask(site) & ~(1u << camera));
                removed = 1;
            }
        }
        SaveIfLiveLocked();
    }
    Deliver(n);
    return removed;
}

std::u16string CTileMap::LayoutName(int split) {
    char name[24];
    std::snprintf(name, sizeof name, "split_%d", split);
    return std::u16string(name, name + std::strlen(name));
}

void CTileMap::SaveSplitLayout(int split) {
    Guard g(m_lock);
    std::vector<TileLayoutSlot> slots;
    for (int t = 0; t < TILE_COUNT; ++t) {
        const auto& e = m_tiles[t];
        if (!ValidSite(e.site)) continue;
        TileCameraFacts f;
        m_host.GetCameraFacts(e.site, e.camera, &f);
        const char16_t* name = f.siteName;
        // The site is stored by name because its index may differ when the layout is loaded again.
        // The search stops after 32 units, so a name that fills the whole field without a
        // terminator is read correctly.
        slots.push_back({t, std::u16string(name, std::find(name, name + 32, u'\0')), e.camera});
    }
    m_host.WriteLayout(LayoutName(split), slots);
}

void CTileMap::LoadSplitLayout(int split) {
    Notices n;
    {
        Guard g(m_lock);
        LoadSplitLayoutLocked(split, n);
    }
    Deliver(n);
}

void CTileMap::LoadSplitLayoutLocked(int split, Notices& n) {
    for (int t = 0; t < TILE_COUNT; ++t) EmptyTileLocked(t, n);
    std::vector<TileLayoutSlot> slots;
    // The tiles are already empty at this point. A failed read leaves the host's masks as they
    // were, whereas a layout without slots clears them for every counted site.
    if (!m_host.ReadLayout(LayoutName(split), &slots)) return;
    if (slots.empty()) {
        for (int s = 0; s < m_host.GetSiteCount() && s < MAX_SITES; ++s) m_host.SetMappedCameraMask(s, 0);
        return;
    }
    for (const auto& slot : slots) {
        if (!ValidTile(slot.tile) || slot.camera < 0 || slot.camera >= MAX_CAMERAS) continue;
        const int site = m_host.FindSiteByName(slot.site);
        if (!ValidSite(site)) continue;
        const bool loggedIn = m_host.GetUserLevel(site) != 0;
        // The channel count can reject a slot only when the user level is not 0; otherwise the
        // slot is kept and StateFor decides what it shows.
        if (loggedIn && slot.camera >= m_host.GetChannelCount(site)) continue;
        if (FindTileLocked(site, slot.camera) >= 0) continue;  // a camera is never shown twice
        TILE_MAP_ENTRY& e = m_tiles[slot.tile];
        e.site = site;
        e.camera = slot.camera;
        m_host.SetMappedCameraMask(site, m_host.GetMappedCameraMask(site) | (1u << slot.camera));
        SetStateLocked(slot.tile, StateFor(site, slot.camera), n);
    }
}

// ---- screen modes ----

void CTileMap::FillFromSiteLocked(int site, bool covertRule, Notices& n) {
    // An invalid site counts as having no channels, so every tile is emptied. Otherwise tile t
    // shows camera t, and the limit of MAX_CAMERAS keeps the shift below in range.
    const int channels = ValidSite(site) ? std::min(m_host.GetChannelCount(site), MAX_CAMERAS) : 0;
    uint32_t mask = 0;
    for (int t = 0; t < TILE_COUNT; ++t) {
        if (t >= channels) {
            EmptyTileLocked(t, n);
            continue;
        }
        m_tiles[t].site = site;
        m_tiles[t].camera = t;
        m_keyFrameSeen[t] = 0;
        int state = TILE_STATE_VIDEO;
        TileCameraFacts f;
        if (covertRule && m_host.GetCameraFacts(site, t, &f) && f.covert) state = TILE_STATE_COVERT;
        SetStateLocked(t, state, n);
        mask |= 1u << t;
    }
    if (channels > 0) m_host.SetMappedCameraMask(site, m_host.GetMappedCameraMask(site) | mask);
}

// Mode 0 and mode 1 without flag 1 load the stored layout, mode 1 with flag 1 and mode 3 fill the
// tiles from the current site, and other modes keep the tiles. Only mode 3 shows covert cameras as
// video.
void CTileMap::SetViewMode(int mode, int flag) {
    Notices n;
    {
        Guard g(m_lock);
        m_viewFlag = flag;
        m_viewMode = mode;
        switch (mode) {
        case 0:
            LoadSplitLayoutLocked(16, n);
            std::memset(m_keyFrameSeen, 0, sizeof m_keyFrameSeen);
            break;
        case 1:
            if (flag == 1) {
                FillFromSiteLocked(m_host.GetCurrentSite(), true, n);
            } else {
                LoadSplitLayoutLocked(16, n);
                std::memset(m_keyFrameSeen, 0, sizeof m_keyFrameSeen);
                // Loading has set states by user level. Here the right to search the site decides
                // instead, so a tile keeps its camera but becomes empty in state when searching is
                // not allowed.
                for (int t = 0; t < TILE_COUNT; ++t) {
                    const auto& e = m_tiles[t];
                    if (e.site < 0 || e.camera < 0) continue;
                    int state = TILE_STATE_EMPTY;
                    if (m_host.CanSearchSite(e.site)) {
                        TileCameraFacts f;
                        state = (m_host.GetCameraFacts(e.site, e.camera, &f) && f.covert) ? TILE_STATE_COVERT
                                                                                          : TILE_STATE_VIDEO;
                    }
                    SetStateLocked(t, state, n);
                }
            }
            break;
        case 3: FillFromSiteLocked(m_host.GetCurrentSite(), false, n); break;
        default: break;
        }
    }
    Deliver(n);
}

int CTileMap::GetViewMode() const {
    Guard g(m_lock);
    return m_viewMode;
}
int CTileMap::GetViewFlag() const {
    Guard g(m_lock);
    return m_viewFlag;
}

// ---- on-screen display and the output ----

int CTileMap::GetTileOsdInfo(int tile, tagOSDInfo* out) const {
    Guard g(m_lock);
    return GetTileOsdInfoLocked(tile, out);
}

// On failure it returns 0 and leaves the output untouched, so a caller that reuses a buffer must
// clear it first, as BuildOutputMap does.
int CTileMap::GetTileOsdInfoLocked(int tile, tagOSDInfo* out) const {
    if (!out || !ValidTile(tile)) return 0;
    const auto& e = m_tiles[tile];
    if (!ValidSite(e.site) || e.camera < 0 || e.camera >= MAX_CAMERAS) return 0;
    TileCameraFacts f;
    if (!m_host.GetCameraFacts(e.site, e.camera, &f)) return 0;
    std::memset(out, 0, sizeof *out);
    out->covert = f.covert ? 1 : 0;
    out->secondDisplay = f.secondDisplay;
    out->audioChannel = f.audioChannel;
    out->recording = f.recording;
    out->capability40 = f.capability40 ? 1 : 0;
    out->playbackTile = (m_playback.active && m_playback.tile == tile) ? 1 : 0;
    if (f.covert) {
        // A covert camera shows its number, counted from 1, instead of its name: camera 2 becomes
        // "CH 03".
        std::snprintf(out->cameraText, sizeof out->cameraText, "CH %02d", e.camera + 1);
    } else {
        // Copies at most 31 bytes, and the cleared buffer supplies the terminator.
        const size_t len = strnlen(f.name, 31);
        std::memcpy(out->cameraText, f.name, len);
    }
    std::memcpy(out->siteName, f.siteName, sizeof out->siteName);
    return 1;
}

void CTileMap::SetOutputEnabled(int flag) {
    Guard g(m_lock);
    m_outputEnabled = flag;
}

void CTileMap::SetOutputPaneVisible(int pane, bool visible) {
    Guard g(m_lock);
    if (pane >= 0 && pane < OUTPUT_PANE_COUNT) m_outputVisible[pane] = visible ? 1 : 0;
}

// Takes a snapshot for the second output, which continues where the main page ends. It must be
// built again after the page or split changes, because notices and TileToOutputIndex use the range
// stored here.
void CTileMap::BuildOutputMap() {
    Guard g(m_lock);
    const int next = (m_split * m_page) % TILE_COUNT;
    // The range may run past the last tile. With 64 tiles, split 16 and page 2, next is 32 and end
    // is 80, so the panes take tiles 32 to 63 and then 0 to 15, as far as there are panes, and
    // stop before the visible tile 16.
    const int end = m_firstTile + TILE_COUNT;
    m_output.firstTile = next;
    m_output.endTile = end;
    for (int k = 0; k < OUTPUT_PANE_COUNT; ++k) {
        m_output.entries[k] = kEmpty;
        std::memset(&m_output.osd[k], 0, sizeof m_output.osd[k]);
        if (next + k < end) m_output.entries[k] = m_tiles[(next + k) % TILE_COUNT];
    }
    for (int t = 0; t < TILE_COUNT; ++t) {
        // Tiles on the main page get no text here; their panes, if any, keep the cleared record.
        if (m_visible[t]) continue;
        const int k = Mod64(t - next);
        if (k < OUTPUT_PANE_COUNT) GetTileOsdInfoLocked(t, &m_output.osd[k]);
    }
}

void CTileMap::GetOutputMap(tagMWindowInfo* out) const {
    Guard g(m_lock);
    if (out) *out = m_output;
}

uint32_t CTileMap::GetOutputChannelMask(int site) const {
    Guard g(m_lock);
    if (site < 0) return 0;
    uint32_t mask = 0;
    for (int k = 0; k < OUTPUT_PANE_COUNT; ++k) {
        // Uses the range of the last BuildOutputMap but reads the live table, so a camera assigned
        // since then is already counted.
        if (!m_outputVisible[k] || m_output.firstTile + k >= m_output.endTile) continue;
        const auto& e = m_tiles[Mod64(m_output.firstTile + k)];
        if (e.site == site && e.camera >= 0 && e.camera < MAX_CAMERAS) mask |= 1u << e.camera;
    }
    return mask;
}

// Turns a tile into its pane, the reverse of the mapping in BuildOutputMap. It gives -1 while the
// output is off or the pane is hidden, which also stops notices for that tile.
int CTileMap::TileToOutputIndexLocked(int tile) const {
    if (!m_outputEnabled || !ValidTile(tile)) return -1;
    const int first = m_output.firstTile, end = m_output.endTile;
    int index;
    if (tile < first) {
        // A tile below the first one can only be reached by wrapping. With first 32 and end 80,
        // tile 5 counts as 69 and gets index 37, while tile 16 counts as 80 and is outside.
        if (tile + TILE_COUNT >= end) return -1;
        index = Mod64(tile - first + TILE_COUNT);
    } else {
        index = tile - first;
    }
    if (index < 0 || index >= OUTPUT_PANE_COUNT || !m_outputVisible[index]) return -1;
    return index;
}

int CTileMap::TileToOutputIndex(int tile) const {
    Guard g(m_lock);
    return TileToOutputIndexLocked(tile);
}

int CTileMap::FindOutputIndex(int site, int camera) const {
    Guard g(m_lock);
    const int t = FindTileLocked(site, camera);
    return t < 0 ? -1 : TileToOutputIndexLocked(t);
}

}  // namespace orvik
