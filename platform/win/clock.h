#pragma once
// The one replaceable clock of the programs: the tick count that time-outs,
// retry periods and stamps are measured on, and the waits that pump the
// calling thread's messages while they last. Without an override it is the
// system tick count and the waits of pump_wait.h. Tests install a
// CManualClock, whose time moves only when the test advances it, so that
// "ten seconds later" takes no real time and never depends on load.
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace win {

class IClock {
public:
    virtual ~IClock() = default;
    virtual DWORD GetTickCount() = 0;
    // Blocks the caller until the tick count has reached `deadline` (as
    // TickReached reads it), or until `realMs` of real time have passed,
    // whichever comes first; spurious early returns are allowed.
    virtual void WaitUntil(DWORD deadline, DWORD realMs) = 0;
    // Book-keeping of the threads inside ClockPumpWaitFor (for tests that
    // must know a thread waits before they move the time).
    virtual void EnterWait() {}
    virtual void LeaveWait() {}
    // Book-keeping of the platform's timers on this clock: `timer` is next
    // due at `deadline`, and stays due (its callback running) until it is
    // noted again or cleared when it ends.
    virtual void NoteTimerDue(const void* /*timer*/, DWORD /*deadline*/) {}
    virtual void ClearTimerDue(const void* /*timer*/) {}
};

// Installs a clock for the whole process (null: the system clock again).
// The clock must outlive its installation; install it before the threads
// that use it start.
ZR_EXPORT void SetClock(IClock* clock);

// The installed clock, null while the system clock is in use.
ZR_EXPORT IClock* GetInstalledClock();

// The tick count of the installed clock.
ZR_EXPORT DWORD ClockGetTickCount();

// Until `done` is true (TRUE) or `milliseconds` of the clock have passed
// (FALSE), pumping the calling thread's messages between looks, at most
// `stepMs` of the clock apart.
ZR_EXPORT BOOL ClockPumpWaitFor(const std::function<bool()>& done, DWORD milliseconds, DWORD stepMs = 10);

// A pumping sleep of `milliseconds` of the clock.
ZR_EXPORT void ClockSleep(DWORD milliseconds);

// A clock for tests: starts at `start` and moves only by Advance. Sleepers
// wake when the time passes their deadline; between looks they pump their
// messages every millisecond of real time.
class ZR_EXPORT CManualClock : public IClock {
public:
    explicit CManualClock(DWORD start = 1000) : m_now(start) {}

    DWORD GetTickCount() override;
    void WaitUntil(DWORD deadline, DWORD realMs) override;
    void EnterWait() override;
    void LeaveWait() override;
    void NoteTimerDue(const void* timer, DWORD deadline) override;
    void ClearTimerDue(const void* timer) override;

    void Advance(DWORD milliseconds);
    void Set(DWORD now);
    // Number of threads now inside a clock wait.
    int Waiters();
    // Waits (real time, at most realTimeoutMs) until at least `count`
    // threads are inside a clock wait; false on time-out.
    bool WaitForWaiters(int count, DWORD realTimeoutMs);
    // Moves the time in steps of `stepMs` until `done` holds or `totalMs`
    // have been added, letting the sleepers run between steps (up to
    // realTimeoutMs of real time in all). After each step the timers it made
    // due are given time to fire and finish their callbacks, so that a
    // loaded machine does not let the time run ahead of them. True when
    // done held.
    bool AdvanceUntil(const std::function<bool()>& done, DWORD totalMs, DWORD stepMs, DWORD realTimeoutMs = 10000);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // Real time, at most, that a step waits for the timers it made due.
    static constexpr DWORD kTimerSettleMs = 50;
    bool AnyTimerDueLocked() const;

    DWORD m_now;
    int m_waiters = 0;
    std::unordered_map<const void*, DWORD> m_timerDue;
};

// Installs a clock for the life of the object.
class CScopedClock {
public:
    explicit CScopedClock(IClock* clock) { SetClock(clock); }
    ~CScopedClock() { SetClock(nullptr); }
    CScopedClock(const CScopedClock&) = delete;
    CScopedClock& operator=(const CScopedClock&) = delete;
};

}  // namespace win
