#pragma once
// The duplicate-data dialog (107): when the recorder holds more than one
// recording of the chosen minute, the user picks one of them by number.
//
//   CDataSelectDlg dlg(this, text);
//   dlg.m_nCount = recordings;                  // 2 or more
//   if (dlg.DoModal() == IDOK) select(dlg.m_nSelected);  // 0-based
#include "common/controls/flat_combo_box.h"
#include "orvik/core/language_text.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class CDataSelectDlg : public ui::CDialog {
public:
    enum : win::UINT { IDD = 107, IDC_MESSAGE = 3282, IDC_LIST_CAPTION = 3283, IDC_LIST = 2506 };

    CDataSelectDlg(ui::CWnd* parent, CLanguageText& text);
    ~CDataSelectDlg() override;

    ui::BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nCount = 0;      // recordings of the minute, set before DoModal
    int m_nSelected = -1;  // after IDOK: the chosen recording

private:
    CLanguageText& m_text;
    ui::CStatic m_message, m_listCaption;
    CExtFComboBox m_list;
    ui::CButton m_ok;
};

}  // namespace orvik
