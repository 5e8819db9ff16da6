#include "platform/win/message_queue.h"

#include "platform/win/last_error.h"
#include "platform/win/message_target.h"
#include "platform/win/sync.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <time.h>
#include <unordered_map>

namespace win {
namespace queue {

struct SentMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    CMessageQueue* sender;
    LRESULT result = 0;
    bool done = false;  // guarded by the sender's queue lock
    SentMessage* next = nullptr;
};

namespace {

constexpr HWND kThreadMessagesOnly = static_cast<HWND>(-1);

bool InRange(UINT msg, UINT filterMin, UINT filterMax) {
    return (filterMin == 0 && filterMax == 0) || (filterMin <= msg && msg <= filterMax);
}

bool HwndMatches(HWND have, HWND filter) {
    if (filter == 0) return true;
    if (filter == kThreadMessagesOnly) return have == 0;
    return have == filter;
}

struct Registry {
    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<CMessageQueue>> queues;
};

Registry& Queues() {
    static Registry* registry = new Registry;
    return *registry;
}

DWORD NextThreadId() {
    static std::atomic<DWORD> next{1};
    DWORD id;
    do {
        id = next.fetch_add(1);
    } while (id == 0 || id == static_cast<DWORD>(-1));
    return id;
}

void Register(const std::shared_ptr<CMessageQueue>& q) {
    Registry& r = Queues();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.queues[q->ThreadId()] = q;
}

struct ThreadState {
    std::shared_ptr<CMessageQueue> queue;
    ~ThreadState() { ReleaseCurrentQueue(); }
};

thread_local ThreadState t_state;
// The same queue and the thread's id, reached without the guard of
// t_state's destructor (a second look-up of thread-local storage).
thread_local CMessageQueue* t_queue = nullptr;
thread_local DWORD t_threadId = 0;

}  // namespace

// The kernel's tick clock: a time stamp taken for every posted message
// costs a fraction of the exact clock's reading, and message times are
// coarse anyway. It never runs ahead of GetTickCount.
DWORD NowTick() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<DWORD>(static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000);
}

CMessageQueue::CMessageQueue(DWORD threadId) : m_threadId(threadId) {}

CMessageQueue::~CMessageQueue() = default;

void CMessageQueue::WakeOwnerLocked() {
    if (m_sleep.TakeWaiter()) m_sleep.Wake();
}

void CMessageQueue::WakeLocked(bool wakeOwner) {
    ++m_sequence;
    if (wakeOwner) WakeOwnerLocked();
    if (m_dispatcher && !m_wakePending) {
        m_wakePending = true;
        m_dispatcher->WakeUp();
    }
}

