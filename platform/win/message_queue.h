#pragma once
// Per-thread message queues: posted messages in order, messages sent from
// other threads, the quit request and the thread's window timers.
#include "platform/win/adaptive_mutex.h"
#include "platform/win/single_waiter.h"
#include "platform/win/win_messages.h"
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace win {

// Hook through which a thread that runs another event loop (the GUI thread)
// learns that its queue has work. WakeUp is called from any thread, with the
// queue's lock held: it must only schedule a drain (for example post an event
// to the GUI loop) and never call back into the queue. The drain itself runs
// on the owner thread: PeekMessage/DispatchMessage until empty, then
// GetQueueTimerDelay to arm the next timer wake-up.
class IThreadDispatcher {
public:
    virtual ~IThreadDispatcher() = default;
    virtual void WakeUp() = 0;
    // Waits that pump (pump_wait.h) call this on the owner thread to run the
    // thread's own event loop for up to `milliseconds`; return false to let
    // them wait on the queue instead.
    virtual bool PumpFor(DWORD milliseconds) {
        (void)milliseconds;
        return false;
    }
};

// Stable 32-bit id of the calling thread (never 0).
ZR_EXPORT DWORD GetCurrentThreadId();

// Thread messages (hwnd 0). A thread has a queue from its first message call
// (PeekMessage with PM_NOREMOVE makes it) and worker threads from creation.
// Fails with ERROR_INVALID_THREAD_ID for a thread
// without a queue and ERROR_NOT_ENOUGH_QUOTA when its queue is full.
ZR_EXPORT BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);

// Filters: hwnd 0 = every message of the thread, (HWND)-1 = thread messages
// only, else that target's messages; min = max = 0 takes every number, else
// the inclusive range (WM_QUIT and WM_TIMER included) applies to every message.
// Messages sent from other threads are handled inside these calls.
ZR_EXPORT BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// > 0 for a message, 0 for WM_QUIT, -1 for a bad target filter or null msg.
ZR_EXPORT BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Blocks until the queue has something new.
ZR_EXPORT BOOL WaitMessage();
// Quit request, delivered as WM_QUIT once no other posted message waits.
ZR_EXPORT void PostQuitMessage(int exitCode);

// Sets the calling thread's dispatcher (null removes it).
ZR_EXPORT void SetThreadDispatcher(IThreadDispatcher* dispatcher);
// Milliseconds until the calling thread's next window timer is due
// (0 when one is due, INFINITE when there is none).
ZR_EXPORT DWORD GetQueueTimerDelay();

namespace queue {

struct SentMessage;

// One thread's queue. Reached through the functions above; the registry of
// targets and the timer functions use it directly.
class CMessageQueue {
public:
    explicit CMessageQueue(DWORD threadId);
    ~CMessageQueue();
    CMessageQueue(const CMessageQueue&) = delete;
    CMessageQueue& operator=(const CMessageQueue&) = delete;

    DWORD ThreadId() const { return m_threadId; }

    // Any thread.
    BOOL Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void PostQuit(int exitCode);
    bool EnqueueSent(SentMessage* sent);

