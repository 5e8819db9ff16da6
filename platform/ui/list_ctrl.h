#pragma once
// List views in report form: columns, rows with sub-item texts, item data,
// small icons from an image list, single or multiple selection, check boxes
// (LVS_EX_CHECKBOXES) and owner data (LVS_OWNERDATA: the control holds only
// a row count and asks for each cell with LVN_GETDISPINFO).
//
// The parent hears LVN_ITEMCHANGED (selection, focus and check changes, also
// those made by code, as Win32 does), NM_CLICK, NM_DBLCLK, NM_RCLICK,
// LVN_COLUMNCLICK and LVN_KEYDOWN as WM_NOTIFY. Each notification is offered
// to the control itself first (OnChildNotify), so a derived list can answer
// its own LVN_GETDISPINFO.
#include "platform/ui/wnd.h"

#include <vector>

class QTreeView;

namespace ui {

class CImageList;

// Styles.
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_OWNERDATA = 0x1000;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;

// Column formats.
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;

// Item fields and states.
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }
// State image 1 is the empty box, 2 the checked one.
constexpr UINT LVIS_UNCHECKED = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT LVIS_CHECKED = INDEXTOSTATEIMAGEMASK(2);

// GetNextItem.
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr UINT LVNI_BELOW = 0x0200;

// Image lists, SetItemCount flags and hit tests.
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr DWORD LVSICF_NOINVALIDATEALL = 0x1;
constexpr DWORD LVSICF_NOSCROLL = 0x2;
constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;

// Notifications.
constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);
constexpr UINT LVN_KEYDOWN = static_cast<UINT>(-155);
constexpr UINT LVN_GETDISPINFO = static_cast<UINT>(-177);

// Text buffers handed out in LVN_GETDISPINFO hold this many code units.
constexpr int kListTextMax = 260;

struct LVITEM {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    WCHAR* pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};

// NM_CLICK, NM_DBLCLK and NM_RCLICK of a list view.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};

struct NMLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
};

struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
};

// A selected-row walk as MFC gives it: a position is the row + 1, 0 ends.
using POSITION = intptr_t;

class ZR_EXPORT CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    DWORD SetExtendedStyle(DWORD exStyle);  // the previous extended style
    DWORD GetExtendedStyle() const { return m_dwExStyle; }

    // The column's index, -1 on failure. Columns past the end append.
    int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = -1);
    BOOL DeleteColumn(int column);
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;

    // Rows (not for owner data). The row's index, -1 on failure.
    int InsertItem(int item, const QString& text, int image = -1);
    int InsertItem(const LVITEM* item);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    // Owner data: the number of rows; the cells are asked for as shown.
    BOOL SetItemCountEx(int count, DWORD flags = LVSICF_NOINVALIDATEALL);
    void SetItemCount(int count) { SetItemCountEx(count, 0); }

    BOOL SetItemText(int item, int subItem, const QString& text);
    // Owner data asks the parent (LVN_GETDISPINFO); empty for a bad cell.
    QString GetItemText(int item, int subItem) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    BOOL SetItem(const LVITEM* item);
    BOOL SetItemImage(int item, int image);
    int GetItemImage(int item) const;  // -1 for none

    // LVIS_SELECTED, LVIS_FOCUSED and the state image (check boxes); item -1
    // sets every row.
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    BOOL SetCheck(int item, BOOL check = TRUE);
    BOOL GetCheck(int item) const;
    // The next row after `start` (-1: from the first) with every state of
    // `flags`; LVNI_ALL the next row at all. -1 for none.
    int GetNextItem(int start, UINT flags) const;
    UINT GetSelectedCount() const;
    int GetSelectionMark() const { return GetNextItem(-1, LVNI_FOCUSED); }
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;

    BOOL EnsureVisible(int item, BOOL partialOk);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL GetItemRect(int item, RECT* rect) const;
    // The row under a point of the client area, -1 for none.
    int HitTest(POINT pt, UINT* flags = nullptr) const;

    // Small icons of column 0 (not owned). The previous list.
    CImageList* SetImageList(CImageList* images, int which);
    CImageList* GetImageList(int which) const;
    void RedrawItems(int first, int last);
    BOOL Update(int item) {
        RedrawItems(item, item);
        return TRUE;
    }

    // As the user: a click on a cell (selects the row as a click does, then
    // NM_CLICK), a double click, a right click, a click on a row's check box,
    // on a column heading, and a key pressed in the list.
    BOOL ClickItem(int item, int subItem = 0, UINT keyFlags = 0);
    BOOL DoubleClickItem(int item, int subItem = 0);
    BOOL RightClickItem(int item, int subItem = 0);
    BOOL ClickCheckBox(int item);
    BOOL ClickColumn(int column);
    void PressKey(UINT vk);

    // Used by the view's model.
    class Model;
    friend class Model;

protected:
    bool OnWidgetEvent(QWidget* widget, QEvent* event) override;

private:
    struct Column {
        QString heading;
        int format;
        int width;
    };
    struct Row {
        std::vector<QString> texts;
        DWORD_PTR data = 0;
        int image = -1;
        bool checked = false;
    };
    QTreeView* View() const;
    bool Owner() const { return (m_dwStyle & LVS_OWNERDATA) != 0; }
    bool ValidRow(int item) const { return item >= 0 && item < GetItemCount(); }
    // What the parent gives for a cell of an owner-data list.
    bool AskCell(int item, int subItem, UINT mask, QString* text, int* image) const;
    void SendItemChanged(int item, UINT oldState, UINT newState);
    void SendActivate(UINT code, int item, int subItem, UINT keyFlags);
    void ApplyExtendedStyle();
    void ForgetRows(int first, int last);
    void OnSelection(const class QItemSelection& selected, const class QItemSelection& deselected);
    void OnCurrent(int row, int previous);
    void OnUserCheck(int row, bool checked);

    Model* m_model = nullptr;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    int m_nVirtualCount = 0;
    DWORD m_dwExStyle = 0;
    CImageList* m_pSmall = nullptr;
    CImageList* m_pNormal = nullptr;
};

}  // namespace ui
