#include "platform/win/single_waiter.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace win {

void CSingleWaiter::SleepUnlessChanged(uint32_t seen, Clock::time_point deadline) {
    // An absolute time on the monotonic clock (steady_clock's), so that a
    // wait cut short and begun again keeps its deadline.
    timespec until{};
    const timespec* timeout = nullptr;
    if (deadline != Clock::time_point::max()) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
        if (ns > 0) {
            until.tv_sec = static_cast<time_t>(ns / 1000000000);
            until.tv_nsec = static_cast<long>(ns % 1000000000);
        }
        timeout = &until;
    }
    // Returns at once when a wake came after the look under the lock, when
    // woken, at the deadline or on a signal: the caller looks again in all
    // cases.
    syscall(SYS_futex, &m_word, FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, seen, timeout, nullptr, FUTEX_BITSET_MATCH_ANY);
}

void CSingleWaiter::Wake() { syscall(SYS_futex, &m_word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0); }

}  // namespace win
