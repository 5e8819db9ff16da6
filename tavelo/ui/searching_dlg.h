#pragma once
// CSearchingDlg: the small captionless window (template 161) with
// "Searching...." that the main window shows while the display thread scans
// the file for a seek.
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

namespace tavelo {

constexpr win::UINT IDD_SEARCHING = 161;

class CSearchingDlg : public ui::CDialog {
public:
    explicit CSearchingDlg(ui::CWnd* parent);
    win::BOOL OnInitDialog() override;
    // It is only ever hidden by its owner.
    void OnOK() override {}
    void OnCancel() override {}

private:
    ui::CStatic m_text;
};

}  // namespace tavelo
