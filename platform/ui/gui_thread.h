#pragma once
// The GUI thread: its message queue is drained from the Qt event loop, so
// messages posted or sent to windows arrive there in order, window timers
// fire as WM_TIMER, and work from other threads can be handed to it.
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <functional>
#include <memory>

namespace ui {

// Before the QApplication is made: pixel layouts hold (no high-DPI scaling)
// and GL contexts are shared (the web engine a plug-in loads draws so).
ZR_EXPORT void PrepareGuiProcess();

// Makes the calling thread (the one that made the QApplication) the GUI
// thread. Returns FALSE without a QApplication or from another thread.
ZR_EXPORT win::BOOL InitGuiThread();
// Undoes InitGuiThread (before the QApplication goes).
ZR_EXPORT void ShutdownGuiThread();
ZR_EXPORT bool IsGuiThread();

// Queues `fn` to run on the GUI thread; FALSE when there is no GUI thread.
ZR_EXPORT win::BOOL RunOnGuiThread(std::function<void()> fn);
// Runs `fn` on the GUI thread and returns when it has run: at once on the
// GUI thread, else the caller waits (serving messages sent to its own
// targets) up to `milliseconds`. FALSE on time-out or without a GUI thread;
// `fn` may then still run later, so it must own what it touches.
ZR_EXPORT win::BOOL RunOnGuiThreadSync(std::function<void()> fn, win::DWORD milliseconds = 0xFFFFFFFF);

// A value computed on the GUI thread; `fallback` when that failed.
template <class R, class F>
R CallOnGuiThread(F&& fn, R fallback = R{}) {
    auto result = std::make_shared<R>(fallback);
    RunOnGuiThreadSync([result, f = std::forward<F>(fn)]() mutable { *result = f(); });
    return *result;
}

// Waits on the GUI thread until `done` or the time-out while the event loop
// (and so every window and timer) keeps running. TRUE when `done` held.
ZR_EXPORT win::BOOL GuiWaitFor(const std::function<bool()>& done, win::DWORD milliseconds);

// While one lives on the GUI thread, a WM_QUIT that the thread's drain meets
// stays queued instead of ending the event loop, so that the pumping wait
// that made the watch sees it (PeekMessage with the WM_QUIT filter), ends,
// and posts it again for the loop once the watch is gone.
class ZR_EXPORT CGuiQuitWatch {
public:
    CGuiQuitWatch();
    ~CGuiQuitWatch();
    CGuiQuitWatch(const CGuiQuitWatch&) = delete;
    CGuiQuitWatch& operator=(const CGuiQuitWatch&) = delete;
};

}  // namespace ui
