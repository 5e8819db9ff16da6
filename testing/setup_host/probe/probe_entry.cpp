// A setup-page plug-in for testing the host: it exports the Ex2555 entries,
// shows one frame with the preview picture, and posts every library-to-host
// message. Switching to page p asks for the preview of camera p; it never
// writes an exchange file.
#include "common/setup_entry/setup_ex2555_entry.h"
#include "platform/win/zr_export.h"
#include "testing/setup_host/probe/probe_frame.h"

#include <memory>
#include <type_traits>

namespace {

std::unique_ptr<setup_probe::CProbeFrame>& Frame() {
    static std::unique_ptr<setup_probe::CProbeFrame> frame;
    return frame;
}

}  // namespace

extern "C" {

ZR_EXPORT int32_t DLL_CreateSetupBaseEx2555(int32_t left, int32_t top, int32_t right, int32_t bottom, win::HWND parent,
                                            win::HWND notify, const DEVICE_INFO* deviceInfo, int32_t, int32_t firmwareVersion,
                                            const SETUP_USER_INFO*) {
    ui::CWnd* parentWnd = ui::CWnd::FromHandle(parent);
    if (!parentWnd || !deviceInfo) return 0;
    auto& frame = Frame();
    frame.reset();
    frame = std::make_unique<setup_probe::CProbeFrame>();
    frame->device = *deviceInfo;
    frame->firmware = firmwareVersion;
    frame->notify = notify;
    if (!frame->CreateChild(parentWnd, win::RECT{left, top, right, bottom}, 0)) {
        frame.reset();
        return 0;
    }
    frame->ShowWindow(ui::SW_HIDE);
    win::PostMessage(notify, WM_SETUP_PAGE_CREATED, frame->GetSafeHwnd(), 0);
    return 1;
}

ZR_EXPORT int32_t DLL_ShowSetupBaseEx2555() {
    auto& frame = Frame();
    if (!frame) return 1;
    frame->ShowWindow(ui::SW_SHOW);
    frame->ShowPage(0);
    frame->RequestCamera(0);
    return 1;
}

ZR_EXPORT int32_t DLL_QuorraSwitchEx2555(int32_t page, int32_t) {
    auto& frame = Frame();
    if (!frame || page < 0 || page >= 32) return 0;
    frame->ShowPage(page);
    frame->RequestCamera(page);
    return 0;
}

ZR_EXPORT int32_t DLL_DeleteSetupBaseEx2555(int32_t) {
    auto& frame = Frame();
    if (frame) win::PostMessage(frame->notify, WM_SETUP_PREVIEW_CHANNEL, 0, 0);
    frame.reset();
    return SETUP_DELETE_NOTHING;
}

}  // extern "C"

// The exports keep the signatures the host binds.
static_assert(std::is_same_v<decltype(&DLL_CreateSetupBaseEx2555), PFN_DLL_CreateSetupBaseEx2555>);
static_assert(std::is_same_v<decltype(&DLL_ShowSetupBaseEx2555), PFN_DLL_ShowSetupBaseEx2555>);
static_assert(std::is_same_v<decltype(&DLL_QuorraSwitchEx2555), PFN_DLL_QuorraSwitchEx2555>);
static_assert(std::is_same_v<decltype(&DLL_DeleteSetupBaseEx2555), PFN_DLL_DeleteSetupBaseEx2555>);
