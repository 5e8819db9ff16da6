#include "pexton/core/thread_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace pexton {

CThreadQueue::CThreadQueue() : m_event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CThreadQueue::~CThreadQueue() {
    if (m_event >= 0) ::close(m_event);
}

bool CThreadQueue::Post(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_closed) return false;
    m_queue.push_back(ThreadMessage{message, wParam, lParam});
    if (m_queue.size() == 1 && m_event >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_event, &one, sizeof one);
    }
    m_cv.notify_one();
    return true;
}

void CThreadQueue::TakeLocked(ThreadMessage* msg) {
    *msg = m_queue.front();
    m_queue.pop_front();
    if (m_queue.empty() && m_event >= 0) {
        uint64_t v;
        [[maybe_unused]] ssize_t n = ::read(m_event, &v, sizeof v);
    }
}

bool CThreadQueue::Get(ThreadMessage* msg) {
    std::unique_lock<std::mutex> g(m_lock);
    m_cv.wait(g, [this] { return !m_queue.empty(); });
    TakeLocked(msg);
    return msg->message != WM_QUIT;
}

bool CThreadQueue::Peek(ThreadMessage* msg) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_queue.empty()) return false;
    TakeLocked(msg);
    return true;
}

std::deque<ThreadMessage> CThreadQueue::Close() {
    std::lock_guard<std::mutex> g(m_lock);
    m_closed = true;
    std::deque<ThreadMessage> rest;
    rest.swap(m_queue);
    if (m_event >= 0) {
        uint64_t v;
        [[maybe_unused]] ssize_t n = ::read(m_event, &v, sizeof v);
    }
    return rest;
}

}  // namespace pexton
