#pragma once
// Wakes the threads waiting in a log-in as soon as the receive side has the
// recorder's answer, so that a log-in ends when the answer is in rather than
// at the next look of its wait. The waits pump their thread's messages: the
// wake is an empty thread message (WM_NULL), which ends such a wait's sleep
// and is dispatched as nothing.
#include "platform/win/win_types.h"

#include <mutex>
#include <vector>

namespace orvik {

class CLoginWaker {
public:
    // Counts the calling thread as waiting for the life of the object.
    class CWaiting {
    public:
        explicit CWaiting(CLoginWaker& waker);
        ~CWaiting();
        CWaiting(const CWaiting&) = delete;
        CWaiting& operator=(const CWaiting&) = delete;

    private:
        CLoginWaker& m_waker;
        win::DWORD m_thread;
    };

    // Any thread, after the answer has been stored: wakes every waiting thread
    // (each looks at its own site's answer again).
    void Wake();

private:
    std::mutex m_lock;
    std::vector<win::DWORD> m_waiting;  // one entry per wait, a thread may wait twice
};

}  // namespace orvik
