#include "platform/win/adaptive_mutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace win {

namespace {

// About as long as the C library's adaptive lock spins.
constexpr int kSpins = 100;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void CFutexMutex::LockSlow() {
    for (int spin = 0; spin < kSpins; ++spin) {
        if (m_state.load(std::memory_order_relaxed) == kFree && try_lock()) return;
        CpuRelax();
    }
    // Sleeps until it is given back. Whoever takes it this way marks it as
    // having sleepers, since others may still sleep on it.
    while (m_state.exchange(kSleepers, std::memory_order_acquire) != kFree)
        syscall(SYS_futex, &m_state, FUTEX_WAIT_PRIVATE, kSleepers, nullptr, nullptr, 0);
}

void CFutexMutex::WakeOne() { syscall(SYS_futex, &m_state, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }

}  // namespace win
