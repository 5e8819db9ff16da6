#pragma once
// Multimedia timers: one-shot and periodic callbacks with about 1 ms
// resolution. Each live timer has a thread of its own (threads are reused),
// so a callback that blocks delays only its own timer. The delays are counted
// on the replaceable clock (clock.h): with a test clock installed, a timer
// fires once that clock has passed its due tick.
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

namespace win {

using MMRESULT = UINT;
using LPTIMECALLBACK = void (*)(UINT uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2);

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT TIMERR_NOCANDO = 97;

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;
constexpr UINT TIME_KILL_SYNCHRONOUS = 0x0100;

struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};

// Live timers at most; timeSetEvent fails beyond.
constexpr UINT MM_TIMER_LIMIT = 256;

// Returns the timer id, 0 for a delay outside timeGetDevCaps' range, a null
// callback, an unknown callback kind or too many timers. A one-shot timer's id
// is spent once its callback has run. A timer set from a one-shot timer's own
// callback runs on that timer's thread, once the callback has returned.
ZR_EXPORT MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Stops a timer: no callback starts after this returns. A callback already
// running is not awaited (it may be the caller itself), so a caller that frees
// what the callback uses must make sure it has finished.
ZR_EXPORT MMRESULT timeKillEvent(UINT timerId);
ZR_EXPORT MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);
// The resolution is always the finest; these only check their argument.
ZR_EXPORT MMRESULT timeBeginPeriod(UINT period);
ZR_EXPORT MMRESULT timeEndPeriod(UINT period);

}  // namespace win