    // Owner thread.
    BOOL Peek(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
    // Removes the next message the filter takes, waiting for one as long as
    // it takes (GetMessage).
    BOOL Get(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
    // Puts a removed message back at the front (a wait that met WM_QUIT).
    void PutBack(const MSG& msg);
    // Counts everything queued so far as looked at (unless sends wait).
    void MarkSeen();
    // Handles every message sent from other threads; true when there was any.
    bool ServeSent();
    // Waits until something arrives after the last Peek, or the time-out.
    void WaitForNew(DWORD milliseconds);
    // Sends to a target of `receiver` and waits for the answer while serving
    // messages sent to this thread.
    LRESULT SendTo(CMessageQueue& receiver, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // Window timers (any thread).
    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
    BOOL KillTimer(HWND hwnd, UINT_PTR id);
    void KillTimersOf(HWND hwnd);
    bool HasTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc);
    DWORD TimerDelay();

    void SetDispatcher(IThreadDispatcher* dispatcher);
    IThreadDispatcher* Dispatcher();

    // The thread ends: pending sends fail, posted messages go, nothing more is accepted.
    void Close();

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        HWND hwnd;
        UINT_PTR id;
        UINT elapse;
        TIMERPROC proc;
        Clock::time_point due;
    };

    void WakeLocked(bool wakeOwner = true);
    // With the lock held: wakes the owner if it sleeps (for anything).
    void WakeOwnerLocked();
    // Peek's look under the lock; scanAll when the owner's own messages were
    // not looked through before.
    BOOL PeekLocked(std::unique_lock<CFutexMutex>& lock, bool scanAll, MSG* out, HWND hwnd, UINT filterMin,
                    UINT filterMax, bool remove);
    void WaitLocked(std::unique_lock<CFutexMutex>& lock, DWORD milliseconds);
    // Owner thread: the first of its own messages from index `from` on that
    // the filter takes. Inline, since most looks find nothing left to look at.
    bool TakeOwn(size_t from, MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, bool remove) {
        from = std::max(from, m_ownNext);
        return from < m_own.size() && ScanOwn(from, out, hwnd, filterMin, filterMax, remove);
    }
    bool ScanOwn(size_t from, MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, bool remove);
    // Owner thread: moves the posted messages behind its own.
    void TakeOverPostedLocked();
    void CompleteSent(SentMessage* sent, LRESULT result);

    const DWORD m_threadId;
    // The lock and what a post reads and writes under it, on one cache
    // line, so that a post touches as few lines as it can.
    // Posters and the owner hold it briefly and often, each right after the
    // other: spinning a little spares both the kernel's sleep and wake-up.
    alignas(64) CFutexMutex m_mutex;
    // Messages posted (or put back) in all; with m_takenTotal the number
    // queued, counted in wrapping arithmetic.
    DWORD m_postedTotal = 0;
    // Posted messages the owner has not looked at yet, oldest first.
    std::vector<MSG> m_posted;
    // m_takenTotal as posters last read it: never more than it is, so
    // m_postedTotal - m_takenSeen is never fewer messages than are queued.
    // Posters read the owner's count only when this says the queue is full.
    DWORD m_takenSeen = 0;
    // Where the owner sleeps (in WaitForNew's wait or for the answer to a
    // message it sent). Posters wake it, so it sits with what they write.
    CSingleWaiter m_sleep;
    uint64_t m_sequence = 0;  // bumped by everything that can satisfy a wait
    IThreadDispatcher* m_dispatcher = nullptr;
    bool m_closed = false;
    bool m_wakePending = false;
    bool m_ownerWaits = false;  // the owner is inside WaitForNew's wait
    // The owner thread's alone, no lock: the messages it took over at its
    // last look (older than m_posted's), from m_ownNext on. The two swap
    // when the owner's are all taken, so that their room is reused: after
    // the first burst, posting allocates nothing. The room kept is at most
    // what the queue's limit of messages needs, twice.
    // On a cache line of their own, away from what posters write.
    alignas(64) std::vector<MSG> m_own;
    size_t m_ownNext = 0;
    // Messages the owner took in all. Written by the owner only, so a plain
    // store; posters read it only when the queue looks full.
    std::atomic<DWORD> m_takenTotal{0};
    std::atomic<bool> m_sentWaiting{false};  // m_sentHead is set
    alignas(64) SentMessage* m_sentHead = nullptr;
    SentMessage* m_sentTail = nullptr;
    bool m_quit = false;
    int m_quitCode = 0;
    uint64_t m_seenSequence = 0;
    Clock::time_point m_lastLook{};
    std::vector<Timer> m_timers;
    UINT_PTR m_nextThreadTimerId = 1;
};

// The calling thread's queue, made on first use.
ZR_EXPORT std::shared_ptr<CMessageQueue> CurrentQueue();
// The queue of a thread, or null when it has none.
ZR_EXPORT std::shared_ptr<CMessageQueue> QueueOf(DWORD threadId);
// A queue for a thread that is about to start (worker threads), registered
// under a fresh id; the thread adopts it with AdoptQueue.
ZR_EXPORT std::shared_ptr<CMessageQueue> CreateQueueForNewThread();
ZR_EXPORT void AdoptQueue(std::shared_ptr<CMessageQueue> queue);
// Ends the calling thread's queue now (also done when the thread exits).
ZR_EXPORT void ReleaseCurrentQueue();

// Milliseconds on the monotonic clock, as the message time stamp.
DWORD NowTick();

}  // namespace queue
}  // namespace win
