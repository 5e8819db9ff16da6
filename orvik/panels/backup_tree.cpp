/*
 * Shows a site and its cameras as a tree and keeps the tree's selection in step with the display
 * tiles. Refresh builds the items through AddSiteItems and then FillChannels, and each item
 * carries a heap record that later lookups read and that is freed when the control reports the
 * item's deletion. SelectTileItem leads from a tile to its camera item; the control's selection
 * notice leads through OnItemSelected from an item to its tile, and stops there if that tile is
 * selected already.
 */
#include "orvik/panels/backup_tree.h"

#include <algorithm>

#include "common/tile_records/tile_records.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/dvr_tree_images.h"
#include "orvik/panels/panel_host.h"

namespace orvik {

using namespace ui;

namespace {

QString NameText(const char16_t (&name)[32]) {
    // A name of 32 units has no terminating zero, so the count ends the scan.
    size_t n = 0;
    while (n < 32 && name[n]) ++n;
    return QString::fromUtf16(name, static_cast<qsizetype>(n));
}

}  // namespace

CBackupTree::CBackupTree(IPanelHost& host) : m_host(host) {}

// The records go while the tree can still free them.
CBackupTree::~CBackupTree() { DestroyWindow(); }

const TREE_ITEM_DATA* CBackupTree::GetItemRecord(HTREEITEM item) const { return GetTreeItemRecord(*this, item); }

void CBackupTree::Init() {
    AttachTreeImages(*this, m_images);
    DeleteAllItems();
    m_strCaption = QStringLiteral("Cameras");
    Refresh();
}

void CBackupTree::Refresh() {
    // The pseudo-site carries the backup set's name since it was attached.
    const int site = m_host.GetSiteStore().GetBackupSiteIndex();
    if (site < 0) return;
    // AddSiteItems inserts a new root item and removes none, so Init empties the tree before it
    // calls Refresh.
    AddSiteItems(site);
    FillChannels(site);
    Invalidate();
}

void CBackupTree::AddSiteItems(int site) {
    const SITE_INFO* info = m_host.GetSiteStore().GetSiteInfo(site);
    if (!info) return;
    TREE_ITEM_DATA data;
    data.site = static_cast<uint32_t>(site);
    data.kind = TREE_KIND_SITE;
    m_hSiteItem = InsertRecordItem(*this, NameText(info->szName), IMAGE_SITE, TVI_ROOT, data);
    if (!m_hSiteItem) return;
    data.kind = TREE_KIND_FOLDER;
    data.subKind = TREE_SUB_CAMERAS;
    m_hGroupItem = InsertRecordItem(*this, m_strCaption, IMAGE_GROUP, m_hSiteItem, data);
    Expand(m_hSiteItem, TVE_EXPAND);
}

QString CBackupTree::ChannelText(int site, int camera) const {
    CSiteInfo& store = m_host.GetSiteStore();
    const SITE_INFO* info = store.GetSiteInfo(site);
    if (info && m_host.GetServerControl().GetChannelKind(site) == 2) {
        // An ordinal of 0 falls through to the plain form, in which camera 0 reads "CH 01".
        if (const int ordinal = GetChannelOrdinal(camera, info->Device.dwIpChannelMask); ordinal != 0)
            return QString::asprintf("IP %02d", ordinal);
    }
    return QString::asprintf("CH %02d", camera + 1);
}

void CBackupTree::FillChannels(int site) {
    CSiteInfo& store = m_host.GetSiteStore();
    SITE_STATUS_BLOCK* status = store.GetStatusBlock(site);
    if (!store.GetSiteInfo(site) || !status || !m_hGroupItem) return;
    while (const HTREEITEM child = GetChildItem(m_hGroupItem)) DeleteItem(child);
    // The status block keeps one item per camera of its 24.
    const int count = std::clamp(store.GetChannelCount(site), 0, MAX_CAMERAS);
    // k counts from 1 and is stored so in the record; the label and the handle slot use k - 1. For
    // k = 3 the index is 3, the plain text "CH 03" and the slot hCameraItem[2].
    for (int k = 1; k <= count; ++k) {
        TREE_ITEM_DATA data;
        data.site = static_cast<uint32_t>(site);
        data.kind = TREE_KIND_LEAF;
        data.subKind = TREE_SUB_CAMERAS;
        data.index = static_cast<uint8_t>(k);
        const HTREEITEM item = InsertRecordItem(*this, ChannelText(site, k - 1), IMAGE_CAMERA, m_hGroupItem, data);
        status->hCameraItem[k - 1] = reinterpret_cast<uintptr_t>(item);
    }
    Expand(m_hGroupItem, TVE_EXPAND);
}

// Walks down without recursion: past items of other sites and members by sibling, into the site
// item and the matching folder by child. In the tree built here that is site, group, first camera.
HTREEITEM CBackupTree::FindFirstChannelItem(int site, int member) const {
    HTREEITEM item = GetRootItem();
    while (item) {
        const TREE_ITEM_DATA* data = GetItemRecord(item);
        if (!data || data->site != static_cast<uint32_t>(site)) {
            item = GetNextSiblingItem(item);
        } else if (data->kind == TREE_KIND_SITE) {
            item = GetChildItem(item);
        } else if (data->subKind != member) {
            item = GetNextSiblingItem(item);
        } else if (data->kind == TREE_KIND_FOLDER) {
            item = GetChildItem(item);
        } else {
            return item;
        }
    }
    return nullptr;
}

HTREEITEM CBackupTree::FindChannelItem(int site, int camera) const {
    // The items are matched by label, which works as long as ChannelText builds it the same way as
    // when FillChannels inserted them.
    const QString wanted = ChannelText(site, camera);
    for (HTREEITEM item = FindFirstChannelItem(site, TREE_SUB_CAMERAS); item; item = GetNextSiblingItem(item))
        if (GetItemText(item) == wanted) return item;
    return nullptr;
}

void CBackupTree::SelectTileItem(int tile) {
    if (tile < 0 || tile >= TILE_COUNT) {
        SelectItem(nullptr);
        return;
    }
    TILE_MAP_ENTRY entry{};
    const bool shown = m_host.GetSiteStore().GetTileMap().GetTileEntry(tile, &entry);
    if (const HTREEITEM item = shown ? FindChannelItem(entry.site, entry.camera) : nullptr) {
        SelectItem(item);
    } else if (const HTREEITEM selected = GetSelectedItem()) {
        // For a tile without a camera item the selection moves up one level, from a camera to its
        // group; a root item stays selected.
        if (const HTREEITEM parent = GetParentItem(selected)) SelectItem(parent);
    }
}

int CBackupTree::GetSelectedChannel() const {
    const HTREEITEM item = GetSelectedItem();
    const TREE_ITEM_DATA* data = GetItemRecord(item);
    if (!data || data->kind < TREE_KIND_LEAF || data->kind == TREE_KIND_GROUP) return -1;
    // The record counts cameras from 1. An item below a camera item reports its parent's camera.
    if (data->subKind == TREE_SUB_CAMERAS) return data->index - 1;
    const TREE_ITEM_DATA* parent = GetItemRecord(GetParentItem(item));
    return parent && parent->subKind == TREE_SUB_CAMERAS ? parent->index - 1 : -1;
}

void CBackupTree::OnItemSelected(HTREEITEM item) {
    const TREE_ITEM_DATA* data = GetItemRecord(item);
    if (!data || data->kind == TREE_KIND_GROUP) return;
    const int camera = GetSelectedChannel();
    CTileMap& tiles = m_host.GetSiteStore().GetTileMap();
    const int tile = tiles.FindPlayingTile(static_cast<int>(data->site), camera);
    // This also ends the round trip when the selection was set by SelectTileItem for the tile
    // already selected.
    if (tile < 0 || tile == tiles.GetSelectedTile()) return;
    m_host.SelectTile(tile, 1, 0);
    if (!tiles.IsTileActive(tile, 0, 0)) {
        // While a search kind is chosen every camera has a page of its own.
        const int split = std::max(1, tiles.GetSplitCount());
        tiles.SetPage(m_host.GetSearchKind() != 0 ? camera + 1 : tile / split + 1);
        tiles.UpdateVisibleTiles();
        m_host.ApplySplitLayout();
        m_host.RepaintDisplay();
    }
    m_host.RedrawDisplaySelection();
}

BOOL CBackupTree::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: return TRUE;
        default: break;
        }
    }
    return CTreeCtrl::PreTranslateMessage(msg);
}

