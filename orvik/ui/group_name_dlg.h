#pragma once
// The small dialog (155) in which a group's or a favourite's name is typed:
// at most 15 characters, never empty.
//
//   CGroupNameDlg dlg(this, CGroupNameDlg::kEditFavorite, text);
//   dlg.m_strName = oldName;  // the edit forms start with it
//   if (dlg.DoModal() == IDOK) use(dlg.m_szName);
#include "common/controls/flat_edit.h"
#include "orvik/core/language_text.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class CGroupNameDlg : public ui::CDialog {
public:
    enum : int { kAddFavorite = 0, kEditFavorite = 1, kAddGroup = 2, kEditGroup = 3 };
    enum : win::UINT { IDD = 155, IDC_LABEL = 1061, IDC_NAME = 3255 };
    static constexpr int kMaxTyped = 15;

    CGroupNameDlg(ui::CWnd* parent, int purpose, CLanguageText& text);

    ui::BOOL OnInitDialog() override;
    void OnOK() override;

    // The typed name (preset by the caller for the edit forms).
    QString m_strName;
    // After OK: the name, zero-terminated.
    char16_t m_szName[32] = {};

private:
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText);
    int m_nPurpose;
    CLanguageText& m_text;
    ui::CStatic m_label;
    CExtFlatEdit m_edit;
    ui::CButton m_ok, m_cancel;
};

}  // namespace orvik
