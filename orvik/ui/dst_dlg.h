#pragma once
// The DST choice dialog (230): which pass of the hour that the end of
// daylight-saving time repeats is meant.
#include "common/controls/flat_combo_box.h"
#include "orvik/core/language_text.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"

namespace orvik {

class CDSTDlg : public ui::CDialog {
public:
    enum : win::UINT { IDD = 230, IDC_CHOICE = 2506 };

    CDSTDlg(ui::CWnd* parent, CLanguageText& text);

    ui::BOOL OnInitDialog() override;

    // 1 when "DST off" is chosen, 0 for "DST on".
    int m_nResult = 1;

protected:
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    CLanguageText& m_text;
    CExtFComboBox m_choice;
    ui::CButton m_ok;
};

// Runs the dialog without a parent: 1 for "DST off" with OK, 0 for "DST on"
// or when it is closed otherwise. The playback engine keeps the requested
// time for 1 and takes 3600 s off it for 0.
int RunDstDialog(CLanguageText& text);

}  // namespace orvik
