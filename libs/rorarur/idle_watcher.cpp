/*
 * Keeps the time of the last user input in the shared section from a thread of its own. Start
 * launches Run and waits until that thread has stored its id; Run then calls PollOnce after each
 * period until Stop sets m_stop. m_lock guards the two flags but is released during a poll, so a
 * slow source does not hold it.
 */
#include "libs/rorarur/idle_watcher.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

namespace rorarur {

int64_t SystemNowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

CIdleWatcher::CIdleWatcher(CSharedSection& section, std::unique_ptr<IIdleSource> source, NowFunction now)
    : m_section(section), m_source(std::move(source)), m_now(std::move(now)) {}

CIdleWatcher::~CIdleWatcher() { Stop(); }

bool CIdleWatcher::PollOnce() {
    uint64_t idleMs = 0;
    if (!m_source || !m_source->IdleMilliseconds(&idleMs)) return false;
    // Whole seconds only: at time 1000, an idle time of 2999 ms counts as 2 s and 998 is stored.
    const int64_t last = m_now() - static_cast<int64_t>(idleMs / 1000);
    m_section.Store(CSharedSection::kLastInputTime, static_cast<int32_t>(last));
    return true;
}

bool CIdleWatcher::Start(uint32_t periodMs) {
    if (m_thread.joinable() || !m_source) return false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_stop = false;
        m_running = false;
    }
    try {
        m_thread = std::thread([this, periodMs] { Run(periodMs); });
    } catch (const std::system_error&) {
        return false;
    }
    // Both words are set before Start returns: whoever reads the section
    // next sees a running watcher.
    std::unique_lock<std::mutex> lock(m_lock);
    m_wake.wait(lock, [this] { return m_running; });
    m_section.Store(CSharedSection::kMouseHook, static_cast<int32_t>(m_source->ConnectionTag()));
    return true;
}

void CIdleWatcher::Stop() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_section.Store(CSharedSection::kKeyboardHook, 0);
    m_section.Store(CSharedSection::kMouseHook, 0);
}

void CIdleWatcher::Run(uint32_t periodMs) {
    m_section.Store(CSharedSection::kKeyboardHook, static_cast<int32_t>(::syscall(SYS_gettid)));
    std::unique_lock<std::mutex> lock(m_lock);
    m_running = true;
    m_wake.notify_all();
    // A timeout returns false and leads to a poll; m_stop ends the wait early. The first poll
    // comes one full period after the start.
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(periodMs), [this] { return m_stop; })) {
        lock.unlock();
        PollOnce();
        lock.lock();
    }
}

}  // namespace rorarur
