#pragma once
// The received-frame rate of the diagnostic display: counts in windows of
// 1,000 ms of the clock while the diagnostic switch or the hide-video switch
// is on, and at the end of each window has "received: %3d fps" drawn on the
// main frame at (110, 500). Does nothing while both switches are off.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace orvik {

class CFrameFlags;
class IViewHost;

class CReceivedFrameCounter {
public:
    static constexpr uint32_t kWindowMs = 1000;
    static constexpr int kTextX = 110;
    static constexpr int kTextY = 500;

    void Count(const CFrameFlags* flags, IViewHost* view);

private:
    std::mutex m_lock;
    bool m_bStarted = false;
    uint32_t m_dwWindowStart = 0;
    int m_nCount = 0;
};

}  // namespace orvik
