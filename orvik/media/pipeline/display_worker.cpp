/*
 * Gathers a burst of channel-ready thread messages into one 64-bit mask, so that a channel posted
 * several times before the pass is presented once.
 */
#include "orvik/media/pipeline/display_worker.h"

#include "orvik/core/view_messages.h"
#include "platform/win/message_queue.h"

namespace orvik {

namespace {

constexpr int kChannels = 64;

// A channel of 64 or more gives an empty mask, as a shift by the full width of the type is
// undefined.
uint64_t ChannelBit(win::WPARAM channel) { return channel < kChannels ? uint64_t{1} << channel : 0; }

}  // namespace

int CDisplayWorker::ExitInstance() {
    if (m_pOwner) m_pOwner->OnDisplayWorkerExit();
    return win::CWorkerThread::ExitInstance();
}

void CDisplayWorker::OnThreadMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM) {
    if (msg == WM_DISPLAY_CHANNEL_READY) OnPresentFrame(static_cast<int>(wParam));
}

void CDisplayWorker::OnPresentFrame(int channel) {
    uint64_t mask = channel >= 0 ? ChannelBit(static_cast<win::WPARAM>(channel)) : 0;
    win::MSG msg;
    const win::HWND threadOnly = static_cast<win::HWND>(-1);  // thread messages only
    while (win::PeekMessage(&msg, threadOnly, WM_DISPLAY_CHANNEL_READY, WM_DISPLAY_CHANNEL_READY, win::PM_REMOVE))
        mask |= ChannelBit(msg.wParam);
    // The queue is drained by now, so wake-ups do not pile up while there is no owner.
    if (!m_pOwner) return;
    for (int ch = 0; ch < kChannels && mask != 0; ++ch) {
        if (mask & (uint64_t{1} << ch)) {
            mask &= ~(uint64_t{1} << ch);
            m_pOwner->PresentFrame(ch);
        }
    }
}

}  // namespace orvik
