/*
 * Keeps a locked list of the threads waiting in a log-in and posts each entry an empty message on
 * Wake.
 */
#include "orvik/core/net/login_waker.h"

#include "platform/win/message_queue.h"

#include <algorithm>

namespace orvik {

CLoginWaker::CWaiting::CWaiting(CLoginWaker& waker) : m_waker(waker), m_thread(win::GetCurrentThreadId()) {
    win::queue::CurrentQueue();  // a wake posted to a thread without a queue would be lost
    std::lock_guard<std::mutex> g(m_waker.m_lock);
    m_waker.m_waiting.push_back(m_thread);
}

CLoginWaker::CWaiting::~CWaiting() {
    std::lock_guard<std::mutex> g(m_waker.m_lock);
    auto& waiting = m_waker.m_waiting;
    // Removes a single entry, so a thread that waits twice stays listed for its other wait.
    waiting.erase(std::find(waiting.begin(), waiting.end(), m_thread));
}

void CLoginWaker::Wake() {
    std::lock_guard<std::mutex> g(m_lock);
    for (const win::DWORD thread : m_waiting) win::PostThreadMessage(thread, win::WM_NULL, 0, 0);
}

}  // namespace orvik
