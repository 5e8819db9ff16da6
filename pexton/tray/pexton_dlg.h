#pragma once
// The tray program's main window: a dialog that is never shown and holds
// the core for the whole run. The tray menu's commands, the tray icon's
// clicks and the coalesced list refresh arrive here; closing it any other
// way than by the Exit command only hides it.
#include "pexton/tray/tray_core.h"
#include "platform/ui/dialog.h"

#include <QImage>

#include <atomic>
#include <functional>
#include <string>

namespace pexton {

class CNotifyDlg;

class CPextonDlg : public ui::CDialog {
public:
    explicit CPextonDlg(CTrayCoreOptions options = CTrayCoreOptions());
    ~CPextonDlg() override;

    win::BOOL OnInitDialog() override;
    // Stops the core, destroys the notifying window and ends the dialog.
    void OnCancel() override;
    void OnOK() override {}
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // Any thread. 0 (nothing shown) once the Exit command was given.
    win::BOOL ShowNotice(const std::u16string& text);
    // Any thread: arms refresh timer 1 unless it is armed; an armed timer
    // older than 10 s is let go, so that the next report arms it again.
    void RequestListRefresh(win::DWORD& refreshTick);
    // Runs `fn` on the GUI thread while this window exists.
    void RunOnDialogThread(std::function<void(CPextonDlg&)> fn);

    CTrayCore& GetCore() { return m_core; }
    CNotifyDlg* GetNotifyDlg() const { return m_pNotifyDlg; }
    bool IsExiting() const { return m_bExiting.load(); }
    bool IsRefreshPending() const { return m_bRefreshPending.load(); }
    // Called when the dialog has ended (the program's loop stops).
    void SetEndHandler(std::function<void()> handler) { m_onEnd = std::move(handler); }

private:
    void OnSysCommand(win::WPARAM command);
    void OnExitCommand();
    void ShowNoticeNow(const std::u16string& text);

    std::atomic<bool> m_bExiting{false};
    CTrayCore m_core;
    CNotifyDlg* m_pNotifyDlg = nullptr;
    std::atomic<bool> m_bRefreshPending{false};
    QImage m_icon;
    std::function<void()> m_onEnd;
};

}  // namespace pexton
