#pragma once
// Window timers: WM_TIMER for a target on its owner's thread, or a timer of
// the calling thread (hwnd 0). A late timer yields one WM_TIMER, not a burst.
#include "platform/win/win_messages.h"
#include "platform/win/zr_export.h"

namespace win {

// Elapse is clamped to USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM; setting an
// existing (hwnd, id) restarts it. Returns the timer id (a new one for
// hwnd 0), or 0 with ERROR_INVALID_WINDOW_HANDLE for a bad target.
ZR_EXPORT UINT_PTR SetTimer(HWND hwnd, UINT_PTR idEvent, UINT elapse, TIMERPROC timerFunc);
ZR_EXPORT BOOL KillTimer(HWND hwnd, UINT_PTR idEvent);

}  // namespace win
