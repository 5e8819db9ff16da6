#pragma once
// CPacingTimer: the one-shot multimedia timer of a pacer (the play-out and
// the playback engine). Start re-arms it from any thread; an expiry runs the
// owner's tick on the timer's thread unless the timer was re-armed or killed
// meanwhile; Shutdown kills it and waits for a tick under way, so that the
// owner may go.
#include <atomic>
#include <functional>
#include <mutex>

#include "common/media/mm_timer.h"

namespace orvik {

class CPacingTimer : private media::IMMTimerOwner {
public:
    explicit CPacingTimer(std::function<void()> onDue, win::UINT interval = 10);
    ~CPacingTimer() override;
    CPacingTimer(const CPacingTimer&) = delete;
    CPacingTimer& operator=(const CPacingTimer&) = delete;

    void Start(win::UINT delay);
    void Kill();
    void Shutdown();

private:
    void OnTimer(win::UINT timerId) override;

    std::function<void()> m_onDue;
    media::CMMTimer m_timer;
    std::mutex m_lock;
    std::atomic<int> m_nCallbacks{0};
};

}  // namespace orvik
