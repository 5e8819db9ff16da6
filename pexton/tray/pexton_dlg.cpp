/*
 * Receives tray commands, timer ticks and requests from other threads, and carries them out on the
 * GUI thread through the core. Ending takes several steps: the Exit command sets m_bExiting and
 * posts SC_CLOSE, OnSysCommand sees the flag and calls OnCancel, and that stops the core, ends the
 * dialog and calls the end handler. Without the flag a close is turned into a minimize, which
 * hides the window. Calls from other threads go through RunOnDialogThread.
 */
#include "pexton/tray/pexton_dlg.h"

#include "pexton/core/tray_language.h"
#include "pexton/tray/about_dlg.h"
#include "pexton/tray/notify_dlg.h"
#include "pexton/tray/pexton_icons.h"
#include "pexton/tray/pexton_ids.h"
#include "platform/ui/gui_thread.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

#include <QIcon>
#include <QPixmap>

#include <chrono>
#include <thread>

namespace pexton {

// The core is given this dialog while members declared after m_core, such as m_pNotifyDlg, are not
// yet set; its constructor must not use them.
CPextonDlg::CPextonDlg(CTrayCoreOptions options) : ui::CDialog(IDD_PEXTON_DIALOG), m_core(*this, std::move(options)) {}

CPextonDlg::~CPextonDlg() {
    // Still set only if OnCancel did not run after the notice window was made.
    if (m_pNotifyDlg) m_pNotifyDlg->DestroyWindow();
}

win::BOOL CPextonDlg::OnInitDialog() {
    m_icon = LoadPextonIcon(IDR_MAINFRAME);
    GetWidget()->setWindowIcon(QIcon(QPixmap::fromImage(m_icon)));
    SetWindowText(QStringLiteral("Pexton List"));
    if (!m_core.Start()) {
        // No tray (or no server): the message list is the program's window,
        // and closing it ends the program.
        m_core.SetEndWithMessageList(true);
        m_core.OpenMessageList();
        return TRUE;
    }
    m_bExiting = false;
    m_core.UpdateTrayTip('A');
    return TRUE;
}

void CPextonDlg::OnCancel() {
    m_core.Stop();
    if (m_pNotifyDlg) {
        m_pNotifyDlg->DestroyWindow();  // it deletes itself
        // The object is gone after DestroyWindow; a pointer left here would be used again by the
        // destructor.
        m_pNotifyDlg = nullptr;
    }
    EndDialog(ui::IDCANCEL);
    if (m_onEnd) m_onEnd();
}

win::BOOL CPextonDlg::PreTranslateMessage(win::MSG* msg) {
    // Escape, Return and F1 never reach the dialog's own handling.
    if (msg->message == win::WM_KEYDOWN &&
        (msg->wParam == ui::VK_ESCAPE || msg->wParam == ui::VK_RETURN || msg->wParam == ui::VK_F1))
        return TRUE;
    return ui::CDialog::PreTranslateMessage(msg);
}

win::LRESULT CPextonDlg::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case win::WM_COMMAND: {
        const win::UINT id = win::LOWORD(wParam);
        if (id == IDM_ABOUTBOX) {
            // Posted, so this command is finished before the modal About box opens.
            PostMessage(win::WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        } else if (id == ID_CHECK_MESSAGE_BOX) {
            m_core.OpenMessageList();
            m_core.UpdateTrayTip('A');
        } else if (id == ID_APP_EXIT_PEXTON) {
            OnExitCommand();
        } else if (const int language = LanguageIndexOfCommand(id); language >= 0) {
            m_core.ChangeLanguage(static_cast<uint32_t>(language));
        } else {
            // A negative index means the number is no language command either; it goes to the base
            // class.
            break;
        }
        return 0;
    }
    case WM_TRAY_NOTIFY: return m_core.GetTrayIcon().OnTrayNotification(wParam, lParam);
    case WM_REFRESH_MESSAGE_LIST: m_core.RefreshMessageList(); return 0;
    case win::WM_TIMER:
        if (wParam == kRefreshTimer) {
            // Cleared before the refresh is posted, so a report arriving from now on arms the
            // timer again instead of counting on a refresh already under way.
            m_bRefreshPending = false;
            KillTimer(kRefreshTimer);
            PostMessage(WM_REFRESH_MESSAGE_LIST, 0, 0);
        }
        return 0;
    case win::WM_SYSCOMMAND: OnSysCommand(wParam); return 0;
    case win::WM_CLOSE:
        // The close box is the system menu's Close.
        OnSysCommand(SC_CLOSE);
        return 0;
    case win::WM_PAINT: {
        const win::LRESULT r = ui::CDialog::WindowProc(msg, wParam, lParam);
        // Whatever made the window visible, its first paint hides it again.
        ShowWindow(ui::SW_HIDE);
        return r;
    }
    default: break;
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

void CPextonDlg::OnSysCommand(win::WPARAM command) {
    // The system uses the low four bits of a WM_SYSCOMMAND value itself, so they are masked off:
    // 0xF063 becomes 0xF060, SC_CLOSE. IDM_ABOUTBOX is 16, with those bits clear, and so survives
    // the mask.
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        CPextonAboutDlg about(m_core);
        about.DoModal();
    } else if ((command & 0xFFF0) == SC_CLOSE) {
        if (m_bExiting) {
            OnCancel();
            return;
        }
        win::MSG queued;
        win::PeekMessage(&queued, 0, win::WM_SYSCOMMAND, win::WM_SYSCOMMAND, win::PM_REMOVE);
        PostMessage(win::WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if ((command & 0xFFF0) == SC_MINIMIZE) {
        ShowWindow(ui::SW_HIDE);
    }
}

void CPextonDlg::OnExitCommand() {
    // Set before the close is posted, since OnSysCommand would otherwise only hide the window.
    // From here on ShowNotice refuses new notices.
    m_bExiting = true;
    // Lets the tray menu that gave the command close first.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PostMessage(win::WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CPextonDlg::RunOnDialogThread(std::function<void(CPextonDlg&)> fn) {
    // The handle is captured instead of `this`, because the dialog may be gone when the GUI thread
    // gets to the call. The lookup then yields no CPextonDlg and fn is dropped.
    const win::HWND self = m_hWnd;
    ui::RunOnGuiThread([self, fn = std::move(fn)] {
        if (auto* dialog = dynamic_cast<CPextonDlg*>(ui::CWnd::FromHandle(self))) fn(*dialog);
    });
}

win::BOOL CPextonDlg::ShowNotice(const std::u16string& text) {
    if (m_bExiting) return 0;
    // The text is copied into the call, as the caller's string may no longer exist when it runs.
    // The 1 returned means handed over, not yet shown.
    RunOnDialogThread([text](CPextonDlg& dialog) { dialog.ShowNoticeNow(text); });
    return 1;
}

void CPextonDlg::ShowNoticeNow(const std::u16string& text) {
    // Tested again, because the Exit command may have come between the request and this call.
    if (m_bExiting) return;
    const QString notice = QString::fromStdU16String(text);
    if (m_pNotifyDlg) {
        m_pNotifyDlg->ShowText(notice);
        return;
    }
    auto* dialog = new CNotifyDlg(m_hWnd);
    if (dialog->Create(notice)) {
        // Kept only on success. After a failure with a window present, DestroyWindow also deletes
        // the object; with no window nothing would trigger that, so it is deleted directly.
        m_pNotifyDlg = dialog;
    } else if (dialog->IsWindow()) {
        dialog->DestroyWindow();
    } else {
        delete dialog;
    }
}

// Gathers a burst of reports into one refresh: the first arms the 3 s timer, and those arriving
// while the flag is set add nothing. If the flag is still set after 10 s, say armed at tick 1000
// and called at 12000, this call only clears it and the next one arms the timer.
void CPextonDlg::RequestListRefresh(win::DWORD& refreshTick) {
    const win::DWORD now = win::ClockGetTickCount();
    if (!m_bRefreshPending.load()) {
        refreshTick = now;
        m_bRefreshPending = true;
        RunOnDialogThread([](CPextonDlg& dialog) { dialog.SetTimer(kRefreshTimer, kRefreshDelayMs); });
    } else if (now - refreshTick > kRefreshRearmMs) {
        m_bRefreshPending = false;
    }
}

}  // namespace pexton
