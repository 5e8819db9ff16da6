#pragma once
// Tree views: items by handle with text, images (normal and selected) from an
// image list, item data, expand and collapse, selection, drop highlight and
// walking (child, sibling, parent, root, visible). A handle that names no
// item (deleted, or never made) makes each call fail instead of crashing.
//
// Notifications (WM_NOTIFY, offered to the control itself first):
// TVN_SELCHANGING (non-zero refuses) and TVN_SELCHANGED, also for SelectItem
// by code, as Win32; TVN_ITEMEXPANDING (non-zero refuses) and
// TVN_ITEMEXPANDED for the user's expansions; TVN_DELETEITEM for every item
// removed (DeleteItem, DeleteAllItems and the control's destruction);
// TVN_BEGINDRAG when the user drags an item; NM_CLICK, NM_DBLCLK, NM_RCLICK.
// While a drag runs, the owner captures the mouse and the control's handler
// gets WM_MOUSEMOVE / WM_LBUTTONUP in client coordinates.
#include "platform/ui/wnd.h"

#include <unordered_map>

class QTreeWidget;
class QTreeWidgetItem;

namespace ui {

class CImageList;

struct TREEITEM_;
using HTREEITEM = TREEITEM_*;
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD));

// Styles.
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

// Item fields and states.
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;

// Expand actions, walking codes, image lists, hit tests, change causes.
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
constexpr UINT TVGN_CARET = 0x0009;
constexpr int TVSIL_NORMAL = 0;
constexpr int TVSIL_STATE = 2;
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;
// Message of the selection by code (the same as SelectItem).
constexpr UINT TVM_SELECTITEM = 0x1100 + 11;

// Notifications.
constexpr UINT TVN_SELCHANGING = static_cast<UINT>(-450);
constexpr UINT TVN_SELCHANGED = static_cast<UINT>(-451);
constexpr UINT TVN_ITEMEXPANDING = static_cast<UINT>(-454);
constexpr UINT TVN_ITEMEXPANDED = static_cast<UINT>(-455);
constexpr UINT TVN_BEGINDRAG = static_cast<UINT>(-456);
constexpr UINT TVN_DELETEITEM = static_cast<UINT>(-458);

struct TVITEM {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    WCHAR* pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};

struct NMTREEVIEW {
    NMHDR hdr;
    UINT action;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
};

class ZR_EXPORT CTreeCtrl : public CWnd {
public:
    CTreeCtrl();
    ~CTreeCtrl() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Null on failure (an unknown parent or insert-after item).
    HTREEITEM InsertItem(UINT mask, const QString& text, int image, int selectedImage, UINT state, UINT stateMask,
                         LPARAM data, HTREEITEM parent, HTREEITEM after);
    HTREEITEM InsertItem(const QString& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(const QString& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    // With its children (children first, each told as TVN_DELETEITEM).
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    // Moves an item and its children under `parent` after `after` (handles
    // and data stay). Null for an unknown item or a move into itself.
    HTREEITEM MoveItem(HTREEITEM item, HTREEITEM parent, HTREEITEM after = TVI_LAST);
    UINT GetCount() const { return static_cast<UINT>(m_items.size()); }
    bool IsItem(HTREEITEM item) const { return Item(item) != nullptr; }

    QString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const QString& text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    BOOL GetItem(TVITEM* item) const;
    BOOL ItemHasChildren(HTREEITEM item) const;

    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    HTREEITEM GetSelectedItem() const { return m_hSelected; }
    HTREEITEM GetDropHilightItem() const { return m_hDrop; }

    // By code: no expansion notifications, as Win32.
    BOOL Expand(HTREEITEM item, UINT action);
    // TVGN_CARET selects (with the selection notifications), TVGN_DROPHILITE
    // marks the drop target (null clears), TVGN_FIRSTVISIBLE scrolls.
    BOOL Select(HTREEITEM item, UINT code);
    BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
    BOOL SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
    BOOL SelectSetFirstVisible(HTREEITEM item) { return Select(item, TVGN_FIRSTVISIBLE); }
    BOOL EnsureVisible(HTREEITEM item);
    // In client coordinates; `textOnly` gives the label's rectangle.
    BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;
    HTREEITEM HitTest(POINT pt, UINT* flags = nullptr) const;

    // Not owned. The previous list.
    CImageList* SetImageList(CImageList* images, int which);
    CImageList* GetImageList(int which) const;
    // A one-picture list of the item's image and text, owned by the caller;
    // null for an unknown item.
    CImageList* CreateDragImage(HTREEITEM item);

    // As the user: a click on an item (selects it, TVC_BYMOUSE), a double
    // click, a right click, the expand button, and a drag from `item` that
    // starts TVN_BEGINDRAG with the cursor at `pt` (client coordinates).
    BOOL ClickItem(HTREEITEM item);
    BOOL DoubleClickItem(HTREEITEM item);
    BOOL RightClickItem(HTREEITEM item);
    BOOL ClickExpandButton(HTREEITEM item);
    BOOL BeginDragItem(HTREEITEM item, POINT pt);

    LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnWidgetEvent(QWidget* widget, QEvent* event) override;

private:
    QTreeWidget* Tree() const;
    QTreeWidgetItem* Item(HTREEITEM item) const;
    HTREEITEM Handle(const QTreeWidgetItem* item) const;
    // Inserts `child` under `parent` (null: the top) after `after`.
    bool Place(QTreeWidgetItem* child, QTreeWidgetItem* parent, HTREEITEM after);
    void Forget(QTreeWidgetItem* item);
    void FillItem(TVITEM& out, QTreeWidgetItem* item) const;
    void RefreshIcon(QTreeWidgetItem* item);
    LRESULT SendTree(UINT code, UINT action, QTreeWidgetItem* oldItem, QTreeWidgetItem* newItem,
                     POINT pt = POINT{0, 0});
    bool ChangeSelection(QTreeWidgetItem* to, UINT action);
    void OnCurrentChanged(QTreeWidgetItem* now, QTreeWidgetItem* before);
    void OnUserExpand(QTreeWidgetItem* item, bool expand);

    std::unordered_map<uintptr_t, QTreeWidgetItem*> m_items;
    uintptr_t m_nNextId = 1;
    HTREEITEM m_hSelected = nullptr;
    HTREEITEM m_hDrop = nullptr;
    CImageList* m_pNormal = nullptr;
    CImageList* m_pState = nullptr;
    QPoint m_pressAt;
    HTREEITEM m_hPressed = nullptr;
    bool m_bDragSent = false;
};

}  // namespace ui
