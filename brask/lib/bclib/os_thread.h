#pragma once
// Thread, lock and heap wrappers the server is written against.
#include "bclib/brask_api.h"

#include <cstddef>
#include <mutex>
#include <thread>

namespace brask {

using OS_THREAD_ROUTINE = void (*)(void* arg);

// A started thread; null when it could not be started.
struct OS_THREAD {
    std::thread thread;
};

BRASK_API OS_THREAD* os_thread_start(OS_THREAD_ROUTINE routine, void* arg);
// Waits without limit for the thread to end, then releases its handle.
BRASK_API void os_thread_join(OS_THREAD* t);

// A plain (non-recursive) lock.
class BRASK_API OsLock {
public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }
    std::mutex& Native() { return m_mutex; }

private:
    std::mutex m_mutex;
};

// Zero-filled blocks. Resizing keeps the contents and zero-fills what grows;
// freeing ignores null. Null on failure (a size of 0 is a failure too).
BRASK_API void* os_alloc(size_t size);
BRASK_API void* os_resize(void* block, size_t oldSize, size_t newSize);
BRASK_API void os_free(void* block);

}  // namespace brask
