#pragma once
// The one replaceable clock: the tick count and the sleeps of the rules that
// count milliseconds ("20 ms after the last update", "pause 500 ms"). The
// system clock serves unless a test puts its own in place, so that "N
// seconds later" needs no real waiting.
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

namespace win {

class ZR_EXPORT IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds, wrapping as GetTickCount does.
    virtual DWORD TickCount() = 0;
    virtual void Sleep(DWORD milliseconds) = 0;
};

// The clock in use (the system one unless replaced).
ZR_EXPORT IClock& GetClock();
// Null restores the system clock; returns the one replaced. Set it before
// the threads that read it start, and put it back after they end.
ZR_EXPORT IClock* SetClock(IClock* clock);

inline DWORD ClockTickCount() { return GetClock().TickCount(); }
inline void ClockSleep(DWORD milliseconds) { GetClock().Sleep(milliseconds); }

}  // namespace win
