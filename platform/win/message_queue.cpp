#include "platform/win/message_queue.h"

#include "platform/win/last_error.h"
#include "platform/win/message_target.h"
#include "platform/win/sync.h"

#include <algorithm>
#include <atomic>
#include <new>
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

constexpr DWORD kFreeNodesKept = 1024;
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
    DWORD id = 0;
    std::shared_ptr<CMessageQueue> queue;
    ~ThreadState() { ReleaseCurrentQueue(); }
};

thread_local ThreadState t_state;

}  // namespace

DWORD NowTick() {
    using namespace std::chrono;
    return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CMessageQueue::CMessageQueue(DWORD threadId) : m_threadId(threadId) {}

CMessageQueue::~CMessageQueue() {
    for (Node* list : {m_head, m_free}) {
        while (list) {
            Node* next = list->next;
            delete list;
            list = next;
        }
    }
}

void CMessageQueue::WakeLocked(bool notify) {
    ++m_sequence;
    if (notify) m_cv.notify_all();
    if (m_dispatcher && !m_wakePending) {
        m_wakePending = true;
        m_dispatcher->WakeUp();
    }
}

CMessageQueue::Node* CMessageQueue::NewNodeLocked() {
    if (m_free) {
        Node* n = m_free;
        m_free = n->next;
        --m_freeCount;
        return n;
    }
    return new (std::nothrow) Node;
}

void CMessageQueue::FreeNodeLocked(Node* n) {
    if (m_freeCount >= kFreeNodesKept) {
        delete n;
        return;
    }
    n->next = m_free;
    m_free = n;
    ++m_freeCount;
}

BOOL CMessageQueue::Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const DWORD now = NowTick();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_closed) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    if (m_count >= POSTED_MESSAGE_LIMIT) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return FALSE;
    }
    Node* n = NewNodeLocked();
    if (!n) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    n->msg = MSG{hwnd, msg, wParam, lParam, now, POINT{0, 0}};
    n->next = nullptr;
    if (m_tail)
        m_tail->next = n;
    else
        m_head = n;
    m_tail = n;
    ++m_count;
    WakeLocked(false);
    lock.unlock();
    // Only the owner thread ever waits on the queue; waking it outside the
    // lock saves it from blocking on the lock straight away.
    m_cv.notify_one();
    return TRUE;
}

void CMessageQueue::PutBack(const MSG& msg) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return;
    Node* n = NewNodeLocked();
    if (!n) return;
    n->msg = msg;
    n->next = m_head;
    m_head = n;
    if (!m_tail) m_tail = n;
    ++m_count;
    // The owner put it back itself: nothing new to wake anyone for.
}

void CMessageQueue::MarkSeen() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_sentHead) return;
    m_seenSequence = m_sequence;
    m_lastLook = Clock::now();
}

void CMessageQueue::PostQuit(int exitCode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return;
    m_quit = true;
    m_quitCode = exitCode;
    WakeLocked();
}

bool CMessageQueue::EnqueueSent(SentMessage* sent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_closed) return false;
    sent->next = nullptr;
    if (m_sentTail)
        m_sentTail->next = sent;
    else
        m_sentHead = sent;
    m_sentTail = sent;
    WakeLocked();
    return true;
}

void CMessageQueue::CompleteSent(SentMessage* sent, LRESULT result) {
    CMessageQueue* sender = sent->sender;
    std::lock_guard<std::mutex> lock(sender->m_mutex);
    sent->result = result;
    sent->done = true;  // the sender may return (and drop `sent`) from here on
    sender->m_cv.notify_all();
}

bool CMessageQueue::ServeSent() {
    bool any = false;
    for (;;) {
        SentMessage* s;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            s = m_sentHead;
            if (!s) break;
            m_sentHead = s->next;
            if (!m_sentHead) m_sentTail = nullptr;
        }
        const LRESULT r = target::CallTarget(s->hwnd, s->msg, s->wParam, s->lParam);
        CompleteSent(s, r);
        any = true;
    }
    return any;
}

