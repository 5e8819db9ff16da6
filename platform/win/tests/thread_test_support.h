#pragma once
// Helpers for the thread and message tests: a worker that owns one target
// whose handler the test supplies.
#include "platform/win/message_target.h"
#include "platform/win/sync.h"
#include "platform/win/worker_thread.h"

#include <functional>

namespace testsupport {

using Handler = std::function<win::LRESULT(win::UINT, win::WPARAM, win::LPARAM)>;

class FunctionTarget : public win::CMessageTarget {
public:
    explicit FunctionTarget(Handler h) : m_handler(std::move(h)) {}
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM w, win::LPARAM l) override { return m_handler(msg, w, l); }

private:
    Handler m_handler;
};

// A worker thread with one target, created on the worker before it is
// announced ready.
class TargetThread : public win::CWorkerThread {
public:
    explicit TargetThread(Handler h) : m_target(std::move(h)) {
        m_ready = win::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    }
    ~TargetThread() override {
        QuitAndJoin(win::INFINITE);
        win::CloseHandle(m_ready);
    }
    win::HWND Start() {
        CreateThread(win::CREATE_SUSPENDED);
        ResumeThread();
        win::WaitForSingleObject(m_ready, 10000);
        return m_hwnd;
    }
    win::BOOL InitInstance() override {
        m_target.Create();
        m_hwnd = m_target.GetSafeHwnd();
        win::SetEvent(m_ready);
        return TRUE;
    }
    int ExitInstance() override {
        m_target.Destroy();
        return CWorkerThread::ExitInstance();
    }

private:
    FunctionTarget m_target;
    win::HANDLE m_ready;
    win::HWND m_hwnd = 0;
};

}  // namespace testsupport
