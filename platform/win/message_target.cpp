#include "platform/win/message_target.h"

#include "platform/win/last_error.h"
#include "platform/win/message_queue.h"

#include <unistd.h>
#include <unordered_map>

namespace win {

namespace {

struct Target {
    IMessageHandler* handler;
    std::shared_ptr<queue::CMessageQueue> owner;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<HWND, Target> targets;
    HWND next = 1;
};

Registry& Targets() {
    static Registry* registry = new Registry;
    return *registry;
}

bool Find(HWND hwnd, Target* out) {
    Registry& r = Targets();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.targets.find(hwnd);
    if (it == r.targets.end()) return false;
    *out = it->second;
    return true;
}

}  // namespace

HWND RegisterMessageTarget(IMessageHandler* handler) {
    if (!handler) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto owner = queue::CurrentQueue();
    Registry& r = Targets();
    std::lock_guard<std::mutex> lock(r.mutex);
    HWND h;
    do {
        h = r.next++;
    } while (h == 0 || h == static_cast<HWND>(-1) || r.targets.count(h));
    r.targets.emplace(h, Target{handler, std::move(owner)});
    return h;
}

BOOL UnregisterMessageTarget(HWND hwnd) {
    std::shared_ptr<queue::CMessageQueue> owner;
    {
        Registry& r = Targets();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.targets.find(hwnd);
        if (it == r.targets.end()) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (it->second.owner->ThreadId() != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        owner = std::move(it->second.owner);
        r.targets.erase(it);
    }
    owner->KillTimersOf(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    Target t;
    return Find(hwnd, &t) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    Target t;
    if (!Find(hwnd, &t)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (processId) *processId = static_cast<DWORD>(getpid());
    return t.owner->ThreadId();
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Target t;
    if (!Find(hwnd, &t)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (t.owner->Post(hwnd, msg, wParam, lParam)) return TRUE;
    if (GetLastError() == ERROR_INVALID_THREAD_ID) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Target t;
    if (!Find(hwnd, &t)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (t.owner->ThreadId() == GetCurrentThreadId()) return t.handler->WindowProc(msg, wParam, lParam);
    return queue::CurrentQueue()->SendTo(*t.owner, hwnd, msg, wParam, lParam);
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Only a procedure of a timer that still exists runs: a WM_TIMER posted
        // by anyone else cannot make us call an arbitrary address.
        const auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (queue::CurrentQueue()->HasTimer(msg->hwnd, msg->wParam, proc)) {
            proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        }
        return 0;
    }
    if (msg->hwnd == 0) return 0;
    return target::CallTarget(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

CMessageTarget::~CMessageTarget() {
    if (m_hWnd && !Destroy()) {
        // Destroyed from a foreign thread: the handler is going away, so the
        // handle must go with it.
        Registry& r = Targets();
        std::shared_ptr<queue::CMessageQueue> owner;
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            auto it = r.targets.find(m_hWnd);
            if (it != r.targets.end()) {
                owner = std::move(it->second.owner);
                r.targets.erase(it);
            }
        }
        if (owner) owner->KillTimersOf(m_hWnd);
    }
}

BOOL CMessageTarget::Create() {
    if (m_hWnd) return FALSE;
    m_hWnd = RegisterMessageTarget(this);
    return m_hWnd ? TRUE : FALSE;
}

BOOL CMessageTarget::Destroy() {
    if (!m_hWnd) return FALSE;
    // A target whose thread has ended is already gone from the registry.
    const BOOL ok = IsWindow(m_hWnd) ? UnregisterMessageTarget(m_hWnd) : TRUE;
    if (ok) m_hWnd = 0;
    return ok;
}

namespace target {

LRESULT CallTarget(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Target t;
    if (!Find(hwnd, &t) || t.owner->ThreadId() != GetCurrentThreadId()) return 0;
    return t.handler->WindowProc(msg, wParam, lParam);
}

void DestroyTargetsOfThread(DWORD threadId) {
    Registry& r = Targets();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::erase_if(r.targets, [&](const auto& kv) { return kv.second.owner->ThreadId() == threadId; });
}

}  // namespace target
}  // namespace win
