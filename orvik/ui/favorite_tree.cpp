/*
 * Keeps a tree control in step with the favourites store. Each item owns a heap ItemData whose
 * index links it to a stored favourite, so a removal that shifts the indices is followed by a full
 * rebuild. Adding and renaming save the store before the tree changes and undo the store change if
 * saving fails; deleting updates store and tree first and saves last. Selecting a favourite
 * reaches the store through the reflected selection notification, whether the user or the code
 * made the selection.
 */
#include "orvik/ui/favorite_tree.h"

#include "orvik/panels/user_file_notice.h"

#include "orvik/core/group_list_store.h"
#include "orvik/panels/dvr_tree_images.h"
#include "orvik/ui/group_name_dlg.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal_service.h"

namespace orvik {

using namespace ui;

QString CDVRFavorite::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) {
    const std::u16string s = m_text.Text(section, key, defaultText);
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

void CDVRFavorite::Message(const char16_t* key, const char16_t* defaultText) {
    MessageBox(this, Text(u"MESSAGE", key, defaultText), QString(), MB_OK | MB_ICONWARNING);
}

void CDVRFavorite::InitImageList() {
    AttachTreeImages(*this, m_images);
    Fill();
}

// Only adds items, so the tree has to be empty beforehand or a second root would appear; Rebuild
// clears it first.
void CDVRFavorite::Fill() {
    m_hItems.fill(nullptr);
    m_hRoot = InsertItem(Text(u"MENU", u"ID_MENU_FAVORITE", u"Favorites"), kRootImage, kRootImage);
    // The item owns this allocation from here on. OnChildNotify frees it on TVN_DELETEITEM, so no
    // ItemData pointer may be used after its item is gone.
    if (m_hRoot) SetItemData(m_hRoot, reinterpret_cast<DWORD_PTR>(new ItemData{0, 0, 0}));
    for (int i = 0; i < m_store.GetCount(); ++i) InsertFavoriteItem(i);
    if (m_hRoot) Expand(m_hRoot, TVE_EXPAND);
}

// Adds nothing when there is no root, the index is out of range or the store yields no name.
void CDVRFavorite::InsertFavoriteItem(int index) {
    char16_t name[CFavoriteStore::kNameBufferChars];
    if (!m_hRoot || index < 0 || index >= CFavoriteStore::kMaxFavorites ||
        !m_store.GetName(index, name, std::size(name)))
        return;
    const HTREEITEM item = InsertItem(QString::fromUtf16(name), kFavoriteImage, kFavoriteImage, m_hRoot, TVI_LAST);
    if (!item) return;
    SetItemData(item, reinterpret_cast<DWORD_PTR>(new ItemData{1, 1, index}));
    m_hItems[index] = item;
}

void CDVRFavorite::Rebuild() {
    SetImageList(nullptr, TVSIL_NORMAL);
    // Deleting the items also releases their ItemData through the delete notifications. The root
    // handle dies with them, hence the reset before the tree is filled again.
    DeleteAllItems();
    m_hRoot = nullptr;
    InitImageList();
}

// The result belongs to the selected item and is null when nothing is selected.
const CDVRFavorite::ItemData* CDVRFavorite::GetSelectedData() const {
    const HTREEITEM item = GetSelectedItem();
    return item ? reinterpret_cast<const ItemData*>(GetItemData(item)) : nullptr;
}

// Walks the live children instead of reading m_hItems, because DeleteSelectedItem removes an item
// without clearing its slot there.
HTREEITEM CDVRFavorite::FindFavoriteItem(int index) const {
    if (!m_hRoot) return nullptr;
    for (HTREEITEM item = GetChildItem(m_hRoot); item; item = GetNextSiblingItem(item)) {
        const auto* data = reinterpret_cast<const ItemData*>(GetItemData(item));
        if (data && data->kind == 1 && data->index == index) return item;
    }
    return nullptr;
}

void CDVRFavorite::SelectFavorite(int index) {
    if (const HTREEITEM item = FindFavoriteItem(index)) SelectItem(item);
}

void CDVRFavorite::SelectSavedItem() {
    // Selecting the root calls up no favourite, since the selection handler acts only on kind 1.
    if (m_hRoot) SelectItem(m_hRoot);
}

void CDVRFavorite::DeleteSelectedItem() {
    // Only the tree changes here; the store keeps its entry.
    if (const HTREEITEM item = GetSelectedItem()) DeleteItem(item);
}

void CDVRFavorite::OnAddFavorite() {
    CGroupNameDlg dlg(this, CGroupNameDlg::kAddFavorite, m_text);
    if (dlg.DoModal() != IDOK) return;
    switch (m_store.Add(NameOf(dlg.m_szName))) {
    case 1: Message(u"ID_MSG_FAVORITE_EXIST_SITENAME", u"Favorite Name already exists."); return;
    case 2: Message(u"ID_MSG_FAVORITE_SITE_FULL", u"Favorite list is full!"); return;
    default: break;
    }
    // The new favourite is expected at the end of the store: after a fourth is added, GetCount() -
    // 1 is 3, the index withdrawn if saving fails and inserted into the tree if it succeeds.
    win::UserFileError error;
    if (!m_store.Save(&error)) {
        // What is listed stays what is stored.
        m_store.Remove(m_store.GetCount() - 1);
        ShowSaveFailure(this, m_text, error);
        return;
    }
    InsertFavoriteItem(m_store.GetCount() - 1);
    if (m_hRoot) Expand(m_hRoot, TVE_EXPAND);
}

void CDVRFavorite::OnEditFavorite() {
    const HTREEITEM item = GetSelectedItem();
    const ItemData* data = GetSelectedData();
    if (!item || !data || data->kind != 1) return;
    const int index = data->index;
    const QString old = GetItemText(item);
    CGroupNameDlg dlg(this, CGroupNameDlg::kEditFavorite, m_text);
    dlg.m_strName = old;
    if (dlg.DoModal() != IDOK) return;
    // The cut to 31 UTF-16 units comes before the comparison, so a 35-unit entry whose first 31
    // equal the old name counts as unchanged.
    const QString now = QString::fromUtf16(dlg.m_szName).left(31);
    if (now == old) return;
    // Another favourite's name would make two favourites share one file.
    if (m_store.Rename(index, now.toStdU16String()) != 0) {
        Message(u"ID_MSG_FAVORITE_EXIST_SITENAME", u"Favorite Name already exists.");
        return;
    }
    win::UserFileError error;
    if (!m_store.Save(&error)) {
        // The old name and its file stay.
        m_store.Rename(index, old.toStdU16String());
        ShowSaveFailure(this, m_text, error);
        return;
    }
    SetItemText(item, now);
    // The old layout file goes only after the save has succeeded. Deleted earlier, it would be
    // missing when a failed save puts the old name back.
    m_store.DeleteLayoutFile(old.toStdU16String());
}

void CDVRFavorite::OnDeleteFavorite() {
    const HTREEITEM item = GetSelectedItem();
    const ItemData* data = GetSelectedData();
    if (!item || !data || data->kind != 1) return;
    const int index = data->index;
    char16_t name[CFavoriteStore::kNameBufferChars];
    // The item's text must equal the store's name at that index. If tree and store disagree,
    // nothing is deleted, rather than a different favourite.
    if (!m_store.GetName(index, name, std::size(name)) || GetItemText(item) != QString::fromUtf16(name)) return;
    m_store.Remove(index);
    DeleteItem(item);
    Rebuild();  // the indices of the later favourites moved
    if (win::UserFileError error; !m_store.Save(&error)) ShowSaveFailure(this, m_text, error);
}

void CDVRFavorite::ShowMenu(POINT client) {
    UINT flags = 0;
    // The clicked item is selected first because the menu commands work on the selection; for a
    // favourite this also calls it up. A click beside the items keeps the current selection.
    if (const HTREEITEM hit = HitTest(client, &flags); hit && (flags & TVHT_ONITEM)) SelectItem(hit);
    const ItemData* data = GetSelectedData();
    if (!data) return;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_ADD_FAVORITE, Text(u"MENU", u"ID_MENU_ADD_FAVORITE", u"Add Favorite"));
    menu.AppendMenu(MF_STRING, ID_EDIT_FAVORITE, Text(u"MENU", u"ID_MENU_EDIT_FAVORITE", u"Edit Favorite"));
    menu.AppendMenu(MF_STRING, ID_DELETE_FAVORITE, Text(u"MENU", u"ID_MENU_DELETE_FAVORITE", u"Delete Favorite"));
    // Matches what the handlers accept: edit and delete return early unless the selected item is
    // of kind 1.
    if (data->kind == 0) {
        menu.EnableMenuItem(ID_EDIT_FAVORITE, MF_BYCOMMAND | MF_GRAYED);
        menu.EnableMenuItem(ID_DELETE_FAVORITE, MF_BYCOMMAND | MF_GRAYED);
    } else {
        menu.EnableMenuItem(ID_ADD_FAVORITE, MF_BYCOMMAND | MF_GRAYED);
    }
    POINT screen = client;
    // The click arrives in client coordinates, while TrackPopupMenu expects screen coordinates.
    ClientToScreen(&screen);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

LRESULT CDVRFavorite::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_RBUTTONDOWN: ShowMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_ADD_FAVORITE: OnAddFavorite(); return 0;
        case ID_EDIT_FAVORITE: OnEditFavorite(); return 0;
        case ID_DELETE_FAVORITE: OnDeleteFavorite(); return 0;
        default: break;
        }
        break;
    case WM_DESTROY:
        // The control lets go of the image list before it is deleted, so the base class does not
        // finish the destruction with a dead list attached.
        SetImageList(nullptr, TVSIL_NORMAL);
        m_images.DeleteImageList();
        break;
    default: break;
    }
    return CTreeCtrl::WindowProc(msg, wParam, lParam);
}

BOOL CDVRFavorite::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg != WM_NOTIFY) return CTreeCtrl::OnChildNotify(msg, wParam, lParam, result);
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lParam);
    switch (nm->hdr.code) {
    case TVN_SELCHANGED: {
        const ItemData* data = GetSelectedData();
        if (data && data->kind == 1) {
            // The store calls the favourite up before the callback runs, so the listener already
            // works with the result.
            m_store.CallUp(data->index);
            if (onCalledUp) onCalledUp();
        }
        *result = 0;
        return FALSE;  // the tab may watch the selection too
    }
    // Frees the ItemData of root and favourites alike, for single and bulk deletion. An item that
    // never received data carries null, which delete ignores.
    case TVN_DELETEITEM: delete reinterpret_cast<ItemData*>(nm->itemOld.lParam); return FALSE;
    default: return CTreeCtrl::OnChildNotify(msg, wParam, lParam, result);
    }
}

}  // namespace orvik
