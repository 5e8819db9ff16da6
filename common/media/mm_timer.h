#pragma once
// CMMTimer: a one-shot multimedia timer. Start arms it; its callback runs on
// the timer's own thread and hands the timer id to the owner, which checks
// that the id is still the current one and re-arms the timer as it needs.
#include <atomic>
#include <mutex>

#include "platform/win/kernel_object.h"
#include "platform/win/mm_timer.h"
#include "platform/win/win_types.h"

namespace media {

class IMMTimerOwner {
public:
    virtual ~IMMTimerOwner() = default;
    // On the timer's thread.
    virtual void OnTimer(win::UINT timerId) = 0;
};

class CMMTimer {
public:
    explicit CMMTimer(win::UINT interval = 10);
    ~CMMTimer();
    CMMTimer(const CMMTimer&) = delete;
    CMMTimer& operator=(const CMMTimer&) = delete;

    // Kills a pending timer first; the id is 0 when none could be set.
    void Start(win::UINT interval);
    void Kill();

    // Read by the callback on the timer's thread.
    std::atomic<win::UINT> m_uTimerId{0};
    win::UINT m_uInterval;
    win::HANDLE m_hEvent = nullptr;  // manual-reset; reset by Start
    win::BOOL m_bRunning = FALSE;
    IMMTimerOwner* m_pOwner = nullptr;
    win::DWORD m_dwStartTick = 0;
    win::BOOL m_bOneShot = TRUE;  // the callback leaves killing to the owner
    win::UINT m_uResolution = 0;

private:
    // Held while Start sets a timer and stores its id: a short timer may
    // fire before the id is stored, and its callback waits for it, so that
    // the owner does not take it for a stale one and drop the tick.
    std::mutex m_startLock;

    static void TimerProc(win::UINT timerId, win::UINT msg, win::DWORD_PTR user, win::DWORD_PTR, win::DWORD_PTR);
};

}  // namespace media
