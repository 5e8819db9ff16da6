// The site tree's shape: its pictures and texts, building from the group
// list and the site store, the finders, and the message map.
#include "orvik/ui/dvr_tree.h"

#include <algorithm>
#include <mutex>

#include "orvik/core/group_list_store.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/dvr_tree_images.h"

namespace orvik {

using namespace ui;

namespace {

// Passes the length along, so the view need not end in a null character.
QString Q(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// One set of item handles per site, indexed by the site's number in the store; a null handle means
// that no item was inserted.
CDVRTree::CDVRTree() : m_sites(std::make_unique<SiteHandles[]>(MAX_SITES)) {}

// Destroyed here, while the items' data can still be freed by this class.
CDVRTree::~CDVRTree() { DestroyWindow(); }

// Null until InitImageList has been given a frame, so the finders that can run earlier test for
// it.
CSiteInfo* CDVRTree::Store() const { return m_pFrame ? &m_pFrame->GetSiteStore() : nullptr; }

// The frame is stored first because LoadTexts and BuildTree use m_pFrame without a check. With a
// null frame only the pictures are attached and no items are built.
void CDVRTree::InitImageList(IDVRTreeFrame* frame) {
    m_pFrame = frame;
    AttachTreeImages(*this, m_images);
    if (!m_pFrame) return;
    LoadTexts();
    BuildTree();
}

// The store is fetched before InitImageList replaces m_pFrame, so the guard is set and cleared on
// the same store. With a null frame the current store is still guarded, but the tree stays empty
// afterwards.
void CDVRTree::Rebuild(IDVRTreeFrame* frame) {
    CSiteInfo* store = frame ? &frame->GetSiteStore() : Store();
    if (store) store->SetTreeUpdateGuard(1);
    // The control must let go of the image list before the list is deleted.
    SetImageList(nullptr, TVSIL_NORMAL);
    m_images.DeleteImageList();
    m_pDragImages.reset();
    DeleteAllItems();
    // The old handles name items that were just deleted; a site that is not inserted again must
    // not keep one.
    for (int s = 0; s < MAX_SITES; ++s) m_sites[static_cast<size_t>(s)] = SiteHandles{};
    InitImageList(frame);
    if (store) store->SetTreeUpdateGuard(0);
}

void CDVRTree::LoadTexts() { m_texts.Load(m_pFrame->GetLanguageText()); }

// Works in two passes: the groups, sites and folders go in first, since the second pass works on
// sites whose items and handles already exist. That pass fills in only sites in connect state 3,
// the state InsertSiteItem treats as logged in; other sites keep their bare folders.
void CDVRTree::BuildTree() {
    CSiteInfo& store = m_pFrame->GetSiteStore();
    store.MergeSiteList();
    store.GetTileMap().LoadSplitLayout(16);
    InsertGroupItems();
    const int count = store.GetSiteCount();
    for (int site = 0; site < count && site < MAX_SITES; ++site) {
        if (store.GetConnectState(site) != 3) continue;
        DoSetSiteItemImage(site, 1);
        DoUpdateSiteCameras(site);
        DoUpdateCameraItems(site, 0);
        DoUpdateSensorLinks(site);
        const HTREEITEM item = m_sites[static_cast<size_t>(site)].site;
        // Comes after the site's content is filled in; the flag was copied from the status block
        // when the site item was inserted.
        if (const TREE_ITEM_DATA* data = GetItemRecord(item); data && data->expanded) Expand(item, TVE_EXPAND);
    }
}

// Sites of the kNoGroup entry go directly under the root, those of other groups under a group
// item; FindSiteItem relies on this layout. A name the store does not know is skipped. A site
// listed in two groups gets an item in each, and m_sites keeps the handles of the one inserted
// last.
void CDVRTree::InsertGroupItems() {
    CSiteInfo& store = m_pFrame->GetSiteStore();
    for (const auto& group : m_pFrame->GetGroupListStore().GetGroups()) {
        const std::u16string_view name = NameOf(group->szGroupName);
        const bool none = name == CGroupListStore::kNoGroup;
        HTREEITEM parent = TVI_ROOT;
        if (!none) {
            TREE_ITEM_DATA data;
            data.kind = TREE_KIND_GROUP;
            parent = InsertDataItem(Q(name), IMAGE_GROUP, TVI_ROOT, data);
            if (!parent) continue;
        }
        // Bounds the index into szSiteName: a count of -1 inserts no sites, and one above
        // kMaxSitesPerGroup reads only that many names.
        const int sites = std::clamp(group->nSiteNum, 0, CGroupListStore::kMaxSitesPerGroup);
        for (int i = 0; i < sites; ++i) {
            const int site = store.FindSiteByName(std::u16string(NameOf(group->szSiteName[i])));
            if (site >= 0 && site < MAX_SITES) InsertSiteItem(site, parent);
        }
        // A group can open only once it has children, so this follows the loop.
        if (!none) Expand(parent, TVE_EXPAND);
    }
}

void CDVRTree::InsertSiteItem(int site, HTREEITEM parent) {
    CSiteInfo& store = m_pFrame->GetSiteStore();
    // Held to the end of the function because info and status point into the store's data and are
    // read up to the last folder. The mutex is recursive, so a caller may already hold it.
    std::lock_guard<std::recursive_mutex> lock(store.GetTableLock());
    const SITE_INFO* info = store.GetSiteInfo(site);
    if (!info) return;
    const SITE_STATUS_BLOCK* status = store.GetStatusBlock(site);
    const bool loggedIn = store.GetConnectState(site) == 3 && status;
    TREE_ITEM_DATA data;
    // FindSiteItem compares this number with the site index it is given, so the two have to agree
    // for the site to be found.
    data.site = info->dwIndex;
    data.kind = TREE_KIND_SITE;
    data.expanded = loggedIn ? status->bySiteExpanded : 0;
    SiteHandles& handles = m_sites[static_cast<size_t>(site)];
    handles.site = InsertDataItem(Q(NameOf(info->szName)), IMAGE_SITE, parent, data);
    if (!handles.site) return;
    // The row order is also the index into handles.folders and byFolderExpanded: 0 cameras, 1
    // inputs, 2 outputs. Reordering the rows would mix up the saved expansion flags.
    const struct {
        const QString* text;
        int image;
        uint8_t subKind;
    } kFolders[3] = {{&m_texts.cameras, IMAGE_CAMERAS, TREE_SUB_CAMERAS},
                     {&m_texts.inputs, IMAGE_INPUTS, TREE_SUB_INPUTS},
                     {&m_texts.outputs, IMAGE_OUTPUTS, TREE_SUB_OUTPUTS}};
    for (int f = 0; f < 3; ++f) {
        TREE_ITEM_DATA folder;
        folder.site = info->dwIndex;
        folder.kind = TREE_KIND_FOLDER;
        folder.subKind = kFolders[f].subKind;
        folder.expanded = loggedIn ? status->byFolderExpanded[f] : 0;
        handles.folders[f] = InsertDataItem(*kFolders[f].text, kFolders[f].image, handles.site, folder);
    }
}

HTREEITEM CDVRTree::InsertDataItem(const QString& text, int image, HTREEITEM parent, const TREE_ITEM_DATA& data) {
    return InsertRecordItem(*this, text, image, parent, data);
}

// Asks for the first child anew each time, since a deleted item can no longer lead to its sibling.
// A failed deletion ends the loop, which would otherwise meet the same child forever.
void CDVRTree::DeleteChildren(HTREEITEM item) {
    if (!item) return;
    while (const HTREEITEM child = GetChildItem(item))
        if (!DeleteItem(child)) break;
}

void CDVRTree::ExpandByFlag(HTREEITEM item, uint8_t expanded) {
    if (item) Expand(item, expanded ? TVE_EXPAND : TVE_COLLAPSE);
}

TREE_ITEM_DATA* CDVRTree::GetItemRecord(HTREEITEM item) const { return GetTreeItemRecord(*this, item); }

// Searches the items themselves instead of using m_sites. The group list decides where to look: a
// site without a group is sought only among the root items, any other only below group items whose
// text equals the group's name. If one such group lacks the site, the search goes on to the next
// with the same text.
HTREEITEM CDVRTree::FindSiteItem(int site) const {
    CSiteInfo* store = Store();
    if (!store || site < 0 || site >= MAX_SITES) return nullptr;
    char16_t group[32] = {};
    if (!m_pFrame->GetGroupListStore().GetGroupOfSite(site, group)) CopyName(group, CGroupListStore::kNoGroup);
    const std::u16string_view groupName = NameOf(group);
    auto siteAmong = [&](HTREEITEM first) -> HTREEITEM {
        for (HTREEITEM item = first; item; item = GetNextSiblingItem(item)) {
            const TREE_ITEM_DATA* data = GetItemRecord(item);
            if (data && data->kind == TREE_KIND_SITE && data->site == static_cast<uint32_t>(site)) return item;
        }
        return nullptr;
    };
    if (groupName == CGroupListStore::kNoGroup) return siteAmong(GetRootItem());
    for (HTREEITEM item = GetRootItem(); item; item = GetNextSiblingItem(item)) {
        const TREE_ITEM_DATA* data = GetItemRecord(item);
        if (data && data->kind == TREE_KIND_GROUP && GetItemText(item) == Q(groupName))
            if (const HTREEITEM found = siteAmong(GetChildItem(item))) return found;
    }
    return nullptr;
}

// Callers walk on from the result with GetNextSiblingItem. Null means the site has no item, no
// such folder, or an empty folder.
HTREEITEM CDVRTree::FindFirstLeaf(int site, int subKind) const {
    const HTREEITEM siteItem = FindSiteItem(site);
    if (!siteItem) return nullptr;
    for (HTREEITEM folder = GetChildItem(siteItem); folder; folder = GetNextSiblingItem(folder)) {
        const TREE_ITEM_DATA* data = GetItemRecord(folder);
        if (data && data->kind == TREE_KIND_FOLDER && data->subKind == subKind) return GetChildItem(folder);
    }
    return nullptr;
}

HTREEITEM CDVRTree::FindCameraItem(int site, int camera) const {
    for (HTREEITEM item = FindFirstLeaf(site, TREE_SUB_CAMERAS); item; item = GetNextSiblingItem(item)) {
        const TREE_ITEM_DATA* data = GetItemRecord(item);
        // Records count cameras from 1 while callers count from 0, so camera 0 is the leaf with
        // index 1.
        if (data && data->site == static_cast<uint32_t>(site) && data->index == camera + 1) return item;
    }
    return nullptr;
}

// A tile without a site and camera, or whose camera has no item, moves the selection up one level,
// for example from a camera leaf to its folder. Repeated calls climb further until a root item is
// selected, which then stays.
void CDVRTree::SelectTileItem(int tile) {
    CSiteInfo* store = Store();
    if (!store || tile < 0 || tile >= TILE_COUNT) return;
    TILE_MAP_ENTRY entry{};
    HTREEITEM item = nullptr;
    if (store->GetTileMap().GetTileEntry(tile, &entry) && entry.site >= 0 && entry.camera >= 0)
        item = FindCameraItem(entry.site, entry.camera);
    if (item) {
        SelectItem(item);
    } else if (const HTREEITEM selected = GetSelectedItem()) {
        if (const HTREEITEM parent = GetParentItem(selected)) SelectItem(parent);
    }
}

// Folders and leaves carry their site's number too, so a selection below a site also yields that
// site; a group or no selection gives -1.
int CDVRTree::GetSelectedSite() const {
    const TREE_ITEM_DATA* data = GetItemRecord(GetSelectedItem());
    if (!data || data->kind == TREE_KIND_GROUP) return -1;
    return static_cast<int>(data->site);
}

int CDVRTree::GetSelectedCamera() const {
    const HTREEITEM item = GetSelectedItem();
    const TREE_ITEM_DATA* data = GetItemRecord(item);
    if (!data || data->kind != TREE_KIND_LEAF) return -1;
    if (data->subKind == TREE_SUB_CAMERAS) return data->index - 1;
    // An item below a camera leaf counts as that camera: if the parent's index is 3, the result is
    // 2.
    if (data->subKind == TREE_SUB_NONE) {
        const TREE_ITEM_DATA* parent = GetItemRecord(GetParentItem(item));
        if (parent && parent->kind == TREE_KIND_LEAF && parent->subKind == TREE_SUB_CAMERAS) return parent->index - 1;
    }
    return -1;
}

// Cases that break also reach the base class at the end, while those that return are finished
// here. The point is taken from lParam for every message but means something only for the mouse
// messages.
LRESULT CDVRTree::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_TREE_INPUTS_CHANGED: RefreshLeafImages(static_cast<int>(wParam), TREE_SUB_INPUTS); return 0;
    case WM_TREE_OUTPUTS_CHANGED: RefreshLeafImages(static_cast<int>(wParam), TREE_SUB_OUTPUTS); return 0;
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); break;
    case WM_MOUSEMOVE: OnMouseMove(pt); break;
    case WM_LBUTTONUP:
        if (m_bDragging) OnLButtonUp(pt);
        break;
    case WM_RBUTTONDOWN:
        // The base class handles the click before OnRButtonDown runs; returning afterwards keeps
        // it from getting the same message twice.
        CTreeCtrl::WindowProc(msg, wParam, lParam);
        OnRButtonDown(pt);
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_LOGON: OnLogOn(); return 0;
        case ID_LOGOFF:
        case ID_DISCONNECT: OnLogOff(); return 0;
        case ID_CONNECT: OnConnect(); return 0;
        case ID_GROUP_CONNECT: OnGroupConnect(); return 0;
        case ID_GROUP_DISCONNECT: OnGroupDisconnect(); return 0;
        case ID_RELAY_ON:
        case ID_RELAY_OFF: OnRelayCommand(LOWORD(wParam)); return 0;
        default: break;
        }
        break;
    case WM_DESTROY: {
        // The base class finishes its own destruction work while the image list is still attached;
        // only then is the list detached and deleted.
        const LRESULT result = CTreeCtrl::WindowProc(msg, wParam, lParam);
        SetImageList(nullptr, TVSIL_NORMAL);
        m_images.DeleteImageList();
        m_pDragImages.reset();
        return result;
    }
    default: break;
    }
    return CTreeCtrl::WindowProc(msg, wParam, lParam);
}

