/*
 * Creates the popup's window and closes it once: Close sets its flag before posting, so a repeated
 * call posts nothing and returns false.
 */
#include "libs/ulmen/popup_dlg.h"

#include "common/setup_pages/sub_dialog.h"

namespace ulmen {

win::BOOL CPopupDlg::CreatePopup() { return setup_pages::CreateSubDialog(*this); }

bool CPopupDlg::Close(win::UINT message, win::WPARAM ok, bool hide, win::LPARAM lParam) {
    if (m_bClosed) return false;
    m_bClosed = true;
    const bool posted = win::PostMessage(m_hReceiver, message, ok, lParam) != FALSE;
    if (hide) EndDialog(ok ? ui::IDOK : ui::IDCANCEL);
    return posted;
}

}  // namespace ulmen
