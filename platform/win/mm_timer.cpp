#include "platform/win/mm_timer.h"

#include "platform/win/clock.h"
#include "platform/win/tick_math.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace win {

namespace {

constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1000000;
constexpr UINT kKnownFlags = TIME_PERIODIC | TIME_KILL_SYNCHRONOUS;

using Clock = std::chrono::steady_clock;

// One timer thread; it serves one timer at a time and goes back to the idle
// list when that timer ends.
struct Slot {
    std::condition_variable cv;
    bool active = false;
    bool killed = false;
    UINT id = 0;
    bool periodic = false;
    std::chrono::milliseconds period{0};
    LPTIMECALLBACK callback = nullptr;
    DWORD_PTR user = 0;
    Clock::time_point due;
    DWORD dueTick = 0;  // the same moment on an installed test clock
    bool inCallback = false;
    bool rearmed = false;  // a one-shot set again from its own callback
};

// The slot whose thread this is, on a timer thread.
thread_local Slot* t_slot = nullptr;

// Real milliseconds between two looks at an installed test clock.
constexpr DWORD kTestClockPollMs = 1;

class TimerService {
public:
    MMRESULT Start(UINT delay, LPTIMECALLBACK callback, DWORD_PTR user, bool periodic) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A one-shot timer set again from its own callback keeps its thread,
        // which takes the new timer once the callback returns: no other
        // thread is woken for it.
        Slot* own = t_slot;
        const bool reuse = own && own->inCallback && !own->periodic && (!own->rearmed || own->killed);
        if (reuse) {
            auto it = m_byId.find(own->id);
            if (it != m_byId.end() && it->second == own) m_byId.erase(it);  // the running one is spent
        }
        if (m_byId.size() >= MM_TIMER_LIMIT) return 0;
        Slot* slot;
        if (reuse) {
            slot = own;
        } else if (!m_idle.empty()) {
            slot = m_idle.back();
            m_idle.pop_back();
        } else {
            slot = new Slot;  // lives for the whole process, as its thread does
            try {
                std::thread(&TimerService::Loop, this, slot).detach();
            } catch (...) {
                delete slot;
                return 0;
            }
        }
        UINT id;
        do {
            id = m_nextId++;
        } while (id == 0 || m_byId.count(id));
        slot->id = id;
        slot->active = true;
        slot->killed = false;
        slot->periodic = periodic;
        slot->period = std::chrono::milliseconds(delay);
        slot->callback = callback;
        slot->user = user;
        slot->due = Clock::now() + slot->period;
        slot->dueTick = TickAdd(ClockGetTickCount(), delay);
        m_byId.emplace(id, slot);
        if (reuse) slot->rearmed = true;
        else slot->cv.notify_all();
        return id;
    }

    MMRESULT Kill(UINT id) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_byId.find(id);
        if (it == m_byId.end()) return MMSYSERR_INVALPARAM;
        Slot* slot = it->second;
        m_byId.erase(it);
        slot->killed = true;
        slot->cv.notify_all();
        return TIMERR_NOERROR;
    }

private:
    void FinishLocked(Slot* slot) {
        if (IClock* clock = GetInstalledClock()) clock->ClearTimerDue(slot);
        auto it = m_byId.find(slot->id);
        if (it != m_byId.end() && it->second == slot) m_byId.erase(it);
        slot->active = false;
        slot->callback = nullptr;
        m_idle.push_back(slot);
    }

    // Returns when the slot is killed or due: due on the system clock, or on
    // the test clock while one is installed. The test clock is only read
    // and told when the timer is due, never waited on, so that a clock that
    // moves when it is waited on is moved by the program's own waits alone.
    void WaitUntilDue(Slot* slot, std::unique_lock<std::mutex>& lock) {
        if (IClock* clock = GetInstalledClock()) clock->NoteTimerDue(slot, slot->dueTick);
        while (!slot->killed) {
            if (IClock* clock = GetInstalledClock()) {
                if (TickReached(clock->GetTickCount(), slot->dueTick)) return;
                slot->cv.wait_for(lock, std::chrono::milliseconds(kTestClockPollMs));
                continue;
            }
            if (Clock::now() >= slot->due) return;
            slot->cv.wait_until(lock, slot->due);
        }
    }

    void Loop(Slot* slot) {
        t_slot = slot;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            slot->cv.wait(lock, [&] { return slot->active; });
            WaitUntilDue(slot, lock);
            if (slot->killed) {
                FinishLocked(slot);
                continue;
            }
            const UINT id = slot->id;
            const LPTIMECALLBACK callback = slot->callback;
            const DWORD_PTR user = slot->user;
            slot->inCallback = true;
            lock.unlock();
            callback(id, 0, user, 0, 0);
            lock.lock();
            slot->inCallback = false;
            if (slot->rearmed) {
                slot->rearmed = false;
                if (slot->killed) FinishLocked(slot);
                continue;  // on to the new timer's wait, or idle
            }
            if (!slot->periodic || slot->killed) {
                FinishLocked(slot);
                continue;
            }
            // Keep the period on average; after a long stall start afresh
            // instead of firing a burst.
            slot->due += slot->period;
            const auto now = Clock::now();
            if (slot->due + slot->period < now) slot->due = now + slot->period;
            const DWORD period = static_cast<DWORD>(slot->period.count());
            slot->dueTick = TickAdd(slot->dueTick, period);
            const DWORD nowTick = ClockGetTickCount();
            if (TickReached(nowTick, TickAdd(slot->dueTick, period))) slot->dueTick = TickAdd(nowTick, period);
        }
    }

    std::mutex m_mutex;
    std::unordered_map<UINT, Slot*> m_byId;
    std::vector<Slot*> m_idle;
    UINT m_nextId = 1;
};

// Never destroyed: its threads run until the process ends.
TimerService& Service() {
    static TimerService* service = new TimerService;
    return *service;
}

}  // namespace

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
    if (!callback || delay < kPeriodMin || delay > kPeriodMax || (flags & ~kKnownFlags) != 0) return 0;
    return Service().Start(delay, callback, user, (flags & TIME_PERIODIC) != 0);
}

MMRESULT timeKillEvent(UINT timerId) { return Service().Kill(timerId); }

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size) {
    if (!caps || size < sizeof(TIMECAPS)) return MMSYSERR_INVALPARAM;
    caps->wPeriodMin = kPeriodMin;
    caps->wPeriodMax = kPeriodMax;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
    return period >= kPeriodMin && period <= kPeriodMax ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT timeEndPeriod(UINT period) { return timeBeginPeriod(period); }

}  // namespace win
