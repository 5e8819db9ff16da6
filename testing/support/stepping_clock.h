#pragma once
// A test clock for code that waits on one thread: the time stands still
// until someone waits on it, and every wait moves it straight to its
// deadline. A 50 ms pause of the code under test therefore takes no real
// time and ends with the clock 50 ms later, and nothing else (timers
// included) sees the time move. For code that waits on several threads at
// once use win::CManualClock and move the time from the test.
#include <atomic>

#include "platform/win/clock.h"
#include "platform/win/tick_math.h"

namespace testutil {

class CSteppingClock : public win::IClock {
public:
    explicit CSteppingClock(win::DWORD start = 1000) : m_now(start) {}

    win::DWORD GetTickCount() override { return m_now.load(); }
    void WaitUntil(win::DWORD deadline, win::DWORD) override {
        win::DWORD now = m_now.load();
        while (!win::TickReached(now, deadline) && !m_now.compare_exchange_weak(now, deadline)) {
        }
    }
    void Advance(win::DWORD ms) { m_now.fetch_add(ms); }

private:
    std::atomic<win::DWORD> m_now;
};

}  // namespace testutil
