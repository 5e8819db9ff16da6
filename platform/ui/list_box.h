#pragma once
// List boxes, single or multiple selection (LBS_MULTIPLESEL /
// LBS_EXTENDEDSEL), with item data; LBN_SELCHANGE and LBN_DBLCLK for the
// user's actions.
#include "platform/ui/wnd.h"

#include <vector>

class QListWidget;

namespace ui {

class ZR_EXPORT CListBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(const QString& text);
    int InsertString(int index, const QString& text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;  // LB_ERR with none (and always for multiple selection)
    int SetCurSel(int index);
    int GetSel(int index) const;                // > 0 selected, 0 not, LB_ERR bad index
    int SetSel(int index, BOOL select = TRUE);  // -1 = every item
    int GetSelCount() const;
    std::vector<int> GetSelItems() const;
    int GetText(int index, QString& text) const;
    QString GetText(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    int FindStringExact(int startAfter, const QString& text) const;
    int GetTopIndex() const;
    int SetTopIndex(int index);

private:
    QListWidget* List() const;
    bool Valid(int index) const;
    bool Multi() const { return (m_dwStyle & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
};

}  // namespace ui
