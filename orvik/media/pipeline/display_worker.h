#pragma once
// The thread on which decoded pictures are presented. Decoding threads only
// post WM_DISPLAY_CHANNEL_READY (wParam = channel) to it; each wake-up drains
// every further one already queued and presents each marked channel once,
// in channel order, with its newest picture.
#include <cstdint>

#include "platform/win/worker_thread.h"

namespace orvik {

// The owner's side: presents one channel, and learns when the thread ends.
class IFramePresenter {
public:
    virtual void PresentFrame(int channel) = 0;
    virtual void OnDisplayWorkerExit() = 0;

protected:
    ~IFramePresenter() = default;
};

class CDisplayWorker : public win::CWorkerThread {
public:
    // Set before the thread is resumed.
    void SetOwner(IFramePresenter* owner) { m_pOwner = owner; }

    win::BOOL InitInstance() override { return TRUE; }
    int ExitInstance() override;
    void OnThreadMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // One pass: the channel, plus every wake-up still queued.
    void OnPresentFrame(int channel);

private:
    IFramePresenter* m_pOwner = nullptr;
};

}  // namespace orvik
