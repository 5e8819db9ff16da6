#pragma once
// A clock the test drives: time moves only by Advance and by the sleeps of
// the code under test. Installed for its lifetime.
#include "platform/win/clock.h"

#include <atomic>

namespace testutil {

class ManualClock : public win::IClock {
public:
    explicit ManualClock(win::DWORD start = 100000) : m_now(start) { m_previous = win::SetClock(this); }
    ~ManualClock() override { win::SetClock(m_previous); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    win::DWORD TickCount() override { return m_now.load(); }
    void Sleep(win::DWORD milliseconds) override {
        m_slept += milliseconds;
        m_now += milliseconds;
    }

    void Advance(win::DWORD milliseconds) { m_now += milliseconds; }
    // Milliseconds the code under test has slept.
    win::DWORD Slept() const { return m_slept.load(); }

private:
    std::atomic<win::DWORD> m_now;
    std::atomic<win::DWORD> m_slept{0};
    win::IClock* m_previous = nullptr;
};

}  // namespace testutil
