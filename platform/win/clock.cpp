#include "platform/win/clock.h"

#include "platform/win/sync.h"
#include "platform/win/win_time.h"

#include <atomic>

namespace win {
namespace {

class SystemClock : public IClock {
public:
    DWORD TickCount() override { return GetTickCount(); }
    void Sleep(DWORD milliseconds) override { win::Sleep(milliseconds); }
};

SystemClock g_systemClock;
std::atomic<IClock*> g_clock{&g_systemClock};

}  // namespace

IClock& GetClock() { return *g_clock.load(std::memory_order_acquire); }

IClock* SetClock(IClock* clock) {
    IClock* previous = g_clock.exchange(clock ? clock : &g_systemClock, std::memory_order_acq_rel);
    return previous == &g_systemClock ? nullptr : previous;
}

}  // namespace win
