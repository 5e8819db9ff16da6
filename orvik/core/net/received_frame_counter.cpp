/*
 * Counts received frames under a lock and, when a frame arrives after the window has run out,
 * draws that window's count on the view.
 */
#include "orvik/core/net/received_frame_counter.h"

#include <cstdio>

#include "orvik/core/frame_flags.h"
#include "orvik/core/net/client_host.h"
#include "platform/win/clock.h"
#include "platform/win/tick_math.h"

namespace orvik {

void CReceivedFrameCounter::Count(const CFrameFlags* flags, IViewHost* view) {
    const uint32_t now = win::ClockGetTickCount();
    int shown = -1;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_bStarted) {
            m_bStarted = true;
            m_dwWindowStart = now;
        }
        if (!flags || (flags->m_bDiagnostic.load() == 0 && flags->m_bHideVideo.load() == 0)) return;
        if (win::TickElapsed(now, m_dwWindowStart) >= kWindowMs) {
            shown = m_nCount;
            m_dwWindowStart = now;
            // The frame that ends a window is the first of the next, so the count restarts at 1.
            m_nCount = 1;
        } else {
            ++m_nCount;
        }
    }
    // Drawn after the lock is released, so a slow view does not hold up counting.
    if (shown < 0 || !view) return;
    char text[32];
    std::snprintf(text, sizeof text, "received: %3d fps", shown);
    view->DrawFrameText(kTextX, kTextY, std::u16string(text, text + std::char_traits<char>::length(text)));
}

}  // namespace orvik
