#include "bclib/os_thread.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

namespace brask {

OS_THREAD* os_thread_start(OS_THREAD_ROUTINE routine, void* arg) {
    if (!routine) return nullptr;
    auto* t = new (std::nothrow) OS_THREAD;
    if (!t) return nullptr;
    try {
        t->thread = std::thread(routine, arg);
    } catch (const std::system_error&) {
        delete t;
        return nullptr;
    }
    return t;
}

void os_thread_join(OS_THREAD* t) {
    if (!t) return;
    if (t->thread.joinable()) t->thread.join();
    delete t;
}

void* os_alloc(size_t size) { return size ? std::calloc(1, size) : nullptr; }

void* os_resize(void* block, size_t oldSize, size_t newSize) {
    if (newSize == 0) return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown && newSize > oldSize) std::memset(static_cast<char*>(grown) + oldSize, 0, newSize - oldSize);
    return grown;
}

void os_free(void* block) { std::free(block); }

}  // namespace brask
