// Dragging a camera, or a site's whole camera set, from the site tree onto
// a display tile (the tiles swap when the camera was shown elsewhere) or off
// the display (the camera leaves the tiles), with scrolling while the
// cursor is above or below the tree.
#include <memory>
#include <utility>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/client_app.h"
#include "orvik/ui/display_wnd.h"
#include "orvik/ui/dvr_tree.h"
#include "platform/ui/gui_thread.h"
#include "platform/win/clock.h"

namespace orvik {

using namespace ui;

namespace {

// The hot spot's distance from the item's text, as the drag image is drawn.
constexpr int kHotSpotOffset = 18;
// How long a drop waits for the one-tile playback to end.
constexpr DWORD kPlaybackEndWaitMs = 3000;
// Lets the painters see the display switched off before the repaint.
constexpr DWORD kRepaintSettleMs = 30;

// Left and top belong to the rectangle, right and bottom do not. Of two tiles meeting at x = 100,
// only the right-hand one holds that point, so a drop never matches both.
bool Holds(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

void CDVRTree::OnBeginDrag(const NMTREEVIEW& nm) {
    const HTREEITEM item = nm.itemNew.hItem;
    SelectItem(item);
    const TREE_ITEM_DATA* data = GetItemRecord(item);
    // Site items are refused by kind, whatever their sub-kind. The cameras folder passes as well
    // as a camera leaf; OnLButtonUp tells them apart.
    if (!m_pFrame || !data || data->kind == TREE_KIND_SITE || data->subKind != TREE_SUB_CAMERAS) return;
    m_hDragItem = item;
    m_hDropItem = m_hHoverItem = nullptr;
    m_pDragImages.reset(CreateDragImage(item));
    RECT text{};
    GetItemRect(item, &text, TRUE);
    // Without a drag image the drag still goes on, since the capture and the flag below do not
    // depend on it.
    if (m_pDragImages) {
        // The hot spot is relative to the item: a drag from x = 60 on a text starting at 40 gives
        // 60 - 40 + 18 = 38.
        m_pDragImages->BeginDrag(0, POINT{nm.ptDrag.x - text.left + kHotSpotOffset, nm.ptDrag.y - text.top});
        POINT screen = nm.ptDrag;
        ClientToScreen(&screen);
        CImageList::DragEnter(nullptr, screen);
    }
    // With the capture the tree also receives moves and the release outside its window, which
    // dropping on the display and scrolling both need.
    SetCapture();
    m_bDragging = true;
}

void CDVRTree::OnMouseMove(POINT pt) {
    if (!m_bDragging) return;
    POINT screen = pt;
    ClientToScreen(&screen);
    CImageList::DragMove(screen);
    UINT flags = 0;
    // Null when the cursor is over no item. OnLButtonUp reads this last value to tell a release
    // over the tree from one elsewhere.
    m_hDropItem = HitTest(pt, &flags);
    if (m_hDropItem && m_hDropItem != m_hHoverItem) {
        // The drag image is hidden while the highlight is repainted beneath it, otherwise it would
        // leave traces. Done only when the item changes, to avoid flicker.
        CImageList::DragShowNolock(FALSE);
        SelectDropTarget(m_hDropItem);
        CImageList::DragShowNolock(TRUE);
    }
    m_hHoverItem = m_hDropItem;
    RECT window{};
    GetWindowRect(&window);
    // Each move beyond the edge scrolls one line at once; the timer keeps scrolling while the
    // cursor rests there.
    if (screen.y < window.top) {
        SetTimer(TIMER_SCROLL_UP, kScrollPeriodMs);
        ScrollOneLine(true);
    } else if (screen.y > window.bottom) {
        SetTimer(TIMER_SCROLL_DOWN, kScrollPeriodMs);
        ScrollOneLine(false);
    } else {
        KillTimer(TIMER_SCROLL_UP);
        KillTimer(TIMER_SCROLL_DOWN);
    }
}

void CDVRTree::OnTimer(UINT_PTR id) {
    if (id == TIMER_SCROLL_UP || id == TIMER_SCROLL_DOWN) {
        ScrollOneLine(id == TIMER_SCROLL_UP);
        Invalidate(FALSE);
    }
}

void CDVRTree::ScrollOneLine(bool up) {
    const HTREEITEM first = GetFirstVisibleItem();
    if (!first) return;
    const HTREEITEM next = GetNextItem(first, up ? TVGN_PREVIOUSVISIBLE : TVGN_NEXTVISIBLE);
    // At either end of the list there is no next item and the tree stays where it is.
    if (next) SelectSetFirstVisible(next);
}

// Ends the visible drag only. The item handles are kept because OnLButtonUp still needs them, and
// the timers are left to the caller.
void CDVRTree::EndDrag() {
    CImageList::DragLeave(this);
    CImageList::EndDrag();
    SelectDropTarget(nullptr);
    if (GetCapture() == this) ReleaseCapture();
    m_bDragging = false;
    m_pDragImages.reset();
}

bool CDVRTree::IsSelfOrDescendant(HTREEITEM item, HTREEITEM of) const {
    for (HTREEITEM up = item; up; up = GetParentItem(up))
        if (up == of) return true;
    return false;
}

void CDVRTree::OnLButtonUp(POINT pt) {
    EndDrag();
    // The handles are taken and cleared together, so that none of the returns below leaves a stale
    // one for the next drag.
    const HTREEITEM target = std::exchange(m_hDropItem, nullptr);
    const HTREEITEM dragged = std::exchange(m_hDragItem, nullptr);
    m_hHoverItem = nullptr;
    KillTimer(TIMER_SCROLL_UP);
    KillTimer(TIMER_SCROLL_DOWN);
    // Released on the dragged item or beneath it, nothing changes: a cameras folder dropped on one
    // of its own cameras leaves the display alone.
    if (!m_pFrame || (target && IsSelfOrDescendant(target, dragged))) return;
    const TREE_ITEM_DATA* data = GetItemRecord(dragged);
    CSiteInfo& store = m_pFrame->GetSiteStore();
    if (!data || data->subKind != TREE_SUB_CAMERAS || data->site >= static_cast<uint32_t>(MAX_SITES)) return;
    const int site = static_cast<int>(data->site);
    if (store.GetConnectState(site) == 0) return;
    // A leaf's index counts from 1, so index 1 is camera 0. The folder gives -1, which means the
    // site's whole camera set from here on.
    const int camera = data->kind == TREE_KIND_LEAF ? data->index - 1 : -1;
    if (m_pFrame->GetFrameFlags().m_nScreenMode.load() == SCREEN_PLAYBACK &&
        !store.IsCameraViewable(site, camera, camera < 0 ? 1 : 0))
        return;
    // When the playback does not end in time the drop is given up and the tile assignment stays as
    // it was.
    if (!WaitForOneTilePlaybackToEnd(site, camera)) return;
    CDisplayWnd* display = m_pFrame->GetDisplayWnd();
    if (!display) return;
    // The point goes from tree coordinates to screen and then to display coordinates, in which the
    // tile rectangles are tested.
    POINT at = pt;
    ClientToScreen(&at);
    display->ScreenToClient(&at);
    RECT client{};
    display->GetClientRect(&client);
    // Released over an item of the tree, the camera leaves the display.
    if (!target && display->IsWindowVisible() && Holds(client, at)) DropOnDisplay(site, camera, at);
    else RemoveFromDisplay(site, camera);
}

bool CDVRTree::WaitForOneTilePlaybackToEnd(int site, int camera) {
    CTileMap& tiles = m_pFrame->GetSiteStore().GetTileMap();
    const PlaybackTileRecord playing = tiles.GetPlaybackTile();
    // Only playback of this very camera has to be over first; for anything else the drop goes on
    // without waiting.
    if (!playing.active || playing.site != site || playing.camera != camera) return true;
    if (m_pFrame->GetEngineState() != 0) m_pFrame->StopEngine();
    return GuiWaitFor([&tiles] { return tiles.GetPlaybackTile().active == 0; }, kPlaybackEndWaitMs) != 0;
}

// Stops one-tile playback of whichever camera it shows, and does not wait for its end.
void CDVRTree::StopEngineForOneTilePlayback() {
    if (m_pFrame->GetSiteStore().GetTileMap().GetPlaybackTile().active && m_pFrame->GetEngineState() != 0)
        m_pFrame->StopEngine();
}

void CDVRTree::DropOnDisplay(int site, int camera, POINT at) {
    CTileMap& tiles = m_pFrame->GetSiteStore().GetTileMap();
    CDisplayWnd* display = m_pFrame->GetDisplayWnd();
    const int first = tiles.GetFirstTile();
    int target = -1;
    // Positions on screen are turned into tile numbers starting at the first shown tile, wrapping
    // round: with 64 tiles, first 60 and position 6 give 66 % 64 = 2. A point in no tile ends the
    // drop before anything is changed.
    for (int position = 0; position < tiles.GetSplitCount() && position < TILE_COUNT; ++position) {
        if (Holds(tiles.GetTileRect(position), at)) {
            target = (first + position) % TILE_COUNT;
            break;
        }
    }
    if (target < 0) return;
    tiles.SelectTile(target);
    // Read before the assignment below, which may change it; the repaint decision needs the old
    // state.
    const int oldState = tiles.GetTileState(target);
    IClientApp& app = m_pFrame->GetClientApp();
    auto table = std::make_unique<CHANNEL_PLAY_TABLE>();
    app.GetTileTableCopy(table.get());
    // Gives the tile that showed the camera before, or a negative value. The play table must
    // follow the tile map: a camera moved from tile 5 to tile 2 swaps entries 5 and 2, a newly
    // shown one gets a blank entry.
    const int source = tiles.AssignCameraToTile(target, camera, site);
    if (source >= 0 && source < TILE_COUNT) std::swap(table->channel[source], table->channel[target]);
    else table->channel[target] = CHANNEL_PLAY_INFO{};
    app.SetTileTable(*table);
    CServerControl* facade = m_pFrame->GetServerControl();
    // The display stays off until the tiles are consistent again. No path between here and
    // SetDisplayEnabled(1) may return.
    tiles.SetDisplayEnabled(0);
    if (facade) facade->RequestLiveVideoAll();
    tiles.SetKeyFrameSeen(target, 0);
    if (source >= 0) tiles.SetKeyFrameSeen(source, 0);
    if (camera < 0) {
        win::ClockSleep(kRepaintSettleMs);
        display->Redraw();
        StopEngineForOneTilePlayback();
    } else {
        StopEngineForOneTilePlayback();
        win::ClockSleep(kRepaintSettleMs);
        if (source >= 0) {
            TILE_MAP_ENTRY entry{};
            // The source tile needs no repaint when it has a site, is in the empty state and has
            // already seen a key frame.
            const bool idle = tiles.GetTileEntry(source, &entry) && entry.site >= 0 &&
                              entry.state == TILE_STATE_EMPTY && tiles.GetKeyFrameSeen(source);
            if (!idle) display->InvalidateChannel(source, FALSE);
        }
        // The target is left unpainted only if it was empty before the drop and still is.
        if (tiles.GetTileState(target) != TILE_STATE_EMPTY || oldState != TILE_STATE_EMPTY)
            display->InvalidateChannel(target, FALSE);
    }
    tiles.SetDisplayEnabled(1);
    // Selected anew, so that the store's selected site and camera are the
    // ones now in the tile (selecting the selected tile again keeps the old).
    tiles.SelectTile(-1);
    tiles.SelectTile(target);
    display->Redraw();
    if (camera < 0) m_pFrame->ClearPlayTable();
    m_pFrame->RefreshViewSelection(FALSE);
}

void CDVRTree::RemoveFromDisplay(int site, int camera) {
    CTileMap& tiles = m_pFrame->GetSiteStore().GetTileMap();
    CDisplayWnd* display = m_pFrame->GetDisplayWnd();
    // The selection and the camera's tile are read first, because the removal below takes the
    // camera out of the map they come from.
    const int selectedSite = tiles.GetSelectedSite();
    const int selectedCamera = tiles.GetSelectedCamera();
    const int shownAt = camera >= 0 ? tiles.FindTile(site, camera) : -1;
    if (camera < 0 && display) {
        // Overlays are cleared while the map still names the site's tiles; after the removal they
        // could not be found.
        for (int tile = 0; tile < TILE_COUNT; ++tile) {
            TILE_MAP_ENTRY entry{};
            if (tiles.GetTileEntry(tile, &entry) && entry.site == site) display->ClearOverlayForChannel(tile);
        }
    }
    // Nothing removed means nothing to repaint, so the function leaves before the display is
    // switched off.
    if (!tiles.RemoveCameraFromTiles(camera, site)) return;
    tiles.SetDisplayEnabled(0);
    if (CServerControl* facade = m_pFrame->GetServerControl()) facade->RequestLiveVideoAll();
    for (int tile = 0; tile < TILE_COUNT; ++tile) {
        TILE_MAP_ENTRY entry{};
        if (tiles.GetTileEntry(tile, &entry) && entry.site < 0) tiles.SetKeyFrameSeen(tile, 0);
    }
    // The view gives up its selection only when the removed camera, or the whole removed site, was
    // the selected one.
    if (selectedSite == site && (camera < 0 || selectedCamera == camera)) {
        m_pFrame->SelectViewTile(-1, TRUE, 0);
        StopEngineForOneTilePlayback();
    }
    win::ClockSleep(kRepaintSettleMs);
    if (display) {
        if (camera < 0) display->Redraw();
        else if (shownAt >= 0) display->InvalidateChannel(shownAt, FALSE);
    }
    m_pFrame->ApplySplitLayout();
    if (display) display->Redraw();
    // Switched on again only after the new layout is drawn; no path after the switch-off returns
    // early.
    tiles.SetDisplayEnabled(1);
}

}  // namespace orvik
