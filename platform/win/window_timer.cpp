#include "platform/win/window_timer.h"

#include "platform/win/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/message_target.h"

namespace win {

namespace {

std::shared_ptr<queue::CMessageQueue> OwnerQueue(HWND hwnd) {
    if (hwnd == 0) return queue::CurrentQueue();
    const DWORD owner = GetWindowThreadProcessId(hwnd, nullptr);
    auto q = owner ? queue::QueueOf(owner) : nullptr;
    if (!q) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return q;
}

}  // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR idEvent, UINT elapse, TIMERPROC timerFunc) {
    auto q = OwnerQueue(hwnd);
    if (!q) return 0;
    const UINT_PTR id = q->SetTimer(hwnd, idEvent, elapse, timerFunc);
    // The target may have gone meanwhile; its timers must not outlive it.
    if (id && hwnd != 0 && !IsWindow(hwnd)) {
        q->KillTimersOf(hwnd);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR idEvent) {
    auto q = OwnerQueue(hwnd);
    if (!q) return FALSE;
    return q->KillTimer(hwnd, idEvent);
}

}  // namespace win