bool CMessageQueue::ScanOwn(size_t from, MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, bool remove) {
    for (size_t i = from; i < m_own.size(); ++i) {
        const MSG& m = m_own[i];
        if (!HwndMatches(m.hwnd, hwnd) || !InRange(m.message, filterMin, filterMax)) continue;
        *out = m;
        if (remove) {
            if (i == m_ownNext) ++m_ownNext;
            else m_own.erase(m_own.begin() + static_cast<std::ptrdiff_t>(i));
            // The owner is its only writer: no read-modify-write needed.
            m_takenTotal.store(m_takenTotal.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        }
        return true;
    }
    return false;
}

void CMessageQueue::TakeOverPostedLocked() {
    if (m_posted.empty()) return;
    if (m_ownNext == m_own.size()) {
        // Everything taken: the posted messages become the owner's as they are.
        m_own.clear();
        m_ownNext = 0;
        m_own.swap(m_posted);
    } else {
        m_own.erase(m_own.begin(), m_own.begin() + static_cast<std::ptrdiff_t>(m_ownNext));
        m_ownNext = 0;
        m_own.insert(m_own.end(), m_posted.begin(), m_posted.end());
        m_posted.clear();
    }
}

BOOL CMessageQueue::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const DWORD now = NowTick();
    std::unique_lock<CFutexMutex> lock(m_mutex);
    if (m_closed) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    if (m_postedTotal - m_takenSeen >= POSTED_MESSAGE_LIMIT) {
        // Looks full by what was seen last: the owner may have taken some since.
        m_takenSeen = m_takenTotal.load(std::memory_order_acquire);
        if (m_postedTotal - m_takenSeen >= POSTED_MESSAGE_LIMIT) {
            SetLastError(ERROR_NOT_ENOUGH_QUOTA);
            return FALSE;
        }
    }
    try {
        m_posted.push_back(MSG{hwnd, msg, wParam, lParam, now, POINT{0, 0}});
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    ++m_postedTotal;
    WakeLocked(false);
    // Only the owner thread waits for posted messages. It is woken once a
    // wait, outside the lock so that it does not block on the lock straight
    // away; while it is busy, or woken already, a post costs no wake-up.
    const bool wake = m_ownerWaits && m_sleep.TakeWaiter();
    lock.unlock();
    if (wake) m_sleep.Wake();
    return TRUE;
}

void CMessageQueue::PutBack(const MSG& msg) {
    std::lock_guard<CFutexMutex> lock(m_mutex);
    if (m_closed) return;
    if (m_ownNext > 0) {
        m_own[--m_ownNext] = msg;
    } else {
        try {
            m_own.insert(m_own.begin(), msg);
        } catch (const std::bad_alloc&) {
            return;
        }
    }
    // Queued again: the taken count goes down, and what posters last saw of
    // it may now be above it, so they are given the exact count.
    const DWORD taken = m_takenTotal.load(std::memory_order_relaxed) - 1;
    m_takenTotal.store(taken, std::memory_order_relaxed);
    m_takenSeen = taken;
    // The owner put it back itself: nothing new to wake anyone for.
}

void CMessageQueue::MarkSeen() {
    std::lock_guard<CFutexMutex> lock(m_mutex);
    if (m_sentHead) return;
    m_seenSequence = m_sequence;
    m_lastLook = Clock::now();
}

void CMessageQueue::PostQuit(int exitCode) {
    std::lock_guard<CFutexMutex> lock(m_mutex);
    if (m_closed) return;
    m_quit = true;
    m_quitCode = exitCode;
    WakeLocked();
}

bool CMessageQueue::EnqueueSent(SentMessage* sent) {
    std::lock_guard<CFutexMutex> lock(m_mutex);
    if (m_closed) return false;
    sent->next = nullptr;
    if (m_sentTail) m_sentTail->next = sent;
    else m_sentHead = sent;
    m_sentTail = sent;
    m_sentWaiting.store(true, std::memory_order_release);
    WakeLocked();
    return true;
}

void CMessageQueue::CompleteSent(SentMessage* sent, LRESULT result) {
    CMessageQueue* sender = sent->sender;
    std::lock_guard<CFutexMutex> lock(sender->m_mutex);
    sent->result = result;
    sent->done = true;  // the sender may return (and drop `sent`) from here on
    // Under the lock: the sender cannot see `done`, return and end its
    // queue before the wake is made.
    sender->WakeOwnerLocked();
}

bool CMessageQueue::ServeSent() {
    bool any = false;
    for (;;) {
        SentMessage* s;
        {
            std::lock_guard<CFutexMutex> lock(m_mutex);
            s = m_sentHead;
            if (!s) break;
            m_sentHead = s->next;
            if (!m_sentHead) {
                m_sentTail = nullptr;
                m_sentWaiting.store(false, std::memory_order_relaxed);
            }
        }
        const LRESULT r = target::CallTarget(s->hwnd, s->msg, s->wParam, s->lParam);
        CompleteSent(s, r);
        any = true;
    }
    return any;
}

BOOL CMessageQueue::Peek(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    // Messages the owner took over earlier are older than any still posted:
    // a match among them comes first and needs no lock, unless messages
    // sent from other threads wait, which are served before.
    const bool sentWaiting = m_sentWaiting.load(std::memory_order_acquire);
    if (!sentWaiting && TakeOwn(0, out, hwnd, filterMin, filterMax, remove)) return TRUE;
    std::unique_lock<CFutexMutex> lock(m_mutex);
    return PeekLocked(lock, sentWaiting, out, hwnd, filterMin, filterMax, remove);
}

BOOL CMessageQueue::Get(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax) {
    const bool sentWaiting = m_sentWaiting.load(std::memory_order_acquire);
    if (!sentWaiting && TakeOwn(0, out, hwnd, filterMin, filterMax, true)) return TRUE;
    // Looks and waits under one hold of the lock, so that a thread woken for
    // each message takes the lock once a message.
    std::unique_lock<CFutexMutex> lock(m_mutex);
    for (bool scanAll = sentWaiting;; scanAll = false) {
        if (PeekLocked(lock, scanAll, out, hwnd, filterMin, filterMax, true)) return TRUE;
        WaitLocked(lock, INFINITE);
    }
}

BOOL CMessageQueue::PeekLocked(std::unique_lock<CFutexMutex>& lock, bool scanAll, MSG* out, HWND hwnd, UINT filterMin,
                               UINT filterMax, bool remove) {
    // Serving sent messages may run a message loop of its own, which can
    // change the owner's list: then it is looked through again from its start.
    while (m_sentHead) {
        lock.unlock();
        ServeSent();
        scanAll = true;
        lock.lock();
    }
    m_seenSequence = m_sequence;
    m_wakePending = false;

    // Takes over everything posted so far, in one go; what the owner had
    // was looked through already.
    const size_t looked = m_own.size() - m_ownNext;
    TakeOverPostedLocked();
    if (TakeOwn(scanAll ? 0 : m_ownNext + looked, out, hwnd, filterMin, filterMax, remove)) return TRUE;

    if (m_quit && (hwnd == 0 || hwnd == kThreadMessagesOnly) && InRange(WM_QUIT, filterMin, filterMax)) {
        *out = MSG{0, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0, NowTick(), POINT{0, 0}};
        if (remove) m_quit = false;
        return TRUE;
    }

    // Without timers the time of the look matters to nobody: a timer set
    // later is due after it anyway.
    if (m_timers.empty()) return FALSE;
    const auto now = Clock::now();
    m_lastLook = now;
    if (InRange(WM_TIMER, filterMin, filterMax)) {
        Timer* due = nullptr;
        for (Timer& t : m_timers) {
            if (t.due <= now && HwndMatches(t.hwnd, hwnd) && (!due || t.due < due->due)) due = &t;
        }
        if (due) {
            *out = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), NowTick(), POINT{0, 0}};
            // One pending WM_TIMER per timer however late it is, as Win32.
            if (remove) due->due = now + std::chrono::milliseconds(due->elapse);
            return TRUE;
        }
    }
    return FALSE;
}

