#pragma once
// Whether a web server answers: a TCP connection to its host and port,
// tried on a thread of its own within a bound, so the GUI keeps running
// meanwhile. The outcome is posted to a window (wParam 1 reached, 0 not;
// lParam the check's serial number). Deleting the check cancels it and
// waits for its thread; nothing is posted after that.
#include "platform/win/win_types.h"

#include <cstdint>
#include <string>
#include <thread>

namespace ulmen {

class CWebReachCheck {
public:
    static constexpr int kBoundMs = 5000;

    CWebReachCheck() = default;
    ~CWebReachCheck();
    CWebReachCheck(const CWebReachCheck&) = delete;
    CWebReachCheck& operator=(const CWebReachCheck&) = delete;

    // Starts the check; its serial number (never 0), or 0 when no thread
    // could be started (nothing will be posted).
    uint32_t Start(const std::string& host, uint16_t port, win::HWND receiver, win::UINT message);
    uint32_t Serial() const { return m_serial; }

private:
    void Stop();

    std::thread m_thread;
    int m_cancel = -1;  // an eventfd the thread watches
    uint32_t m_serial = 0;
};

// Connects to `host`:`port` within `boundMs`; false as soon as `cancelFd`
// becomes readable. The blocking part is the name lookup of a host that is
// not an address.
bool TcpReachable(const std::string& host, uint16_t port, int boundMs, int cancelFd);

}  // namespace ulmen
