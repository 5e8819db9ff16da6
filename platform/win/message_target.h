#pragma once
// Message targets: window handles are 32-bit ids from one registry, each
// target owned by the thread that created it. Plain targets serve workers and
// tests; the UI layer registers its windows through the same interface.
#include "platform/win/win_messages.h"
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

namespace win {

// What a target does with its messages; called on the owner thread only.
class IMessageHandler {
public:
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~IMessageHandler() = default;
};

// Registers a handler owned by the calling thread; returns its handle, 0 when
// the handler is null. The handler must outlive the registration.
ZR_EXPORT HWND RegisterMessageTarget(IMessageHandler* handler);
// Removes a target and its timers; only its owner thread may (else
// ERROR_ACCESS_DENIED). Messages still queued for it are dropped.
ZR_EXPORT BOOL UnregisterMessageTarget(HWND hwnd);

ZR_EXPORT BOOL IsWindow(HWND hwnd);
// The owner thread's id (0 for an unknown handle); the process id into *processId.
ZR_EXPORT DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// Queued for the owner thread, delivered there in posting order. Fails with
// ERROR_INVALID_WINDOW_HANDLE for an unknown or destroyed handle and
// ERROR_NOT_ENOUGH_QUOTA when the owner's queue is full.
ZR_EXPORT BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// On the owner thread the handler runs at once; from another thread the caller
// waits for the handler's result and meanwhile serves messages sent to its own
// targets. 0 with ERROR_INVALID_WINDOW_HANDLE for a bad handle.
ZR_EXPORT LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs a retrieved message: its target's handler, or the timer procedure of a
// WM_TIMER that carries one. Thread messages (hwnd 0) have no target.
ZR_EXPORT LRESULT DispatchMessage(const MSG* msg);

// A plain target with its own handle.
class ZR_EXPORT CMessageTarget : public IMessageHandler {
public:
    CMessageTarget() = default;
    virtual ~CMessageTarget();
    CMessageTarget(const CMessageTarget&) = delete;
    CMessageTarget& operator=(const CMessageTarget&) = delete;

    // Registers on the calling thread.
    BOOL Create();
    BOOL Destroy();
    HWND GetSafeHwnd() const { return m_hWnd; }

    HWND m_hWnd = 0;
};

namespace target {
// Calls a target's handler if the target exists and belongs to the calling thread.
LRESULT CallTarget(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A thread ends: its targets go.
void DestroyTargetsOfThread(DWORD threadId);
}  // namespace target

}  // namespace win
