/*
 * Runs a callback once per armed delay and drops an expiry that a later Start or Kill has
 * overtaken.
 */
#include "orvik/media/pipeline/pacing_timer.h"

#include <thread>

namespace orvik {

CPacingTimer::CPacingTimer(std::function<void()> onDue, win::UINT interval)
    : m_onDue(std::move(onDue)), m_timer(interval) {
    m_timer.m_pOwner = this;
}

CPacingTimer::~CPacingTimer() { Shutdown(); }

void CPacingTimer::Start(win::UINT delay) {
    std::lock_guard<std::mutex> g(m_lock);
    m_timer.Start(delay);
}

void CPacingTimer::Kill() {
    std::lock_guard<std::mutex> g(m_lock);
    m_timer.Kill();
}

void CPacingTimer::Shutdown() {
    // Not for use inside the tick itself: the count falls only after m_onDue returns, so the loop
    // would never end.
    Kill();
    // The kill does not wait for a callback already running.
    while (m_nCallbacks.load() != 0) std::this_thread::yield();
}

void CPacingTimer::OnTimer(win::UINT timerId) {
    ++m_nCallbacks;
    bool current = false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (timerId != 0 && timerId == m_timer.m_uTimerId) {
            m_timer.m_uTimerId = 0;
            m_timer.m_bRunning = FALSE;
            current = true;
        }
    }
    // Called without the lock, so that the tick can call Start or Kill.
    if (current) m_onDue();
    --m_nCallbacks;
}

}  // namespace orvik
