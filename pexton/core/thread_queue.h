#pragma once
// A thread's message queue: posts from any thread, taken in order by the
// owning thread. A descriptor that is readable while messages wait lets the
// owner wait for messages and sockets at once.
#include "platform/win/win_types.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace pexton {

constexpr win::UINT WM_QUIT = 18;
constexpr win::UINT WM_USER = 0x400;

struct ThreadMessage {
    win::UINT message = 0;
    win::WPARAM wParam = 0;
    win::LPARAM lParam = 0;
};

class CThreadQueue {
public:
    CThreadQueue();
    ~CThreadQueue();
    CThreadQueue(const CThreadQueue&) = delete;
    CThreadQueue& operator=(const CThreadQueue&) = delete;

    // False once the queue is closed (its thread has ended).
    bool Post(win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    // Waits for a message; false for WM_QUIT.
    bool Get(ThreadMessage* msg);
    // Takes a message when one waits.
    bool Peek(ThreadMessage* msg);
    // Refuses further posts; the messages still queued are returned.
    std::deque<ThreadMessage> Close();
    // Readable while the queue holds messages; -1 when none could be made.
    int WaitHandle() const { return m_event; }

private:
    void TakeLocked(ThreadMessage* msg);

    std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<ThreadMessage> m_queue;
    bool m_closed = false;
    int m_event = -1;
};

}  // namespace pexton
