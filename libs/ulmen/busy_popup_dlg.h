#pragma once
// The busy popup of the setup pages (dialog 199): a small top-level window
// with one line of text that a page shows while it waits, holding the mouse
// capture so that nothing else is clicked meanwhile. Enter and Escape do not
// close it.
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

#include <string>

namespace ulmen {

class CBusyPopupDlg : public ui::CDialog {
public:
    enum : win::UINT { IDD = 199, IDC_BUSY_TEXT = 1121 };

    CBusyPopupDlg();

    // The window, hidden, without parent.
    ui::BOOL CreatePopup();
    ui::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    ui::BOOL PreTranslateMessage(win::MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}

    // A text: brought to the top, shown with it, the mouse captured. Empty:
    // marked hidden, 100 ms later the capture released and the window hidden.
    void ShowBusy(const std::u16string& text);
    bool IsShown() const { return m_bShown; }
    QString Text() const { return m_text.GetWindowText(); }

private:
    ui::CStatic m_text;
    bool m_bShown = false;
};

}  // namespace ulmen
