#include "tavelo/core/viewer_owner.h"

#include <chrono>
#include <thread>

namespace tavelo {

bool WaitTickIdle(CViewerOwner* owner, win::DWORD limitMs) {
    if (!owner) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (owner->IsTickBusy()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        owner->DispatchPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tavelo
