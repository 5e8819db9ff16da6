#include "platform/ui/gui_thread.h"

#include "platform/win/message_queue.h"
#include "platform/win/message_target.h"
#include "platform/win/pump_wait.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <vector>

namespace ui {

namespace {

using namespace win;

// Quit watches alive (GUI thread only).
int g_quitWatches = 0;

constexpr UINT kRunFunction = WM_APP + 0x3F00;
constexpr int kDrainBatch = 1000;

// Drains the GUI thread's queue from the Qt loop and arms the timer wake-up.
class GuiDispatcher final : public QObject, public IThreadDispatcher, public CMessageTarget {
public:
    GuiDispatcher() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Drain(); });
    }

    void WakeUp() override {
        // Any thread, queue lock held: only schedule.
        QMetaObject::invokeMethod(
            this, [this] { Drain(); }, Qt::QueuedConnection);
    }

    bool PumpFor(DWORD milliseconds) override {
        // A wait inside a handler of Drain: what is queued already woke
        // that Drain, so serve it here first.
        if (Drain() > 0) return true;
        QEventLoop loop;
        m_loops.push_back(&loop);
        QTimer::singleShot(std::chrono::milliseconds(milliseconds), &loop, &QEventLoop::quit);
        loop.exec();
        m_loops.pop_back();
        return true;
    }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != kRunFunction || !wParam) return 0;
        auto* fn = reinterpret_cast<std::function<void()>*>(wParam);
        std::unique_ptr<std::function<void()>> owned(lParam ? fn : nullptr);  // posted ones are ours
        (*fn)();
        return 0;
    }

    int Drain() {
        MSG m;
        int handled = 0;
        while (handled < kDrainBatch && PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            ++handled;
            if (m.message == WM_QUIT && m.hwnd == 0) {
                if (g_quitWatches > 0) {
                    // A wait watches for it: queue it again for the wait to find.
                    PostQuitMessage(static_cast<int>(m.wParam));
                    break;
                }
                QCoreApplication::exit(static_cast<int>(m.wParam));
                continue;
            }
            if (m.hwnd != 0) DispatchMessage(&m);
        }
        if (handled == kDrainBatch) {
            WakeUp();  // let the Qt loop breathe, then go on
        } else {
            const DWORD delay = GetQueueTimerDelay();
            if (delay == INFINITE) m_timer.stop();
            else m_timer.start(std::chrono::milliseconds(delay));
        }
        // A nested wait looks at its condition again after work was done.
        if (handled && !m_loops.empty()) m_loops.back()->quit();
        return handled;
    }

private:
    QTimer m_timer;
    std::vector<QEventLoop*> m_loops;
};

GuiDispatcher* g_dispatcher = nullptr;
std::atomic<HWND> g_runTarget{0};
std::atomic<DWORD> g_guiThreadId{0};

}  // namespace

void PrepareGuiProcess() {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    // A plug-in may bring the web engine in later; it draws through the
    // shared GL context, which exists only when asked for before the
    // application object.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

BOOL InitGuiThread() {
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return FALSE;
    if (g_dispatcher) return TRUE;
    g_dispatcher = new GuiDispatcher();
    g_dispatcher->Create();
    g_runTarget = g_dispatcher->GetSafeHwnd();
    g_guiThreadId = GetCurrentThreadId();
    SetThreadDispatcher(g_dispatcher);
    return TRUE;
}

void ShutdownGuiThread() {
    if (!g_dispatcher || !IsGuiThread()) return;
    g_dispatcher->Drain();  // work still queued runs rather than leaks
    SetThreadDispatcher(nullptr);
    g_runTarget = 0;
    g_guiThreadId = 0;
    delete g_dispatcher;
    g_dispatcher = nullptr;
}

bool IsGuiThread() { return g_guiThreadId != 0 && GetCurrentThreadId() == g_guiThreadId; }

BOOL RunOnGuiThread(std::function<void()> fn) {
    const HWND target = g_runTarget;
    if (!target || !fn) return FALSE;
    // Posted through the queue, so it keeps its place among posted messages.
    auto* heap = new std::function<void()>(std::move(fn));
    if (!PostMessage(target, kRunFunction, reinterpret_cast<WPARAM>(heap), 1)) {
        delete heap;
        return FALSE;
    }
    return TRUE;
}

BOOL RunOnGuiThreadSync(std::function<void()> fn, DWORD milliseconds) {
    if (!fn) return FALSE;
    if (IsGuiThread()) {
        fn();
        return TRUE;
    }
    const HWND target = g_runTarget;
    if (!target) return FALSE;
    if (milliseconds == INFINITE) {
        // A send waits for the answer and serves this thread's own targets.
        if (!IsWindow(target)) return FALSE;
        SendMessage(target, kRunFunction, reinterpret_cast<WPARAM>(&fn), 0);
        return TRUE;
    }
    struct State {
        std::function<void()> fn;
        std::atomic<bool> done{false};
    };
    auto state = std::make_shared<State>();
    state->fn = std::move(fn);
    if (!RunOnGuiThread([state] {
            state->fn();
            state->done = true;
        }))
        return FALSE;
    return PumpWaitFor([&] { return state->done.load(); }, milliseconds);
}

BOOL GuiWaitFor(const std::function<bool()>& done, DWORD milliseconds) { return PumpWaitFor(done, milliseconds); }

CGuiQuitWatch::CGuiQuitWatch() { ++g_quitWatches; }
CGuiQuitWatch::~CGuiQuitWatch() { --g_quitWatches; }

}  // namespace ui