void CMessageQueue::WaitForNew(DWORD milliseconds) {
    std::unique_lock<CFutexMutex> lock(m_mutex);
    WaitLocked(lock, milliseconds);
}

void CMessageQueue::WaitLocked(std::unique_lock<CFutexMutex>& lock, DWORD milliseconds) {
    const auto deadline =
        milliseconds == INFINITE ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(milliseconds);
    while (m_sequence == m_seenSequence && !m_closed) {
        // A timer that was due at the last look but not taken (filtered out)
        // must not make this spin; only timers falling due later count.
        auto wake = deadline;
        for (const Timer& t : m_timers) {
            if (t.due > m_lastLook) wake = std::min(wake, t.due);
        }
        if (wake != Clock::time_point::max() && Clock::now() >= wake) break;
        m_ownerWaits = true;
        m_sleep.Wait(lock, wake);
        m_ownerWaits = false;
    }
}

LRESULT CMessageQueue::SendTo(CMessageQueue& receiver, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    SentMessage sent{hwnd, msg, wParam, lParam, this};
    if (!receiver.EnqueueSent(&sent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    for (;;) {
        ServeSent();  // whoever we wait for may be sending to us
        std::unique_lock<CFutexMutex> lock(m_mutex);
        while (!sent.done && m_sentHead == nullptr) m_sleep.Wait(lock, Clock::time_point::max());
        if (sent.done) return sent.result;
    }
}

UINT_PTR CMessageQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    std::lock_guard<CFutexMutex> lock(m_mutex);
    if (m_closed) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    auto find = [&](HWND h, UINT_PTR i) {
        return std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.hwnd == h && t.id == i; });
    };
    if (hwnd == 0 && (id == 0 || find(0, id) == m_timers.end())) {
        // Thread timers get an id of their own, as Win32 hands out.
        do {
            id = m_nextThreadTimerId++;
        } while (id == 0 || find(0, id) != m_timers.end());
    }
    const auto due = Clock::now() + std::chrono::milliseconds(elapse);
    auto it = find(hwnd, id);
    if (it != m_timers.end()) *it = Timer{hwnd, id, elapse, proc, due};
    else m_timers.push_back(Timer{hwnd, id, elapse, proc, due});
    WakeLocked();
    return hwnd == 0 ? id : (id ? id : 1);
}

BOOL CMessageQueue::KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard<CFutexMutex> lock(m_mutex);
    const auto removed = std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (removed == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WakeLocked();
    return TRUE;
}

void CMessageQueue::KillTimersOf(HWND hwnd) {
    std::lock_guard<CFutexMutex> lock(m_mutex);
    std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

bool CMessageQueue::HasTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    std::lock_guard<CFutexMutex> lock(m_mutex);
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.proc == proc; });
}

DWORD CMessageQueue::TimerDelay() {
    std::lock_guard<CFutexMutex> lock(m_mutex);
    if (m_timers.empty()) return INFINITE;
    auto next = m_timers.front().due;
    for (const Timer& t : m_timers) next = std::min(next, t.due);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(left, INFINITE - 1));
}

void CMessageQueue::SetDispatcher(IThreadDispatcher* dispatcher) {
    std::lock_guard<CFutexMutex> lock(m_mutex);
    m_dispatcher = dispatcher;
    m_wakePending = false;
    if (m_dispatcher && (!m_posted.empty() || m_ownNext < m_own.size() || m_sentHead || m_quit || !m_timers.empty()))
        WakeLocked();
}

