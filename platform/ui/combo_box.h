#pragma once
// Combo boxes (CBS_DROPDOWN with an edit, CBS_DROPDOWNLIST without) with item
// data; CBN_SELCHANGE for the user's choice, CBN_EDITCHANGE for typing.
#include "platform/ui/wnd.h"

class QComboBox;

namespace ui {

class ZR_EXPORT CComboBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(const QString& text);
    int InsertString(int index, const QString& text);  // -1 appends
    int DeleteString(int index);                       // the count left, CB_ERR for a bad index
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);  // -1 clears; CB_ERR for a bad index
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;  // CB_ERR for a bad index
    int GetLBText(int index, QString& text) const;
    QString GetLBText(int index) const;
    int FindStringExact(int startAfter, const QString& text) const;
    int SelectString(int startAfter, const QString& prefix);
    BOOL LimitText(int max);
    // As a user's choice: selects and notifies the parent.
    void ChooseItem(int index);
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;

private:
    QComboBox* Combo() const;
    bool Valid(int index) const;
};

}  // namespace ui
