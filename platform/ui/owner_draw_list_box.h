#pragma once
// Owner-drawn list boxes (LBS_OWNERDRAWFIXED / LBS_OWNERDRAWVARIABLE): the
// derived class measures each item (MeasureItem, asked again for every
// item when the list is reset or an item is added) and draws it (DrawItem,
// into a context over the item rectangle), and may paint the background
// of the list before the items (DrawBackground). The list's notifications
// (LBN_SELCHANGE, LBN_SETFOCUS, LBN_KILLFOCUS, LBN_SELCANCEL) are offered
// to the list itself first (OnChildNotify with WM_COMMAND), then sent to the
// parent when LBS_NOTIFY is set.
#include "platform/ui/button.h"
#include "platform/ui/wnd.h"

class QListWidget;

namespace ui {

constexpr UINT ODT_LISTBOX = 2;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x10;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x20;
constexpr DWORD LBS_HASSTRINGS = 0x40;

struct MEASUREITEMSTRUCT {
    UINT CtlType;  // ODT_LISTBOX
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;  // in: the default height; out: the item's height
    DWORD_PTR itemData;
};

class ZR_EXPORT COwnerDrawListBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(const QString& text);
    // At `index` (-1 or the count: at the end); the item's index, LB_ERR
    // for a bad index.
    int InsertString(int index, const QString& text);
    // The count left, LB_ERR for a bad index.
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;     // LB_ERR with none
    int SetCurSel(int index);  // -1 clears the selection; no notice
    QString GetText(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    // The item's rectangle in client coordinates; LB_ERR for a bad index.
    int GetItemRect(int index, RECT* rect) const;
    // Measures every item anew.
    void RemeasureItems();

    virtual void MeasureItem(MEASUREITEMSTRUCT* item);
    virtual void DrawItem(DRAWITEMSTRUCT* item);
    // Paints the whole client area before the items; nothing by default.
    virtual void DrawBackground(CDC* dc, const RECT& client);

protected:
    // A notice from the list: offered to OnChildNotify, then to the parent.
    void Notify(WORD code);

private:
    friend class OwnerDrawList;
    friend class OwnerDrawDelegate;
    QListWidget* List() const;
    bool Valid(int index) const;
};

}  // namespace ui
