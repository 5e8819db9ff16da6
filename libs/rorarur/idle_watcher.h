#pragma once
// The watcher that keeps lastInputTime of the shared section current: once
// a second it asks its idle source and stores now - idle. While it runs,
// words 8 and 12 of the section name it (its thread id and its source's
// connection); they are cleared when it stops.
#include "libs/rorarur/idle_source.h"
#include "libs/rorarur/shared_section.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace rorarur {

// Seconds since 1970 (UTC).
using NowFunction = std::function<int64_t()>;
int64_t SystemNowSeconds();

class CIdleWatcher {
public:
    CIdleWatcher(CSharedSection& section, std::unique_ptr<IIdleSource> source, NowFunction now = SystemNowSeconds);
    ~CIdleWatcher();
    CIdleWatcher(const CIdleWatcher&) = delete;
    CIdleWatcher& operator=(const CIdleWatcher&) = delete;

    // Starts the thread that polls every `periodMs`; false when it could not start.
    bool Start(uint32_t periodMs = 1000);
    // Stops and joins the thread and clears words 8 and 12.
    void Stop();

    // One reading of the source into the section (what the thread does each
    // period); false when the source could not tell.
    bool PollOnce();

private:
    void Run(uint32_t periodMs);

    CSharedSection& m_section;
    std::unique_ptr<IIdleSource> m_source;
    NowFunction m_now;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_running = false;
    std::thread m_thread;
};

}  // namespace rorarur
