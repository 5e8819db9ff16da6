#include "imports/yarrik/queue.h"

#include <utility>

CQueue::CQueue(int capacity) : m_capacity(capacity > 0 ? capacity : 0) {}

// Items still stored here belong to hooks of a derived class that no longer
// exists; the derived destructor has flushed them (see the header).
CQueue::~CQueue() = default;

int CQueue::AddItem(const void* item) {
    if (!item) return -1;
    if (isfull()) return 1;  // cheap refusal for producers that retry
    void* copy = nullptr;
    CreateItem(&copy);
    if (!copy) return -1;
    CopyItem(item, copy);
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (static_cast<int>(m_items.size()) < m_capacity) {
            m_items.push_back(copy);
            m_size.store(static_cast<int>(m_items.size()), std::memory_order_relaxed);
            return 0;
        }
    }
    DeleteItem(copy);
    return 1;
}

int CQueue::GetItem(void* item) {
    if (!item) return -1;
    if (isEmpty()) return 1;  // cheap answer for takers that poll
    void* stored = nullptr;
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_items.empty()) return 1;
        stored = m_items.front();
        m_items.pop_front();
        m_size.store(static_cast<int>(m_items.size()), std::memory_order_relaxed);
    }
    CopyItem(stored, item);
    DeleteItem(stored);
    return 0;
}

void CQueue::flush() {
    std::deque<void*> items;
    {
        std::lock_guard<std::mutex> g(m_lock);
        items.swap(m_items);
        m_size.store(0, std::memory_order_relaxed);
    }
    for (void* stored : items) DeleteItem(stored);
}

int CQueue::isfull() { return m_size.load(std::memory_order_relaxed) >= m_capacity ? 1 : 0; }

int CQueue::isEmpty() { return m_size.load(std::memory_order_relaxed) == 0 ? 1 : 0; }

int CQueue::GetSize() { return m_size.load(std::memory_order_relaxed); }
