#include "libs/tamsin/completion_port.h"

#include <atomic>

namespace tamsin {

namespace {

// The port this thread takes packets from (by its number: a port made
// later at the same address is another port), and whether the thread left a
// packet of its own queued there without waking anyone for it.
std::atomic<uint64_t> g_nextPortId{1};
thread_local uint64_t t_takingFrom = 0;
thread_local bool t_wakeOwed = false;

}  // namespace

CCompletionPort::CCompletionPort(int slots, int postedCapacity)
    : m_ring(std::make_unique<Completion[]>(2 * slots + postedCapacity)),
      m_sendWaiting(std::make_unique<bool[]>(slots)),
      m_slots(slots),
      m_capacity(2 * slots + postedCapacity),
      m_postedCapacity(postedCapacity),
      m_id(g_nextPortId.fetch_add(1)) {
    m_waiters.reserve(16);
}

void CCompletionPort::WakeOneLocked() {
    if (m_waiters.empty()) return;
    Waiter* newest = m_waiters.back();
    m_waiters.pop_back();
    newest->woken = true;
    ++m_wakes;
    newest->ready.notify_one();
}

void CCompletionPort::PushLocked(const Completion& c, bool wake) {
    m_ring[(m_head + m_count) % m_capacity] = c;
    ++m_count;
    if (wake) WakeOneLocked();
    else if (!m_waiters.empty()) t_wakeOwed = true;
}

void CCompletionPort::PushIo(const Completion& c) {
    std::lock_guard guard(m_lock);
    if (c.connection < 0 || c.connection >= m_slots) return;
    if (c.send) {
        if (m_sendWaiting[c.connection]) return;
        m_sendWaiting[c.connection] = true;
    }
    PushLocked(c, c.send || t_takingFrom != m_id);
}

bool CCompletionPort::PushPosted(const Completion& c) {
    std::lock_guard guard(m_lock);
    if (m_posted >= m_postedCapacity || m_count >= m_capacity) return false;
    Completion posted = c;
    posted.connection = -1;
    posted.send = false;
    ++m_posted;
    PushLocked(posted, true);
    return true;
}

bool CCompletionPort::Pop(Completion& out) {
    std::unique_lock guard(m_lock);
    const bool owed = t_wakeOwed && t_takingFrom == m_id;
    t_takingFrom = m_id;
    t_wakeOwed = false;
    // A woken thread can find its packet taken by one that was running and
    // came by first; it then waits again, as the newest waiter.
    while (!m_shutdown && m_count == 0) {
        Waiter self;
        m_waiters.push_back(&self);
        self.ready.wait(guard, [&self] { return self.woken; });
    }
    if (m_shutdown) return false;
    out = m_ring[m_head];
    m_head = (m_head + 1) % m_capacity;
    --m_count;
    if (out.connection < 0) {
        --m_posted;
    } else if (out.send) {
        m_sendWaiting[out.connection] = false;
    }
    // A packet this thread queued without a wake-up is still there: someone
    // else takes it while this thread works on the one it took.
    if (owed && m_count > 0) WakeOneLocked();
    return true;
}

void CCompletionPort::Purge(int connection) {
    std::lock_guard guard(m_lock);
    if (connection < 0 || connection >= m_slots) return;
    int kept = 0;
    for (int i = 0; i < m_count; ++i) {
        const Completion& c = m_ring[(m_head + i) % m_capacity];
        if (c.connection == connection) continue;
        m_ring[(m_head + kept) % m_capacity] = c;
        ++kept;
    }
    m_count = kept;
    m_sendWaiting[connection] = false;
}

uint64_t CCompletionPort::Wakes() const {
    std::lock_guard guard(m_lock);
    return m_wakes;
}

int CCompletionPort::Waiters() const {
    std::lock_guard guard(m_lock);
    return int(m_waiters.size());
}

void CCompletionPort::Shutdown() {
    std::lock_guard guard(m_lock);
    m_shutdown = true;
    for (Waiter* w : m_waiters) {
        w->woken = true;
        w->ready.notify_one();
    }
    m_waiters.clear();
}

}  // namespace tamsin
