/*
 * Holds the GUI thread in a pumping wait until a look finds a reason to stop. The looks test quit,
 * reply, connection and time-out in that order, and the first that holds decides the result.
 */
#include "orvik/panels/search_wait.h"

#include "orvik/core/site_info.h"
#include "orvik/panels/panel_host.h"
#include "platform/ui/gui_thread.h"
#include "platform/ui/wnd.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/tick_math.h"

namespace orvik {

namespace {

constexpr win::DWORD kLookMs = 10;

// Takes a WM_QUIT that waits for this thread and posts it again: it stays
// for the program's loop, and the wait knows to end.
bool TakeQuit() {
    win::MSG msg{};
    // The filter takes out WM_QUIT alone, so other messages stay queued; its wParam is the exit
    // code and has to be passed on.
    if (!win::PeekMessage(&msg, 0, win::WM_QUIT, win::WM_QUIT, win::PM_REMOVE)) return false;
    win::PostQuitMessage(static_cast<int>(msg.wParam));
    return true;
}

}  // namespace

SearchWaitEnd WaitForSearchReply(IPanelHost& host, const SearchWaitRules& rules, const std::function<bool()>& replied,
                                 const std::atomic<win::DWORD>& timeoutMs) {
    SearchWaitEnd end = SearchWaitEnd::TimedOut;
    const win::DWORD start = win::ClockGetTickCount();
    if (rules.capture) rules.capture->SetCapture();
    {
        ui::CGuiQuitWatch quitWatch;
        // The pump itself gets no limit, because the time-out may change during the wait and is
        // therefore tested inside the look.
        win::ClockPumpWaitFor(
            [&] {
                if (TakeQuit()) {
                    end = SearchWaitEnd::Quit;
                    return true;
                }
                // Tested before connection and time-out, so a reply that is already in still
                // counts when the site drops or the time runs out.
                if (replied()) {
                    end = SearchWaitEnd::Replied;
                    return true;
                }
                const bool backup = host.GetMainMode() == MAIN_MODE_BACKUP;
                if ((!backup || rules.disconnectEndsInBackup) && host.GetSiteStore().GetConnectState(rules.site) == 0) {
                    end = SearchWaitEnd::Disconnected;
                    return true;
                }
                if (win::TickElapsed(win::ClockGetTickCount(), start) >= timeoutMs.load()) {
                    end = SearchWaitEnd::TimedOut;
                    return true;
                }
                return false;
            },
            win::INFINITE, kLookMs);
    }
    // A handler run by the pump may have given the capture to another window, which must then keep
    // it.
    if (rules.capture && ui::CWnd::GetCapture() == rules.capture) ui::CWnd::ReleaseCapture();
    return end;
}

}  // namespace orvik
