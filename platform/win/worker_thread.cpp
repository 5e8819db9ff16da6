#include "platform/win/worker_thread.h"

#include "platform/win/clock.h"
#include "platform/win/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/message_target.h"
#include "platform/win/sync.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace win {

namespace {

thread_local CWorkerThread* t_current = nullptr;

int NiceFor(int priority) {
    if (priority <= THREAD_PRIORITY_IDLE) return 19;
    if (priority >= THREAD_PRIORITY_TIME_CRITICAL) return -20;
    return -5 * priority;  // -2..2 -> 10..-10
}

bool ValidPriority(int p) {
    return p == THREAD_PRIORITY_IDLE || p == THREAD_PRIORITY_TIME_CRITICAL ||
           (p >= THREAD_PRIORITY_LOWEST && p <= THREAD_PRIORITY_HIGHEST);
}

}  // namespace

CWorkerThread* GetCurrentWorkerThread() { return t_current; }

CWorkerThread::CWorkerThread() = default;

CWorkerThread::~CWorkerThread() {
    if (m_object && GetCurrentThreadId() != m_nThreadID) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_suspendCount > 0) {
                m_abandon = true;
                m_suspendCount = 0;
                m_cv.notify_all();
            }
        }
        if (IsStillActive()) {
            SetStopFlag();
            m_queue->PostQuit(0);
            WaitForSingleObject(m_hThread, INFINITE);
        }
    }
    if (m_hThread) CloseHandle(m_hThread);
}

BOOL CWorkerThread::CreateThread(DWORD createFlags, int priority) {
    if (m_object) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ValidPriority(priority)) priority = THREAD_PRIORITY_NORMAL;
    auto q = queue::CreateQueueForNewThread();
    auto object = std::make_shared<kernel::ThreadObject>();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_suspendCount = (createFlags & CREATE_SUSPENDED) ? 1 : 0;
        m_priority = priority;
    }
    m_queue = q;
    m_object = object;
    m_nThreadID = q->ThreadId();
    m_hThread = kernel::AddHandle(object);
    try {
        std::thread(&CWorkerThread::Entry, this, q, object).detach();
    } catch (...) {
        q->Close();
        CloseHandle(m_hThread);
        m_hThread = nullptr;
        m_object.reset();
        m_queue.reset();
        m_nThreadID = 0;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

DWORD CWorkerThread::ResumeThread() {
    if (!m_object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const int previous = m_suspendCount;
    if (m_suspendCount > 0 && --m_suspendCount == 0) m_cv.notify_all();
    return static_cast<DWORD>(previous);
}

void CWorkerThread::ApplyPriorityLocked() {
    if (m_systemTid != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(m_systemTid), NiceFor(m_priority));
}

BOOL CWorkerThread::SetThreadPriority(int priority) {
    if (!ValidPriority(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_priority = priority;
    ApplyPriorityLocked();
    return TRUE;
}

int CWorkerThread::GetThreadPriority() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_priority;
}

BOOL CWorkerThread::PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!m_queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return m_queue->Post(0, msg, wParam, lParam);
}

void CWorkerThread::SetStopFlag() {
    m_stop = true;
    if (m_queue) m_queue->Post(0, WM_NULL, 0, 0);  // wake a thread blocked in GetMessage
}

BOOL CWorkerThread::Join(DWORD milliseconds) {
    if (!m_hThread) return TRUE;
    return WaitForSingleObject(m_hThread, milliseconds) == WAIT_OBJECT_0 ? TRUE : FALSE;
}

BOOL CWorkerThread::QuitAndJoin(DWORD milliseconds) {
    if (m_queue) m_queue->Post(0, WM_QUIT, 0, 0);
    return Join(milliseconds);
}

void CWorkerThread::QuitUntilEnded(DWORD repostMs) {
    while (IsStillActive()) {
        PostThreadMessage(WM_QUIT, 0, 0);
        ClockPumpWaitFor([&] { return !IsStillActive(); }, repostMs);
    }
    Join(INFINITE);
}

DWORD CWorkerThread::GetExitCode() const {
    if (!m_object) return 0;
    std::lock_guard<std::mutex> lock(kernel::ObjectMutex());
    return m_object->exitCode;
}

bool CWorkerThread::IsStillActive() const {
    if (!m_object) return false;
    std::lock_guard<std::mutex> lock(kernel::ObjectMutex());
    return !m_object->signaled;
}

int CWorkerThread::Run() {
    MSG msg;
    while (!m_stop) {
        const BOOL got = GetMessage(&msg, 0, 0, 0);
        if (got == 0) {
            m_nQuitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (got < 0) continue;
        if (!PreTranslateMessage(&msg)) DispatchMessage(&msg);
    }
    return ExitInstance();
}

int CWorkerThread::ExitInstance() { return m_nQuitCode; }

BOOL CWorkerThread::PreTranslateMessage(MSG* msg) {
    if (msg->hwnd != 0) return FALSE;
    OnThreadMessage(msg->message, msg->wParam, msg->lParam);
    return TRUE;
}

void CWorkerThread::OnThreadMessage(UINT, WPARAM, LPARAM) {}

void CWorkerThread::Entry(CWorkerThread* self, std::shared_ptr<queue::CMessageQueue> q,
                          std::shared_ptr<kernel::ThreadObject> object) {
    queue::AdoptQueue(q);
    bool run;
    {
        std::unique_lock<std::mutex> lock(self->m_mutex);
        self->m_cv.wait(lock, [&] { return self->m_suspendCount == 0; });
        run = !self->m_abandon;
        self->m_systemTid = static_cast<int>(syscall(SYS_gettid));
        if (self->m_priority != THREAD_PRIORITY_NORMAL) self->ApplyPriorityLocked();
    }
    int code = 0;
    if (run) {
        t_current = self;
        code = self->InitInstance() ? self->Run() : self->ExitInstance();
        t_current = nullptr;
    }
    queue::ReleaseCurrentQueue();  // its targets go, senders waiting on it are released
    if (run && self->m_bAutoDelete) delete self;
    std::lock_guard<std::mutex> lock(kernel::ObjectMutex());
    object->exitCode = static_cast<DWORD>(code);
    object->signaled = true;
    object->NotifyWaiters();
}

}  // namespace win
