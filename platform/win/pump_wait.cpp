#include "platform/win/pump_wait.h"

#include "platform/win/message_queue.h"
#include "platform/win/message_target.h"
#include "platform/win/worker_thread.h"

#include <algorithm>
#include <chrono>

namespace win {

namespace {

// Pumps unless WM_QUIT has been met during this wait; then only messages sent
// from other threads are served, so that nobody waiting on us deadlocks.
bool PumpOnce(queue::CMessageQueue& q, bool quitSeen) {
    if (quitSeen) {
        q.ServeSent();
        q.MarkSeen();
        return true;
    }
    CWorkerThread* worker = GetCurrentWorkerThread();
    MSG msg;
    while (q.Peek(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            q.PutBack(msg);
            return false;
        }
        if (!(worker && worker->PreTranslateMessage(&msg))) DispatchMessage(&msg);
    }
    return true;
}

}  // namespace

BOOL PumpPendingMessages() {
    auto q = queue::CurrentQueue();
    return PumpOnce(*q, false) ? TRUE : FALSE;
}

BOOL PumpWaitFor(const std::function<bool()>& done, DWORD milliseconds, DWORD stepMs) {
    using Clock = std::chrono::steady_clock;
    auto q = queue::CurrentQueue();
    const auto start = Clock::now();
    stepMs = std::max<DWORD>(stepMs, 1);
    bool quitSeen = false;
    for (;;) {
        if (done()) return TRUE;
        DWORD step = stepMs;
        if (milliseconds != INFINITE) {
            const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            if (spent >= milliseconds) return done() ? TRUE : FALSE;
            step = std::min<DWORD>(step, static_cast<DWORD>(milliseconds - spent));
        }
        IThreadDispatcher* dispatcher = q->Dispatcher();
        if (dispatcher && dispatcher->PumpFor(step)) continue;
        quitSeen = !PumpOnce(*q, quitSeen);
        // Looked at once more after the pump: what made `done` true while it
        // ran may have posted its wake before the pump's last look, and
        // WaitForNew only wakes for what came after that.
        if (done()) return TRUE;
        q->WaitForNew(step);
    }
}

void PumpSleep(DWORD milliseconds) {
    PumpWaitFor([] { return false; }, milliseconds);
}

}  // namespace win