// TRUE with *result set means the notification was dealt with here; other codes go to the base
// class.
BOOL CDVRTree::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg != WM_NOTIFY) return CTreeCtrl::OnChildNotify(msg, wParam, lParam, result);
    // Only the header may be read before the code is known, because some notifications, such as
    // NM_DBLCLK, carry no more than an NMHDR.
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lParam);
    switch (nm->hdr.code) {
    case TVN_BEGINDRAG:
        OnBeginDrag(*nm);
        *result = 0;
        return TRUE;
    case TVN_DELETEITEM:
        // The tree items own their records, and this is where they are freed. An item's lParam
        // must therefore be null or a TREE_ITEM_DATA made with new, and pointers from
        // GetItemRecord end with the item.
        delete reinterpret_cast<TREE_ITEM_DATA*>(nm->itemOld.lParam);
        *result = 0;
        return TRUE;
    // A nonzero result stops the item from expanding or collapsing.
    case TVN_ITEMEXPANDING: *result = OnItemExpanding(*nm); return TRUE;
    case TVN_SELCHANGED:
        OnSelChanged(*nm);
        *result = 0;
        return TRUE;
    // Zero lets the selection change go ahead.
    case TVN_SELCHANGING: *result = 0; return TRUE;
    case NM_DBLCLK: *result = 0; return TRUE;
    default: return CTreeCtrl::OnChildNotify(msg, wParam, lParam, result);
    }
}

}  // namespace orvik
