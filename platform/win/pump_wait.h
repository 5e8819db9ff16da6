#pragma once
// Waits that keep the waiting thread's messages flowing: the thread's own
// targets, thread messages (through its worker's PreTranslateMessage) and
// timers are served while it waits, so threads it waits for can post or
// send to it. On a thread with a dispatcher (the GUI thread) the
// dispatcher's own loop runs instead.
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <functional>

namespace win {

// Dispatches everything now waiting for the calling thread. Returns FALSE
// when it met WM_QUIT, which stays queued for the thread's own loop.
ZR_EXPORT BOOL PumpPendingMessages();

// Until `done` is true (TRUE) or `milliseconds` have passed (FALSE): pump,
// then sleep up to `stepMs` or until a message arrives, and look again.
ZR_EXPORT BOOL PumpWaitFor(const std::function<bool()>& done, DWORD milliseconds, DWORD stepMs = 10);

// Sleeps while pumping.
ZR_EXPORT void PumpSleep(DWORD milliseconds);

}  // namespace win