BOOL CBackupTree::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg != WM_NOTIFY) return CTreeCtrl::OnChildNotify(msg, wParam, lParam, result);
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lParam);
    switch (nm->hdr.code) {
    case TVN_DELETEITEM:
        if (nm->itemOld.hItem == m_hSiteItem) m_hSiteItem = nullptr;
        if (nm->itemOld.hItem == m_hGroupItem) m_hGroupItem = nullptr;
        // The control sends this notice for each item it removes, so the record inserted with the
        // item is freed here, once.
        delete reinterpret_cast<TREE_ITEM_DATA*>(nm->itemOld.lParam);
        *result = 0;
        return TRUE;
    case TVN_ITEMEXPANDING:
        if (auto* data = reinterpret_cast<TREE_ITEM_DATA*>(nm->itemNew.lParam))
            data->expanded = nm->action == TVE_EXPAND ? 1 : 0;
        *result = 0;
        return TRUE;
    case TVN_SELCHANGED:
        OnItemSelected(nm->itemNew.hItem);
        *result = 0;
        return TRUE;
    default: break;
    }
    return CTreeCtrl::OnChildNotify(msg, wParam, lParam, result);
}

LRESULT CBackupTree::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        // Deleting the items while the window can still pass on notifications lets every
        // TVN_DELETEITEM free its record.
        DeleteAllItems();
        const LRESULT result = CTreeCtrl::WindowProc(msg, wParam, lParam);
        // The control lets go of the image list before the list is deleted.
        SetImageList(nullptr, TVSIL_NORMAL);
        m_images.DeleteImageList();
        return result;
    }
    return CTreeCtrl::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
