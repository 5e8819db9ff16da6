#pragma once
// The handle table behind HANDLE values: events, threads, named mutexes and
// file mappings. Handles are numbers looked up here, so a stale or forged one
// is refused instead of being followed.
#include "platform/win/win_types.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace win {

using HANDLE = void*;

namespace kernel {

struct Waiter {
    std::condition_variable cv;
};

// State of a waitable object is guarded by ObjectMutex(), one lock for all of
// them, so that a wait on several objects sees them consistently.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual bool Waitable() const { return false; }
    // Called under ObjectMutex() when a wait is satisfied by this object.
    virtual void Acquire() {}

    bool signaled = false;
    bool closed = false;  // the last handle went; waiters fail
    int handles = 0;
    std::vector<Waiter*> waiters;

    // Under ObjectMutex(): wakes everybody waiting on this object.
    void NotifyWaiters() {
        for (Waiter* w : waiters) w->cv.notify_all();
    }
};

// A thread: signalled when it has ended; its exit code is STILL_ACTIVE
// (259) until then.
class ThreadObject : public KernelObject {
public:
    bool Waitable() const override { return true; }
    DWORD exitCode = 259;
};

std::mutex& ObjectMutex();

// Enters an object into the table and returns its new handle (never null).
HANDLE AddHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null for an unknown or closed one.
std::shared_ptr<KernelObject> Lookup(HANDLE h);

// Takes a handle out of the table; the object, or null for an unknown handle.
// The object is marked closed (waiters fail) when its last handle goes.
std::shared_ptr<KernelObject> Remove(HANDLE h);

template <class T>
std::shared_ptr<T> LookupAs(HANDLE h) {
    return std::dynamic_pointer_cast<T>(Lookup(h));
}

}  // namespace kernel
}  // namespace win
