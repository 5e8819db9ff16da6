#include "platform/win/clock.h"

#include "platform/win/message_queue.h"
#include "platform/win/pump_wait.h"
#include "platform/win/tick_math.h"
#include "platform/win/win_time.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace win {

namespace {

std::atomic<IClock*> g_clock{nullptr};

// Real milliseconds between two looks at a manual clock's sleepers' queues.
constexpr DWORD kManualPollMs = 1;

}  // namespace

void SetClock(IClock* clock) { g_clock.store(clock); }

IClock* GetInstalledClock() { return g_clock.load(); }

DWORD ClockGetTickCount() {
    IClock* clock = g_clock.load();
    return clock ? clock->GetTickCount() : GetTickCount();
}

BOOL ClockPumpWaitFor(const std::function<bool()>& done, DWORD milliseconds, DWORD stepMs) {
    IClock* clock = g_clock.load();
    if (!clock) return PumpWaitFor(done, milliseconds, stepMs);

    // The start is taken before the wait is announced, so that a test that
    // moves the time once it sees the waiter never moves it past the start.
    const DWORD start = clock->GetTickCount();
    struct Registration {
        IClock* c;
        explicit Registration(IClock* c) : c(c) { c->EnterWait(); }
        ~Registration() { c->LeaveWait(); }
    } registration(clock);

    auto q = queue::CurrentQueue();
    stepMs = std::max<DWORD>(stepMs, 1);
    for (;;) {
        if (done()) return TRUE;
        const DWORD spent = TickElapsed(clock->GetTickCount(), start);
        if (milliseconds != INFINITE && spent >= milliseconds) return done() ? TRUE : FALSE;
        DWORD step = stepMs;
        if (milliseconds != INFINITE) step = std::min<DWORD>(step, milliseconds - spent);
        IThreadDispatcher* dispatcher = q->Dispatcher();
        if (!(dispatcher && dispatcher->PumpFor(0))) PumpPendingMessages();
        if (done()) return TRUE;
        clock->WaitUntil(TickAdd(start, spent + step), kManualPollMs);
    }
}

void ClockSleep(DWORD milliseconds) {
    ClockPumpWaitFor([] { return false; }, milliseconds);
}

// ---- CManualClock ----

DWORD CManualClock::GetTickCount() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_now;
}

void CManualClock::WaitUntil(DWORD deadline, DWORD realMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return TickReached(m_now, deadline); });
}

void CManualClock::EnterWait() {
    std::lock_guard<std::mutex> g(m_mutex);
    ++m_waiters;
    m_cv.notify_all();
}

void CManualClock::LeaveWait() {
    std::lock_guard<std::mutex> g(m_mutex);
    --m_waiters;
    m_cv.notify_all();
}

void CManualClock::NoteTimerDue(const void* timer, DWORD deadline) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_timerDue[timer] = deadline;
    m_cv.notify_all();
}

void CManualClock::ClearTimerDue(const void* timer) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_timerDue.erase(timer);
    m_cv.notify_all();
}

bool CManualClock::AnyTimerDueLocked() const {
    return std::any_of(m_timerDue.begin(), m_timerDue.end(),
                       [&](const auto& entry) { return TickReached(m_now, entry.second); });
}

void CManualClock::Advance(DWORD milliseconds) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_now = TickAdd(m_now, milliseconds);
    m_cv.notify_all();
}

void CManualClock::Set(DWORD now) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_now = now;
    m_cv.notify_all();
}

int CManualClock::Waiters() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_waiters;
}

bool CManualClock::WaitForWaiters(int count, DWORD realTimeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(realTimeoutMs), [&] { return m_waiters >= count; });
}

bool CManualClock::AdvanceUntil(const std::function<bool()>& done, DWORD totalMs, DWORD stepMs, DWORD realTimeoutMs) {
    using Real = std::chrono::steady_clock;
    const auto realEnd = Real::now() + std::chrono::milliseconds(realTimeoutMs);
    stepMs = std::max<DWORD>(stepMs, 1);
    DWORD added = 0;
    for (;;) {
        if (done()) return true;
        if (added >= totalMs || Real::now() >= realEnd) return done();
        const DWORD step = std::min(stepMs, totalMs - added);
        Advance(step);
        added += step;
        {
            // The timers this step made due fire and finish first.
            std::unique_lock<std::mutex> lock(m_mutex);
            const auto settleEnd = std::min(realEnd, Real::now() + std::chrono::milliseconds(kTimerSettleMs));
            m_cv.wait_until(lock, settleEnd, [&] { return !AnyTimerDueLocked(); });
        }
        // Let the sleepers that this step woke take their turn.
        std::this_thread::sleep_for(std::chrono::milliseconds(kManualPollMs));
    }
}

}  // namespace win
