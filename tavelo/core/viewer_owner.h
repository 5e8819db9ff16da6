#pragma once
// What the frame queue and the key-frame index need of the main dialog:
// its tick-busy flag, and a way to dispatch the calling thread's pending
// window messages while they wait for the tick to finish.
#include "platform/win/win_types.h"

namespace tavelo {

class CViewerOwner {
public:
    virtual ~CViewerOwner() = default;
    // Non-zero while a playback tick runs on the timer thread.
    virtual bool IsTickBusy() const = 0;
    // Peeks, translates and dispatches the calling thread's messages.
    virtual void DispatchPendingMessages() = 0;
};

// Waits until the owner's tick is idle, at most `limitMs`, dispatching the
// caller's messages meanwhile. True when the tick became idle in time.
bool WaitTickIdle(CViewerOwner* owner, win::DWORD limitMs);

// How long the queue flush and the index clear wait for the tick.
constexpr win::DWORD kTickIdleWaitMs = 10000;

}  // namespace tavelo
