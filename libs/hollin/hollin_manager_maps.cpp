// The e-map window's map operations: Add and Edit through the map editor,
// and Delete.
#include "libs/hollin/hollin_manager_dialog.h"

#include "libs/hollin/hollin_generator.h"
#include "libs/hollin/hollin_mapped_flags.h"
#include "libs/hollin/hollin_tree.h"

namespace hollin {

// The editor works directly on the shared site tree, so every way out without a new map has to put
// the mapped flags back.
void CHollinManagerDialog::OnAddHollinLayout() {
    ResetAlarmCamera();
    CHollinGenerator editor(HOLLIN_IMAGE_NONE, this, nullptr, &m_language);
    // Must be copied before DoModal, while the flags still show the state to return to.
    CMappedFlagsCopy flags(m_tree.get());
    editor.SetTreeInfo(m_tree.get());
    editor.SetPictureLoader(&m_loader);
    editor.SetExistingMaps(&m_maps, nullptr);
    // The limit is tested only after the dialog closes: with kMaxMaps maps already held, even a
    // map confirmed with OK is dropped.
    const bool kept = editor.DoModal() == ui::IDOK && static_cast<int>(m_maps.size()) < kMaxMaps;
    std::unique_ptr<S_HOLLIN_INFO> map = editor.TakeMap();
    if (!kept || !map) {
        // A map that was not added leaves no camera marked for it.
        flags.Restore();
        m_loader.TakeLastCopy();
        return;
    }
    if (!map->strPath.empty()) map->thumbnail = m_loader.TakeLastCopy();
    // The list box gets a raw pointer to the map. It stays valid when the vector grows, because
    // only the unique_ptr moves and not the map.
    m_maps.push_back(std::move(map));
    const int item = m_mapList.AddMap(m_maps.back().get());
    m_mapList.SetCurSel(item);
    if (static_cast<int>(m_maps.size()) >= kMaxMaps) m_add.EnableWindow(FALSE);
}

// Works on the map of the selected canvas, not on the list's current row. The editor delivers a
// new map object, which takes over the old one's position in m_maps.
void CHollinManagerDialog::OnEditHollinLayout() {
    const int index = m_view.selected;
    if (index < 0 || index >= m_view.first + m_view.division || index >= kCanvasCount) return;
    CDrawingView& canvas = Canvas(index);
    S_HOLLIN_INFO* old = canvas.GetMap();
    const int position = canvas.GetMapPosition();
    if (!old || position < 0 || position >= static_cast<int>(m_maps.size())) return;
    ResetAlarmCamera();
    CHollinGenerator editor(canvas.GetImageKind(), this, old, &m_language);
    editor.SetSavedCanvasSize(old->dwCanvasWidth, old->dwCanvasHeight);
    CMappedFlagsCopy flags(m_tree.get());
    editor.SetTreeInfo(m_tree.get());
    editor.SetPictureLoader(&m_loader);
    editor.SetExistingMaps(&m_maps, old);
    const bool kept = editor.DoModal() == ui::IDOK;
    std::unique_ptr<S_HOLLIN_INFO> map = editor.TakeMap();
    if (!kept || !map) {
        flags.Restore();
        return;
    }
    // The old map's icons that the editor dropped are no longer mapped;
    // the editor has cleared them in the tree already.
    ClearCanvas(canvas);
    // This frees the old map. The canvas had to be cleared first, since ClearCanvas still walks
    // the old map's icons to reset their window pointers.
    m_maps[static_cast<size_t>(position)] = std::move(map);
    S_HOLLIN_INFO* fresh = m_maps[static_cast<size_t>(position)].get();
    // The row is replaced at the same position, because list rows and m_maps share their indexes
    // and the old row's item data points to the freed map.
    m_mapList.DeleteString(position);
    m_mapList.InsertString(position, QString::fromStdU16String(fresh->strName));
    m_mapList.SetItemData(position, reinterpret_cast<ui::DWORD_PTR>(fresh));
    m_mapList.SetCurSel(position);
    canvas.SetZoom(1.0f);
    m_view.selected = index;
    canvas.SetSelected(true);
    LoadHollinLayout(index, position);
    // Has to follow LoadHollinLayout directly, as that call loads the picture whose copy is taken
    // here. The row was inserted without a thumbnail, hence the repaint below.
    fresh->thumbnail = m_loader.TakeLastCopy();
    m_mapList.Invalidate();
}

void CHollinManagerDialog::OnDeleteHollinLayout() {
    const int position = m_mapList.GetCurSel();
    if (position < 0 || position >= static_cast<int>(m_maps.size())) return;
    ResetAlarmCamera();
    S_HOLLIN_INFO* map = m_maps[static_cast<size_t>(position)].get();
    // All canvases are searched, hidden ones too, since none may keep a pointer to the map once it
    // is erased.
    for (int j = 0; j < kCanvasCount; ++j)
        if (Canvas(j).GetMap() == map) OnDeleteHollinMulitLayout(j);
    if (m_tree)
        for (const auto& icon : map->icons)
            if (HOLLIN_SITE_ENTRY* site = FindLastSiteByIndex(*m_tree, static_cast<int>(icon->dwSite)))
                SetEntryMapped(*site, icon->wKind, icon->wKind == HOLLIN_KIND_CAMERA ? icon->dwCamera : icon->dwSensor,
                               0);
    // Frees the map, so everything that reads its icons has to come before this line.
    m_maps.erase(m_maps.begin() + position);
    m_mapList.DeleteString(position);
    if (m_mapList.GetCount() > 0) m_mapList.SetCurSel(0);
    for (int j = 0; j < kCanvasCount; ++j) {
        CDrawingView& canvas = Canvas(j);
        canvas.SetSelected(false);
        // Positions behind the erased map move down by one: after deleting 2, a canvas holding 5
        // now holds 4. Empty canvases have -1 and are left alone.
        if (canvas.GetMapPosition() > position) canvas.SetMap(canvas.GetMap(), canvas.GetMapPosition() - 1);
    }
    m_view.selected = -1;
    if (static_cast<int>(m_maps.size()) < kMaxMaps) m_add.EnableWindow(TRUE);
}

}  // namespace hollin