BOOL CMessageQueue::Peek(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_sentHead) {
        lock.unlock();
        ServeSent();
        lock.lock();
    }
    m_seenSequence = m_sequence;
    m_wakePending = false;

    Node* prev = nullptr;
    for (Node* n = m_head; n; prev = n, n = n->next) {
        if (!HwndMatches(n->msg.hwnd, hwnd) || !InRange(n->msg.message, filterMin, filterMax)) continue;
        *out = n->msg;
        if (remove) {
            (prev ? prev->next : m_head) = n->next;
            if (m_tail == n) m_tail = prev;
            --m_count;
            FreeNodeLocked(n);
        }
        return TRUE;
    }

    if (m_quit && (hwnd == 0 || hwnd == kThreadMessagesOnly) && InRange(WM_QUIT, filterMin, filterMax)) {
        *out = MSG{0, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0, NowTick(), POINT{0, 0}};
        if (remove) m_quit = false;
        return TRUE;
    }

    const auto now = Clock::now();
    m_lastLook = now;
    if (!m_timers.empty() && InRange(WM_TIMER, filterMin, filterMax)) {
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
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto deadline = milliseconds == INFINITE ? Clock::time_point::max()
                                                   : Clock::now() + std::chrono::milliseconds(milliseconds);
    while (m_sequence == m_seenSequence && !m_closed) {
        // A timer that was due at the last look but not taken (filtered out)
        // must not make this spin; only timers falling due later count.
        auto wake = deadline;
        for (const Timer& t : m_timers) {
            if (t.due > m_lastLook) wake = std::min(wake, t.due);
        }
        if (Clock::now() >= wake) break;
        if (wake == Clock::time_point::max())
            m_cv.wait(lock);
        else
            m_cv.wait_until(lock, wake);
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
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [&] { return sent.done || m_sentHead != nullptr; });
        if (sent.done) return sent.result;
    }
}

UINT_PTR CMessageQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    std::lock_guard<std::mutex> lock(m_mutex);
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
    if (it != m_timers.end())
        *it = Timer{hwnd, id, elapse, proc, due};
    else
        m_timers.push_back(Timer{hwnd, id, elapse, proc, due});
    WakeLocked();
    return hwnd == 0 ? id : (id ? id : 1);
}

BOOL CMessageQueue::KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto removed = std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (removed == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WakeLocked();
    return TRUE;
}

void CMessageQueue::KillTimersOf(HWND hwnd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

bool CMessageQueue::HasTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.proc == proc; });
}

DWORD CMessageQueue::TimerDelay() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_timers.empty()) return INFINITE;
    auto next = m_timers.front().due;
    for (const Timer& t : m_timers) next = std::min(next, t.due);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(left, INFINITE - 1));
}

void CMessageQueue::SetDispatcher(IThreadDispatcher* dispatcher) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dispatcher = dispatcher;
    m_wakePending = false;
    if (m_dispatcher && (m_head || m_sentHead || m_quit || !m_timers.empty())) WakeLocked();
}

IThreadDispatcher* CMessageQueue::Dispatcher() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dispatcher;
}

void CMessageQueue::Close() {
    SentMessage* sent;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed) return;
        m_closed = true;
        while (m_head) {
            Node* next = m_head->next;
            FreeNodeLocked(m_head);
            m_head = next;
        }
        m_tail = nullptr;
        m_count = 0;
        m_timers.clear();
        m_dispatcher = nullptr;
        sent = m_sentHead;
        m_sentHead = m_sentTail = nullptr;
        ++m_sequence;
        m_cv.notify_all();
    }
    while (sent) {
        SentMessage* next = sent->next;
        CompleteSent(sent, 0);
        sent = next;
    }
}

std::shared_ptr<CMessageQueue> CurrentQueue() {
    if (!t_state.queue) {
        t_state.queue = std::make_shared<CMessageQueue>(GetCurrentThreadId());
        Register(t_state.queue);
    }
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
    t_state.id = queue->ThreadId();
    t_state.queue = std::move(queue);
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
    t_state.queue.reset();
}

}  // namespace queue

DWORD GetCurrentThreadId() {
    if (queue::t_state.id == 0) queue::t_state.id = queue::NextThreadId();
    return queue::t_state.id;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto q = threadId == GetCurrentThreadId() ? queue::CurrentQueue() : queue::QueueOf(threadId);
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return q->Post(0, msg, wParam, lParam);
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return queue::CurrentQueue()->Peek(msg, hwnd, filterMin, filterMax, removeFlags);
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
    auto q = queue::CurrentQueue();
    for (;;) {
        if (q->Peek(msg, hwnd, filterMin, filterMax, PM_REMOVE)) return msg->message == WM_QUIT ? 0 : 1;
        q->WaitForNew(INFINITE);
    }
}

BOOL WaitMessage() {
    queue::CurrentQueue()->WaitForNew(INFINITE);
    return TRUE;
}

void PostQuitMessage(int exitCode) { queue::CurrentQueue()->PostQuit(exitCode); }

void SetThreadDispatcher(IThreadDispatcher* dispatcher) { queue::CurrentQueue()->SetDispatcher(dispatcher); }

DWORD GetQueueTimerDelay() { return queue::CurrentQueue()->TimerDelay(); }

}  // namespace win
