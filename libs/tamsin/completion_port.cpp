#include "libs/tamsin/completion_port.h"

namespace tamsin {

CCompletionPort::CCompletionPort(int slots, int postedCapacity)
    : m_ring(std::make_unique<Completion[]>(2 * slots + postedCapacity)),
      m_sendWaiting(std::make_unique<bool[]>(slots)),
      m_slots(slots),
      m_capacity(2 * slots + postedCapacity),
      m_postedCapacity(postedCapacity) {}

void CCompletionPort::PushLocked(const Completion& c) {
    m_ring[(m_head + m_count) % m_capacity] = c;
    ++m_count;
    m_ready.notify_one();
}

void CCompletionPort::PushIo(const Completion& c) {
    std::lock_guard guard(m_lock);
    if (c.connection < 0 || c.connection >= m_slots) return;
    if (c.send) {
        if (m_sendWaiting[c.connection]) return;
        m_sendWaiting[c.connection] = true;
    }
    PushLocked(c);
}

bool CCompletionPort::PushPosted(const Completion& c) {
    std::lock_guard guard(m_lock);
    if (m_posted >= m_postedCapacity || m_count >= m_capacity) return false;
    Completion posted = c;
    posted.connection = -1;
    posted.send = false;
    ++m_posted;
    PushLocked(posted);
    return true;
}

bool CCompletionPort::Pop(Completion& out) {
    std::unique_lock guard(m_lock);
    m_ready.wait(guard, [this] { return m_shutdown || m_count > 0; });
    if (m_shutdown) return false;
    out = m_ring[m_head];
    m_head = (m_head + 1) % m_capacity;
    --m_count;
    if (out.connection < 0) {
        --m_posted;
    } else if (out.send) {
        m_sendWaiting[out.connection] = false;
    }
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

void CCompletionPort::Shutdown() {
    std::lock_guard guard(m_lock);
    m_shutdown = true;
    m_ready.notify_all();
}

}  // namespace tamsin
