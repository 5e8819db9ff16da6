// The e-map window's map view: the layout canvases, their divisions and
// zoom, maps dragged onto them, and the icons placed on them.
#include "libs/hollin/hollin_manager_dialog.h"

#include "libs/hollin/hollin_tree.h"
#include "platform/ui/cursor_shape.h"

namespace hollin {

// The m_area control only marks out the space for the canvases: its rectangle is divided into
// cells and the control itself is hidden.
void CHollinManagerDialog::CalculateDrwLayout() {
    if (!m_area.GetSafeHwnd()) return;
    ui::RECT area{};
    m_area.GetWindowRect(&area);
    // GetWindowRect gives screen coordinates, while child windows are moved in the dialog's client
    // coordinates.
    ScreenToClient(&area);
    const auto cells = CalculateCanvasCells(area, m_view.grid, m_view.first);
    for (int j = 0; j < kCanvasCount; ++j) {
        CDrawingView& canvas = Canvas(j);
        if (!canvas.GetSafeHwnd()) continue;
        const bool shown = m_view.IsShown(j);
        if (shown) canvas.MoveWindow(cells[static_cast<size_t>(j)]);
        canvas.ShowWindow(shown ? ui::SW_SHOW : ui::SW_HIDE);
        canvas.Invalidate();
    }
    // A hidden window keeps its rectangle, so the next call can still measure it.
    m_area.ShowWindow(ui::SW_HIDE);
    UpdateToolBar();
}

// Shown canvases that hold a map go back to zoom 1.0 and no scroll, because their size may have
// changed. Without a selection the icon windows are built anew, otherwise the existing ones are
// moved.
void CHollinManagerDialog::UpdateDrawingLayout() {
    CalculateDrwLayout();
    for (int j = m_view.first; j < m_view.EndShown(); ++j) {
        CDrawingView& canvas = Canvas(j);
        if (!canvas.GetMap()) continue;
        canvas.SetZoom(1.0f);
        canvas.SetScroll(0, 0);
        if (m_view.selected < 0) RefreshStaticImages(canvas);
        else DrawStaticImages(canvas);
    }
}

void CHollinManagerDialog::OnDivision(ui::UINT command) {
    ResetAlarmCamera();
    const int selectedBefore = m_view.selected;
    if (!ApplyDivisionCommand(m_view, command)) return;
    // Needed only when the command itself made a selection; one that existed before is already
    // marked on its canvas.
    if (selectedBefore < 0 && m_view.selected >= 0) Canvas(m_view.selected).SetSelected(true);
    UpdateDrawingLayout();
}

void CHollinManagerDialog::OnCanvasDoubleClick(ui::POINT screen) {
    ResetAlarmCamera();
    const int canvas = CanvasAt(screen);
    const int before = m_view.selected;
    // A double click outside the canvases gives -1, and the test before && keeps that from being
    // used as an index.
    if (!ToggleCanvasZoom(m_view, canvas, canvas >= 0 && Canvas(canvas).HasPicture())) return;
    if (m_view.selected != before) {
        for (auto& c : m_canvases) c->SetSelected(false);
        if (m_view.selected >= 0) Canvas(m_view.selected).SetSelected(true);
    }
    UpdateDrawingLayout();
}

// Only canvases of the current division are tried. Right and bottom edges are excluded, so a point
// on the border of two adjoining canvases belongs to just one: with cells 0-400 and 400-800, x =
// 400 hits the second.
int CHollinManagerDialog::CanvasAt(ui::POINT screen) const {
    for (int j = m_view.first; j < m_view.EndShown(); ++j) {
        const CDrawingView& canvas = *m_canvases[static_cast<size_t>(j)];
        if (!canvas.GetSafeHwnd() || !canvas.IsWindowVisible()) continue;
        ui::RECT r{};
        canvas.GetWindowRect(&r);
        if (screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom) return j;
    }
    return -1;
}

void CHollinManagerDialog::SelectMapInList(const S_HOLLIN_INFO* map) {
    if (!map) return;
    for (int i = 0; i < m_mapList.GetCount(); ++i)
        if (m_mapList.GetMap(i) == map) m_mapList.SetCurSel(i);
}

// A press on an empty canvas or beside them all keeps the earlier selection: the marks are cleared
// first and then set again from m_view.selected.
void CHollinManagerDialog::OnCanvasPress(ui::POINT screen) {
    for (int j = m_view.first; j < m_view.EndShown(); ++j) Canvas(j).SetSelected(false);
    const int canvas = CanvasAt(screen);
    if (canvas >= 0 && Canvas(canvas).HasPicture()) m_view.selected = canvas;
    if (m_view.selected >= 0) {
        for (auto& c : m_canvases) c->SetSelected(false);
        CDrawingView& selected = Canvas(m_view.selected);
        selected.SetSelected(true);
        selected.SetFocus();
        // Must run before GetSeletedIconIndex below, which searches the icons of the list's
        // current map.
        SelectMapInList(selected.GetMap());
    }
    for (auto& c : m_canvases)
        if (c->GetSafeHwnd()) c->Invalidate();
    if (m_view.division != 1) return;
    int site = -1, camera = 0;
    // Camera numbers are 1-based here, so 0 means that the icon has no camera to show.
    if (GetSeletedIconIndex(screen, &site, &camera) && site >= 0 && camera > 0) DisplaySiteChannel(site, camera);
}

// Finds the first icon, in list order, whose visible window contains the point. Both outputs are
// written only on a hit, and a hit may still yield camera 0.
bool CHollinManagerDialog::GetSeletedIconIndex(ui::POINT screen, int* site, int* camera) {
    S_HOLLIN_INFO* map = m_mapList.GetMap(m_mapList.GetCurSel());
    if (!map) return false;
    for (const auto& icon : map->icons) {
        if (!icon->pWnd || !icon->pWnd->IsWindowVisible()) continue;
        ui::RECT r{};
        icon->pWnd->GetWindowRect(&r);
        if (screen.x < r.left || screen.x >= r.right || screen.y < r.top || screen.y >= r.bottom) continue;
        *site = static_cast<int>(icon->dwSite);
        if (icon->wKind == HOLLIN_KIND_CAMERA) {
            *camera = static_cast<int>(icon->dwCamera) + 1;
        } else {
            *camera = 0;
            const HOLLIN_SITE_ENTRY* entry = m_tree ? FindLastSiteByIndex(*m_tree, *site) : nullptr;
            // The sensor number is checked before it indexes the array. If it is out of range, or
            // the site is not found, the camera stays 0 and OnCanvasPress requests nothing.
            if (entry && icon->dwSensor < static_cast<uint32_t>(HOLLIN_SENSORS_USED))
                *camera = static_cast<int>(entry->Sensor[icon->dwSensor].dwShowCamera);
        }
        return true;
    }
    return false;
}

void CHollinManagerDialog::DisplaySiteChannel(int site, int camera) {
    // Takes OnDraw off the logo and loss pictures, so that it reads the shared picture again.
    m_nPictureState = HOLLIN_PICTURE_LIVE;
    RequestLive(site, camera);
}

// The message is posted, so this returns before the host has acted on it. The host gets the
// 1-based number while m_nLiveCamera holds the 0-based one that OnDraw uses for the title: camera
// 3 is kept as 2.
void CHollinManagerDialog::RequestLive(int site, int camera) {
    win::PostMessage(m_hHost, WM_HOLLIN_SHOW_CHANNEL, static_cast<win::WPARAM>(camera), site);
    m_nLiveSite = site;
    m_nLiveCamera = camera - 1;
}

// A map is shown on one canvas at a time. Dropping it on another canvas therefore swaps the two
// contents if it was already shown, and otherwise replaces what the target held. The drag state
// ends first, whatever the drop leads to.
void CHollinManagerDialog::OnMapDrop(ui::POINT screen) {
    m_bMapDrag = false;
    ui::SetWindowCursor(this, ui::IDC_ARROW);
    const int listPosition = m_mapList.GetCurSel();
    S_HOLLIN_INFO* map = m_mapList.GetMap(listPosition);
    if (!map) return;
    int source = -1;
    // Hidden canvases are searched as well, since the map may sit on one outside the current
    // division.
    for (int j = 0; j < kCanvasCount; ++j) {
        Canvas(j).SetSelected(false);
        if (Canvas(j).GetMap() == map) source = j;
    }
    if (source >= 0) {
        Canvas(source).SetSelected(true);
        if (Canvas(source).GetSafeHwnd()) Canvas(source).SetFocus();
    }
    const int target = CanvasAt(screen);
    if (target < 0) return;
    if (target == source) return;  // already shown there
    ResetAlarmCamera();
    if (source >= 0) {
        // The two canvases swap their maps.
        const int targetPosition = Canvas(target).GetMapPosition();
        // Both positions must be read before the canvases are cleared, as clearing sets them to
        // -1.
        const int sourcePosition = Canvas(source).GetMapPosition();
        OnDeleteHollinMulitLayout(target);
        OnDeleteHollinMulitLayout(source);
        LoadHollinLayout(target, sourcePosition);
        // An empty target had position -1, so the swap becomes a plain move and the source stays
        // empty.
        if (targetPosition >= 0) LoadHollinLayout(source, targetPosition);
        Canvas(target).SetSelected(true);
        // Set only now because OnDeleteHollinMulitLayout resets the selection to -1 on each call.
        m_view.selected = target;
    } else {
        if (Canvas(target).GetMap()) OnDeleteHollinMulitLayout(target);
        m_view.selected = target;
        Canvas(target).SetSelected(true);
        LoadHollinLayout(target, listPosition);
        if (Canvas(target).GetSafeHwnd()) Canvas(target).SetFocus();
    }
    for (auto& c : m_canvases)
        if (c->GetSafeHwnd()) c->Invalidate();
}

// Attaches the map at this position and builds its icon windows. A canvas that holds another map
// should go through ClearCanvas first, because only that resets the window pointers in the
// outgoing map's icons.
void CHollinManagerDialog::LoadHollinLayout(int canvasIndex, int position) {
    if (position < 0 || position >= static_cast<int>(m_maps.size())) return;
    CDrawingView& canvas = Canvas(canvasIndex);
    S_HOLLIN_INFO* map = m_maps[static_cast<size_t>(position)].get();
    canvas.SetMap(map, position);
    canvas.SetZoom(1.0f);
    canvas.SetScroll(0, 0);
    const QString type = QString::fromStdU16String(map->strType).toLower();
    // The comparison is on lower-case text, so "BMP" counts as a bitmap. Other types, such as dxf,
    // are marked NONE but still go to the loader.
    const int kind = type == "bmp" ? HOLLIN_IMAGE_BITMAP : type == "jpg" ? HOLLIN_IMAGE_JPEG : HOLLIN_IMAGE_NONE;
    m_loader.LoadByType(map->strType, map->strPath, canvas);
    canvas.SetImageKind(kind);
    if (canvas.GetSafeHwnd()) canvas.Invalidate();
    RefreshStaticImages(canvas);
}

// Empties the canvas without touching m_maps, so the map itself lives on. The icons' window
// pointers are reset while the map is still attached, for after SetMap(nullptr, -1) it could no
// longer be reached from here.
void CHollinManagerDialog::ClearCanvas(CDrawingView& canvas) {
    canvas.DestroyIconWindows();
    if (S_HOLLIN_INFO* map = canvas.GetMap())
        for (auto& icon : map->icons) icon->pWnd = nullptr;
    canvas.DeletePicture();
    canvas.SetImageKind(HOLLIN_IMAGE_NONE);
    canvas.SetSelected(false);
    canvas.SetZoom(1.0f);
    canvas.SetMap(nullptr, -1);
    canvas.SetScroll(0, 0);
    if (canvas.GetSafeHwnd()) canvas.Invalidate();
}

void CHollinManagerDialog::OnDeleteHollinMulitLayout(int index) {
    if (index < 0 || index >= kCanvasCount) return;
    CDrawingView& canvas = Canvas(index);
    if (canvas.GetMap()) ResetAlarmCamera();
    ClearCanvas(canvas);
    // The selection is dropped even if another canvas was selected, so callers that want one must
    // set it afterwards.
    m_view.selected = -1;
}

// Rebuilds the icon windows from the map's data. The canvas needs a window of its own, as it is
// their parent and its client size decides where they go.
void CHollinManagerDialog::RefreshStaticImages(CDrawingView& canvas) {
    canvas.DestroyIconWindows();
    S_HOLLIN_INFO* map = canvas.GetMap();
    if (!map || !canvas.GetSafeHwnd()) return;
    ui::RECT client{};
    canvas.GetClientRect(&client);
    for (size_t i = 0; i < map->icons.size(); ++i) {
        S_HOLLIN_ICON& icon = *map->icons[i];
        // Reset before the test below, so that an unplaced icon keeps no pointer to a window
        // destroyed above.
        icon.pWnd = nullptr;
        if (!icon.dwPlaced) continue;
        const ui::RECT r = PlaceIconOnCanvas(icon.nX, icon.nY, client.right, client.bottom, map->dwCanvasWidth,
                                             map->dwCanvasHeight, m_view.division, m_view.command);
        const QString name = QString::fromStdU16String(icon.strName);
        std::unique_ptr<CHollinIconStatic> window;
        if (icon.wKind == HOLLIN_KIND_SENSOR)
            window = std::make_unique<CAlarmInStatic>(static_cast<int>(icon.dwSensor), name);
        else window = std::make_unique<CCameraStatic>(static_cast<int>(icon.dwCamera), name);
        // Control ids follow the icon's index in the map, so icon 4 gets 3005 even if earlier
        // icons were not placed.
        window->Create(ui::WS_VISIBLE | ui::SS_NOTIFY | ui::SS_BITMAP, r, &canvas, 3001 + static_cast<ui::UINT>(i));
        window->SetToolTip(QString::fromStdU16String(icon.strSite) + QStringLiteral(" : ") + name);
        // The canvas owns the window and the icon keeps a plain pointer, which is why the pointers
        // must be reset whenever the canvas destroys its windows.
        icon.pWnd = canvas.AddIconWindow(std::move(window));
        icon.byMapped = 1;
    }
}

// Moves the existing icon windows instead of creating them again, and falls back to a rebuild when
// there are none. Zoom and scroll are not considered, so it fits only a canvas at zoom 1.0.
void CHollinManagerDialog::DrawStaticImages(CDrawingView& canvas) {
    S_HOLLIN_INFO* map = canvas.GetMap();
    if (!map || canvas.GetIconWindows().empty()) {
        RefreshStaticImages(canvas);
        return;
    }
    ui::RECT client{};
    canvas.GetClientRect(&client);
    for (auto& icon : map->icons) {
        if (!icon->pWnd) continue;
        const ui::RECT r = PlaceIconOnCanvas(icon->nX, icon->nY, client.right, client.bottom, map->dwCanvasWidth,
                                             map->dwCanvasHeight, m_view.division, m_view.command);
        icon->pWnd->MoveWindow(r, FALSE);
    }
}

// Repositions the icons of a zoomed or scrolled canvas. Each is first placed as in the single
// view, and that corner is then shifted by zoom and scroll.
void CHollinManagerDialog::RecalculateCamreaPos(CDrawingView& canvas) {
    S_HOLLIN_INFO* map = canvas.GetMap();
    if (!map) return;
    ui::RECT client{};
    canvas.GetClientRect(&client);
    const int size = IconSizeForDivision(m_view.division);
    for (auto& icon : map->icons) {
        if (!icon->pWnd) continue;
        const ui::RECT base = PlaceIconOnCanvas(icon->nX, icon->nY, client.right, client.bottom, map->dwCanvasWidth,
                                                map->dwCanvasHeight, 1, ID_HOLLIN_DIVISION1);
        const ui::POINT p =
            ZoomedIconOrigin(base.left, base.top, canvas.GetZoom(), canvas.GetScrollX(), canvas.GetScrollY(),
                             canvas.GetPictureWidth(), canvas.GetPictureHeight(), client.right, client.bottom);
        // The size comes from the division alone, so icons move with the zoom but do not grow.
        icon->pWnd->MoveWindow(ui::RECT{p.x, p.y, p.x + size, p.y + size});
    }
}

void CHollinManagerDialog::OnCanvasScrolled(CDrawingView& view) {
    if (view.GetCanvasNumber() == m_view.selected) RecalculateCamreaPos(view);
}

// Borrows canvas 0 to load the picture and take its thumbnail, then clears it. Maps must therefore
// be added before layouts are attached, or canvas 0 would lose its map. If loading fails, the map
// is still listed, just without a new thumbnail.
void CHollinManagerDialog::AddLoadedMap(S_HOLLIN_INFO& map, int position) {
    CDrawingView& first = Canvas(0);
    first.SetMap(&map, position);
    if (m_loader.LoadByType(map.strType, map.strPath, first)) map.thumbnail = m_loader.TakeLastCopy();
    ClearCanvas(first);
    m_mapList.AddMap(&map);
}

// Positions of -1, used for canvases without a map, are ignored here and leave the canvas as it
// is.
void CHollinManagerDialog::AttachLayoutToMultiView(int canvas, int position) {
    if (canvas < 0 || canvas >= kCanvasCount || position < 0 || position >= static_cast<int>(m_maps.size())) return;
    LoadHollinLayout(canvas, position);
}

void CHollinManagerDialog::ApplyLoadedLayout(uint32_t division, int selectedCanvas) {
    m_view.division = static_cast<int>(division);
    // The grid is the number of cells per side, so 9 canvases give 3; 16 is covered by the last
    // branch.
    m_view.grid = division == 1 ? 1 : division == 4 ? 2 : division == 9 ? 3 : 4;
    m_view.command = division == 1   ? ID_HOLLIN_DIVISION1
                     : division == 4 ? ID_HOLLIN_DIVISION4
                     : division == 9 ? ID_HOLLIN_DIVISION9
                                     : ID_HOLLIN_DIVISION16;
    m_view.first = 0;
    // A stored selection outside the canvas range becomes -1, which keeps it from being used as an
    // index below.
    m_view.selected = selectedCanvas >= 0 && selectedCanvas < kCanvasCount ? selectedCanvas : -1;
    CalculateDrwLayout();
    if (m_view.selected >= 0) Canvas(m_view.selected).SetSelected(true);
}

}  // namespace hollin
