/*
 * Shows and hides a waiting window that holds the mouse capture. CreatePopup must come first, as
 * ShowBusy only shows or hides the window it makes. The flag m_bShown links ShowBusy to
 * WindowProc, which takes a lost capture back while the flag is set.
 */
#include "libs/ulmen/busy_popup_dlg.h"

#include "platform/win/clock.h"

namespace ulmen {

namespace {
constexpr int kPopupWidth = 300;
constexpr int kPopupHeight = 60;
constexpr win::DWORD kHideDelayMs = 100;
}  // namespace

CBusyPopupDlg::CBusyPopupDlg() : ui::CDialog(IDD) {
    SetInitialSize(kPopupWidth, kPopupHeight);
    SetCaptionless(TRUE);
}

ui::BOOL CBusyPopupDlg::CreatePopup() {
    if (!Create(IDD, nullptr)) return FALSE;
    ShowWindow(ui::SW_HIDE);
    return TRUE;
}

ui::BOOL CBusyPopupDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    m_text.Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE | ui::SS_CENTER, win::RECT{8, 20, kPopupWidth - 8, 40}, this,
                  IDC_BUSY_TEXT);
    return TRUE;
}

win::LRESULT CBusyPopupDlg::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    const win::LRESULT result = ui::CDialog::WindowProc(msg, wParam, lParam);
    // While shown it takes the capture back whenever nobody holds it.
    if ((msg == win::WM_PAINT || msg == win::WM_ACTIVATE) && m_bShown && !CWnd::GetCapture()) SetCapture();
    return result;
}

ui::BOOL CBusyPopupDlg::PreTranslateMessage(win::MSG* msg) {
    // Returning TRUE drops Enter and Escape before the dialog's own key handling sees them.
    if (msg && msg->message == win::WM_KEYDOWN && (msg->wParam == ui::VK_RETURN || msg->wParam == ui::VK_ESCAPE))
        return TRUE;
    return ui::CDialog::PreTranslateMessage(msg);
}

void CBusyPopupDlg::ShowBusy(const std::u16string& text) {
    if (!text.empty()) {
        // While the window is shown a further text is ignored and the first one stays; an empty
        // text must come between.
        if (m_bShown) return;
        BringWindowToTop();
        ShowWindow(ui::SW_SHOW);
        m_text.SetWindowText(QString::fromStdU16String(text));
        SetCapture();
        m_bShown = true;
    } else if (m_bShown) {
        // Cleared before the capture is released, or a paint or activation on the way to hiding
        // could take it back through WindowProc.
        m_bShown = false;
        win::ClockSleep(kHideDelayMs);
        if (CWnd::GetCapture() == this) ReleaseCapture();
        ShowWindow(ui::SW_HIDE);
    }
}

}  // namespace ulmen
