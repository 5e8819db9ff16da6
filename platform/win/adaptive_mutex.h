#pragma once
// A std::mutex that, when another thread holds it, spins for a short while
// before it sleeps in the kernel (the C library's adaptive kind). For locks
// held for a few instructions at a time by threads handing work to each
// other: a thread that finds it taken usually gets it while spinning, so
// neither side makes a system call to sleep or to wake the other. Works with
// std::unique_lock and std::condition_variable as std::mutex does.
#include <mutex>
#include <pthread.h>

namespace win {

class CAdaptiveMutex : public std::mutex {
public:
    CAdaptiveMutex() {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(native_handle(), &attr);
        pthread_mutexattr_destroy(&attr);
    }
};

}  // namespace win