IThreadDispatcher* CMessageQueue::Dispatcher() {
    std::lock_guard<CFutexMutex> lock(m_mutex);
    return m_dispatcher;
}

void CMessageQueue::Close() {
    SentMessage* sent;
    {
        std::lock_guard<CFutexMutex> lock(m_mutex);
        if (m_closed) return;
        m_closed = true;
        // Called by the owner, or before it ever ran: its own lists are
        // free to touch too.
        std::vector<MSG>().swap(m_posted);
        std::vector<MSG>().swap(m_own);
        m_ownNext = 0;
        m_postedTotal = 0;
        m_takenSeen = 0;
        m_takenTotal.store(0, std::memory_order_relaxed);
        m_timers.clear();
        m_dispatcher = nullptr;
        sent = m_sentHead;
        m_sentHead = m_sentTail = nullptr;
        m_sentWaiting.store(false, std::memory_order_relaxed);
        ++m_sequence;
        WakeOwnerLocked();
    }
    while (sent) {
        SentMessage* next = sent->next;
        CompleteSent(sent, 0);
        sent = next;
    }
}

// The calling thread's queue without a reference of its own: it lives as
// long as the thread, which is the only one to call this.
static CMessageQueue& OwnQueue() {
    if (CMessageQueue* q = t_queue) return *q;
    ThreadState& state = t_state;
    if (!state.queue) {
        state.queue = std::make_shared<CMessageQueue>(GetCurrentThreadId());
        Register(state.queue);
    }
    t_queue = state.queue.get();
    return *state.queue;
}

std::shared_ptr<CMessageQueue> CurrentQueue() {
    OwnQueue();
    return t_state.queue;
}

std::shared_ptr<CMessageQueue> QueueOf(DWORD threadId) {
    Registry& r = Queues();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.queues.find(threadId);
    return it == r.queues.end() ? nullptr : it->second;
}

std::shared_ptr<CMessageQueue> CreateQueueForNewThread() {
    auto q = std::make_shared<CMessageQueue>(NextThreadId());
    Register(q);
    return q;
}

void AdoptQueue(std::shared_ptr<CMessageQueue> queue) {
    t_threadId = queue->ThreadId();
    t_state.queue = std::move(queue);
    t_queue = t_state.queue.get();
}

void ReleaseCurrentQueue() {
    if (!t_state.queue) return;
    const DWORD id = t_state.queue->ThreadId();
    target::DestroyTargetsOfThread(id);
    {
        Registry& r = Queues();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.queues.erase(id);
    }
    t_state.queue->Close();
    t_queue = nullptr;
    t_state.queue.reset();
}

}  // namespace queue

DWORD GetCurrentThreadId() {
    DWORD& id = queue::t_threadId;
    if (id == 0) id = queue::NextThreadId();
    return id;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (threadId == GetCurrentThreadId()) return queue::OwnQueue().Post(0, msg, wParam, lParam);
    // The queue this thread posted to last is kept: a thread posts to the
    // same few threads over and over, and looking one up takes the lock of
    // every thread's registry. Thread ids are not handed out twice, but a
    // thread whose queue ended may make a new one: then it is looked up anew.
    struct LastTarget {
        DWORD id = 0;
        std::shared_ptr<queue::CMessageQueue> queue;
    };
    thread_local LastTarget last;
    if (last.queue && last.id == threadId) {
        if (last.queue->Post(0, msg, wParam, lParam)) return TRUE;
        if (GetLastError() != ERROR_INVALID_THREAD_ID) return FALSE;
        last.queue.reset();
    }
    auto q = queue::QueueOf(threadId);
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    last = LastTarget{threadId, q};
    return q->Post(0, msg, wParam, lParam);
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return queue::OwnQueue().Peek(msg, hwnd, filterMin, filterMax, removeFlags);
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hwnd != 0 && hwnd != queue::kThreadMessagesOnly && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    queue::OwnQueue().Get(msg, hwnd, filterMin, filterMax);
    return msg->message == WM_QUIT ? 0 : 1;
}

BOOL WaitMessage() {
    queue::OwnQueue().WaitForNew(INFINITE);
    return TRUE;
}

void PostQuitMessage(int exitCode) { queue::CurrentQueue()->PostQuit(exitCode); }

void SetThreadDispatcher(IThreadDispatcher* dispatcher) { queue::CurrentQueue()->SetDispatcher(dispatcher); }

DWORD GetQueueTimerDelay() { return queue::CurrentQueue()->TimerDelay(); }

}  // namespace win
