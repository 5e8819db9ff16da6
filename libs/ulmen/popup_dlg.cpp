#include "libs/ulmen/popup_dlg.h"

#include "common/setup_pages/sub_dialog.h"

namespace ulmen {

win::BOOL CPopupDlg::CreatePopup() { return setup_pages::CreateSubDialog(*this); }

void CPopupDlg::Close(win::UINT message, win::WPARAM ok, bool hide) {
    if (m_bClosed) return;
    m_bClosed = true;
    win::PostMessage(m_hReceiver, message, ok, 0);
    if (hide) EndDialog(ok ? ui::IDOK : ui::IDCANCEL);
}

}  // namespace ulmen
