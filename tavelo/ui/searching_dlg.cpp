/*
 * Fixes the size and drops the caption before the window exists, then adds one centred line of
 * text at initialisation.
 */
#include "tavelo/ui/searching_dlg.h"

namespace tavelo {

CSearchingDlg::CSearchingDlg(ui::CWnd* parent) : ui::CDialog(IDD_SEARCHING, parent) {
    SetInitialSize(172, 40);
    SetCaptionless(TRUE);
}

win::BOOL CSearchingDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    m_text.Create("Searching....", ui::WS_CHILD | ui::WS_VISIBLE | ui::SS_CENTER, win::RECT{8, 12, 164, 30}, this);
    return TRUE;
}

}  // namespace tavelo
