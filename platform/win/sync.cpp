#include "platform/win/sync.h"

#include "platform/win/last_error.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>

namespace win {

namespace kernel {

namespace {

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> entries;
    uintptr_t next = 4;
};

// Never destroyed: handles may be closed by static destructors and by
// threads still running at exit.
HandleTable& Table() {
    static HandleTable* table = new HandleTable;
    return *table;
}

}  // namespace

std::mutex& ObjectMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
    {
        std::lock_guard<std::mutex> lock(ObjectMutex());
        ++object->handles;
    }
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const uintptr_t id = t.next;
    t.next += 4;  // never reused, never INVALID_HANDLE_VALUE in practice
    t.entries.emplace(id, std::move(object));
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<KernelObject> Lookup(HANDLE h) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.entries.find(reinterpret_cast<uintptr_t>(h));
    return it == t.entries.end() ? nullptr : it->second;
}

std::shared_ptr<KernelObject> Remove(HANDLE h) {
    std::shared_ptr<KernelObject> object;
    {
        HandleTable& t = Table();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.entries.find(reinterpret_cast<uintptr_t>(h));
        if (it == t.entries.end()) return nullptr;
        object = std::move(it->second);
        t.entries.erase(it);
    }
    std::lock_guard<std::mutex> lock(ObjectMutex());
    if (--object->handles == 0) {
        object->closed = true;
        object->NotifyWaiters();
    }
    return object;
}

}  // namespace kernel

namespace {

class EventObject : public kernel::KernelObject {
public:
    explicit EventObject(bool manual) : m_manual(manual) {}
    bool Waitable() const override { return true; }
    void Acquire() override {
        if (!m_manual) signaled = false;
    }

private:
    bool m_manual;
};

std::shared_ptr<EventObject> LookupEvent(HANDLE h) {
    auto ev = kernel::LookupAs<EventObject>(h);
    if (!ev) SetLastError(ERROR_INVALID_HANDLE);
    return ev;
}

}  // namespace

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, const char* name) {
    if (name) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto ev = std::make_shared<EventObject>(manualReset != FALSE);
    ev->signaled = initialState != FALSE;
    SetLastError(ERROR_SUCCESS);
    return kernel::AddHandle(std::move(ev));
}

BOOL SetEvent(HANDLE event) {
    auto ev = LookupEvent(event);
    if (!ev) return FALSE;
    std::lock_guard<std::mutex> lock(kernel::ObjectMutex());
    ev->signaled = true;
    ev->NotifyWaiters();
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    auto ev = LookupEvent(event);
    if (!ev) return FALSE;
    std::lock_guard<std::mutex> lock(kernel::ObjectMutex());
    ev->signaled = false;
    return TRUE;
}

BOOL CloseHandle(HANDLE h) {
    if (!kernel::Remove(h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL DuplicateHandle(HANDLE source, HANDLE* target) {
    if (!target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto object = kernel::Lookup(source);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *target = kernel::AddHandle(std::move(object));
    return TRUE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<kernel::KernelObject>> objects;
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto object = kernel::Lookup(handles[i]);
        if (!object || !object->Waitable()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        if (std::find(objects.begin(), objects.end(), object) != objects.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    kernel::Waiter waiter;
    std::unique_lock<std::mutex> lock(kernel::ObjectMutex());
    for (auto& o : objects) o->waiters.push_back(&waiter);
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        if (std::any_of(objects.begin(), objects.end(), [](auto& o) { return o->closed; })) {
            SetLastError(ERROR_INVALID_HANDLE);
            result = WAIT_FAILED;
            break;
        }
        if (waitAll) {
            if (std::all_of(objects.begin(), objects.end(), [](auto& o) { return o->signaled; })) {
                for (auto& o : objects) o->Acquire();
                result = WAIT_OBJECT_0;
                break;
            }
        } else {
            auto it = std::find_if(objects.begin(), objects.end(), [](auto& o) { return o->signaled; });
            if (it != objects.end()) {
                (*it)->Acquire();
                result = WAIT_OBJECT_0 + static_cast<DWORD>(it - objects.begin());
                break;
            }
        }
        if (milliseconds == 0) break;
        if (milliseconds == INFINITE) {
            waiter.cv.wait(lock);
        } else if (waiter.cv.wait_until(lock, deadline) == std::cv_status::timeout && Clock::now() >= deadline) {
            // One last look happens at the top of the loop on the next pass.
            milliseconds = 0;
        }
    }
    for (auto& o : objects) std::erase(o->waiters, &waiter);
    return result;
}

DWORD WaitForSingleObject(HANDLE h, DWORD milliseconds) { return WaitForMultipleObjects(1, &h, FALSE, milliseconds); }

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    auto t = kernel::LookupAs<kernel::ThreadObject>(thread);
    if (!t || !exitCode) {
        SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(kernel::ObjectMutex());
    *exitCode = t->exitCode;
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    if (milliseconds == INFINITE) {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD SleepEx(DWORD milliseconds, BOOL) {
    Sleep(milliseconds);
    return 0;
}

}  // namespace win
