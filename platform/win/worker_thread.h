#pragma once
// A worker thread with its own message queue, in the manner of a
// message-driven thread class: created (usually suspended), given its owner,
// resumed; runs InitInstance, then its message loop until WM_QUIT or the stop
// flag, then ExitInstance, whose result is the exit code.
#include "platform/win/kernel_object.h"
#include "platform/win/win_messages.h"
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace win {

constexpr DWORD CREATE_SUSPENDED = 0x00000004;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

namespace queue {
class CMessageQueue;
}

class ZR_EXPORT CWorkerThread {
public:
    CWorkerThread();
    // Join before destroying a running thread: the derived part is gone by
    // the time this runs. A thread still running here is asked to stop and
    // awaited; one never resumed is released without running.
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Starts the thread (held before InitInstance with CREATE_SUSPENDED). The
    // queue exists from here on, so messages may be posted before it runs.
    BOOL CreateThread(DWORD createFlags = 0, int priority = THREAD_PRIORITY_NORMAL);
    // Previous suspend count (1 for a suspended thread), (DWORD)-1 when none was created.
    DWORD ResumeThread();

    // Lowering is applied to the system thread (nice value); raising above
    // normal needs privileges and is then only recorded.
    BOOL SetThreadPriority(int priority);
    int GetThreadPriority() const;

    BOOL PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    // Stop by flag: the default loop ends at its next turn (it is woken).
    void SetStopFlag();
    bool IsStopRequested() const { return m_stop.load(); }

    // TRUE once the thread has ended, FALSE after `milliseconds`.
    BOOL Join(DWORD milliseconds);
    // Posts WM_QUIT and waits as Join does.
    BOOL QuitAndJoin(DWORD milliseconds);
    // Posts WM_QUIT and waits, pumping the caller's messages, until the
    // thread has ended, posting WM_QUIT again every `repostMs` of the clock
    // (a thread busy with a long step may have let the first one pass).
    void QuitUntilEnded(DWORD repostMs);

    // STILL_ACTIVE until the thread has ended.
    DWORD GetExitCode() const;
    bool IsStillActive() const;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int Run();
    // Default: the exit code carried by WM_QUIT.
    virtual int ExitInstance();
    // Default: hands thread messages (hwnd 0) to OnThreadMessage and returns
    // TRUE for them; other messages are dispatched to their targets.
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual void OnThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    HANDLE m_hThread = nullptr;  // waitable; closed by the destructor
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = FALSE;  // the thread deletes the object when it ends

protected:
    int m_nQuitCode = 0;

private:
    static void Entry(CWorkerThread* self, std::shared_ptr<queue::CMessageQueue> q,
                      std::shared_ptr<kernel::ThreadObject> object);
    void ApplyPriorityLocked();

    std::shared_ptr<queue::CMessageQueue> m_queue;
    std::shared_ptr<kernel::ThreadObject> m_object;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_suspendCount = 0;
    bool m_abandon = false;
    int m_priority = THREAD_PRIORITY_NORMAL;
    int m_systemTid = 0;
    std::atomic<bool> m_stop{false};
};

// The worker object running the calling thread, null on other threads.
ZR_EXPORT CWorkerThread* GetCurrentWorkerThread();

}  // namespace win
