/*
 * Arms one-shot Windows multimedia timers and passes their ticks to an owner. Start cancels the
 * pending timer before setting a new one, and TimerProc calls the owner on the timer's thread once
 * Start has stored the id. The timer resolution is raised for the whole life of the object.
 */
#include "common/media/mm_timer.h"

#include "platform/win/clock.h"
#include "platform/win/sync.h"
#include "platform/win/win_time.h"

namespace media {

CMMTimer::CMMTimer(win::UINT interval) : m_uInterval(interval) {
    m_hEvent = win::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    win::TIMECAPS caps{};
    if (win::timeGetDevCaps(&caps, sizeof caps) == win::TIMERR_NOERROR) {
        m_uResolution = caps.wPeriodMin < caps.wPeriodMax ? caps.wPeriodMin : caps.wPeriodMax;
        win::timeBeginPeriod(m_uResolution);
    }
}

CMMTimer::~CMMTimer() {
    if (m_bRunning) Kill();
    if (m_hEvent) win::CloseHandle(m_hEvent);
    // Windows requires each timeBeginPeriod to be matched by a timeEndPeriod with the same value;
    // 0 means none was requested.
    if (m_uResolution) win::timeEndPeriod(m_uResolution);
}

void CMMTimer::Start(win::UINT interval) {
    std::lock_guard<std::mutex> starting(m_startLock);
    Kill();
    m_uInterval = interval;
    if (m_hEvent) win::ResetEvent(m_hEvent);
    m_bRunning = TRUE;
    m_dwStartTick = win::ClockGetTickCount();
    m_uTimerId = win::timeSetEvent(interval, m_uResolution, &CMMTimer::TimerProc,
                                   reinterpret_cast<win::DWORD_PTR>(this), win::TIME_ONESHOT);
}

void CMMTimer::Kill() {
    if (m_uTimerId) win::timeKillEvent(m_uTimerId);
    m_uTimerId = 0;
    m_bRunning = FALSE;
}

void CMMTimer::TimerProc(win::UINT timerId, win::UINT, win::DWORD_PTR user, win::DWORD_PTR, win::DWORD_PTR) {
    auto* self = reinterpret_cast<CMMTimer*>(user);
    if (!self) return;
    { std::lock_guard<std::mutex> started(self->m_startLock); }
    // m_startLock is already released here, so the owner can call Start from OnTimer without
    // locking itself out.
    if (self->m_pOwner) self->m_pOwner->OnTimer(timerId);
    if (!self->m_bOneShot) self->Kill();
}

}  // namespace media
