// A setup-page plug-in for testing the host: it exports the entries of all
// three designs (a host binds the design it wants), shows one frame with the
// preview picture, and posts every library-to-host message. Switching to
// page p asks for the preview of camera p; it never writes an exchange file.
// Its own exports tell a test what the last create was given and choose what
// the deletes return.
#include "common/setup_entry/setup_base_entry.h"
#include "common/setup_entry/setup_ex2555_entry.h"
#include "common/setup_entry/setup_memory_entry.h"
#include "platform/win/zr_export.h"
#include "testing/setup_host/probe/probe_control.h"
#include "testing/setup_host/probe/probe_frame.h"

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

using setup_probe::PROBE_CREATE_RECORD;

struct ProbeState {
    std::unique_ptr<setup_probe::CProbeFrame> frame;
    PROBE_CREATE_RECORD last{};
    int32_t ex2555DeleteResult = SETUP_DELETE_NOTHING;
    int32_t memoryDeleteResult = 0;
    std::vector<uint8_t> block;  // the in-memory design's copy
};

ProbeState& State() {
    static ProbeState state;
    return state;
}

// Makes the frame in the host's rectangle and announces it.
int32_t MakeFrame(int32_t entry, const int32_t rect[4], win::HWND parent, win::HWND notify, const DEVICE_INFO& device,
                  int32_t firmware) {
    ProbeState& s = State();
    s.frame.reset();
    ui::CWnd* parentWnd = ui::CWnd::FromHandle(parent);
    if (!parentWnd) return 0;
    s.last.entry = entry;
    std::memcpy(s.last.rect, rect, sizeof s.last.rect);
    s.last.parent = parent;
    s.last.notify = notify;
    s.last.lastPage = -1;
    s.frame = std::make_unique<setup_probe::CProbeFrame>();
    s.frame->device = device;
    s.frame->firmware = firmware;
    s.frame->notify = notify;
    if (!s.frame->CreateChild(parentWnd, win::RECT{rect[0], rect[1], rect[2], rect[3]}, 0)) {
        s.frame.reset();
        return 0;
    }
    s.frame->ShowWindow(entry == setup_probe::PROBE_CREATED_EX2555 ? ui::SW_HIDE : ui::SW_SHOW);
    win::PostMessage(notify, WM_SETUP_PAGE_CREATED, s.frame->GetSafeHwnd(), 0);
    return 1;
}

void EndFrame(int32_t argument) {
    ProbeState& s = State();
    s.last.lastDeleteArgument = argument;
    if (s.frame) win::PostMessage(s.frame->notify, WM_SETUP_PREVIEW_CHANNEL, 0, 0);
    s.frame.reset();
}

int32_t SwitchPage(int32_t page) {
    ProbeState& s = State();
    if (!s.frame || page < 0 || page >= 32) return 0;
    s.last.lastPage = page;
    s.frame->ShowPage(page);
    s.frame->RequestCamera(page);
    return 0;
}

}  // namespace

extern "C" {

ZR_EXPORT int32_t DLL_CreateSetupBaseEx2555(int32_t left, int32_t top, int32_t right, int32_t bottom, win::HWND parent,
                                            win::HWND notify, const DEVICE_INFO* deviceInfo, int32_t langId,
                                            int32_t firmwareVersion, const SETUP_USER_INFO* userInfo) {
    if (!deviceInfo) return 0;
    ProbeState& s = State();
    s.last = PROBE_CREATE_RECORD{};
    s.last.langId = langId;
    s.last.firmware = firmwareVersion;
    s.last.device = *deviceInfo;
    if (userInfo) s.last.user = *userInfo;
    const int32_t rect[4] = {left, top, right, bottom};
    return MakeFrame(setup_probe::PROBE_CREATED_EX2555, rect, parent, notify, *deviceInfo, firmwareVersion);
}

ZR_EXPORT int32_t DLL_ShowSetupBaseEx2555() {
    auto& frame = State().frame;
    if (!frame) return 1;
    frame->ShowWindow(ui::SW_SHOW);
    frame->ShowPage(0);
    frame->RequestCamera(0);
    return 1;
}

ZR_EXPORT int32_t DLL_QuorraSwitchEx2555(int32_t page, int32_t) { return SwitchPage(page); }

ZR_EXPORT int32_t DLL_DeleteSetupBaseEx2555(int32_t apply) {
    EndFrame(apply);
    return State().ex2555DeleteResult;
}

ZR_EXPORT int32_t DLL_CreateSetupBase(int32_t left, int32_t top, int32_t right, int32_t bottom, win::HWND parent,
                                      win::HWND notify, const void* deviceInfo, int32_t langId, const void* userInfo) {
    if (!deviceInfo) return 0;
    ProbeState& s = State();
    s.last = PROBE_CREATE_RECORD{};
    s.last.langId = langId;
    std::memcpy(&s.last.device, deviceInfo, sizeof s.last.device);
    if (userInfo) std::memcpy(&s.last.user, userInfo, sizeof s.last.user);
    const int32_t rect[4] = {left, top, right, bottom};
    return MakeFrame(setup_probe::PROBE_CREATED_BASE, rect, parent, notify, s.last.device, 0);
}

ZR_EXPORT int32_t DLL_QuorraSwitch(int32_t page, int32_t) { return SwitchPage(page); }

// The changes are "written" whenever the host asks for an upload.
ZR_EXPORT int32_t DLL_DeleteSetupBase(int32_t upload) {
    EndFrame(upload);
    return upload ? 1 : 0;
}

ZR_EXPORT int32_t DLL_CreateQuorra(const void* block) {
    if (!block) return 0;
    ProbeState& s = State();
    s.block.assign(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + kQdSetupDataSize);
    SETUP_CALL_HEADER header;
    std::memcpy(&header, block, sizeof header);
    s.last = PROBE_CREATE_RECORD{};
    s.last.langId = static_cast<int32_t>(header.langId);
    s.last.modelCode = header.modelCode;
    s.last.deviceWord = header.deviceWord;
    DEVICE_INFO device{};
    device.dwModelIndex = header.modelCode;
    return MakeFrame(setup_probe::PROBE_CREATED_MEMORY, header.rect, header.parentWnd, header.notifyWnd, device, 0);
}

// Hands back the block it was given, with its last byte counted up when the
// (chosen) result says the user confirmed changes.
ZR_EXPORT int32_t DLL_DeleteQuorra(void* outBlock, int32_t flag) {
    ProbeState& s = State();
    EndFrame(flag);
    if (!outBlock || s.block.size() != kQdSetupDataSize) return 0;
    if (s.memoryDeleteResult) ++s.block.back();
    std::memcpy(outBlock, s.block.data(), kQdSetupDataSize);
    return s.memoryDeleteResult;
}

ZR_EXPORT void Probe_GetLastCreate(setup_probe::PROBE_CREATE_RECORD* out) {
    if (out) *out = State().last;
}

ZR_EXPORT void Probe_SetDeleteResults(int32_t ex2555, int32_t memory) {
    State().ex2555DeleteResult = ex2555;
    State().memoryDeleteResult = memory;
}

}  // extern "C"

// The exports keep the signatures the host binds.
static_assert(std::is_same_v<decltype(&DLL_CreateSetupBaseEx2555), PFN_DLL_CreateSetupBaseEx2555>);
static_assert(std::is_same_v<decltype(&DLL_ShowSetupBaseEx2555), PFN_DLL_ShowSetupBaseEx2555>);
static_assert(std::is_same_v<decltype(&DLL_QuorraSwitchEx2555), PFN_DLL_QuorraSwitchEx2555>);
static_assert(std::is_same_v<decltype(&DLL_DeleteSetupBaseEx2555), PFN_DLL_DeleteSetupBaseEx2555>);
static_assert(std::is_same_v<decltype(&DLL_CreateSetupBase), PFN_DLL_CreateSetupBase>);
static_assert(std::is_same_v<decltype(&DLL_QuorraSwitch), PFN_DLL_QuorraSwitch>);
static_assert(std::is_same_v<decltype(&DLL_DeleteSetupBase), PFN_DLL_DeleteSetupBase>);
static_assert(std::is_same_v<decltype(&DLL_CreateQuorra), PFN_DLL_CreateQuorra>);
static_assert(std::is_same_v<decltype(&DLL_DeleteQuorra), PFN_DLL_DeleteQuorra>);
static_assert(std::is_same_v<decltype(&Probe_GetLastCreate), setup_probe::PFN_Probe_GetLastCreate>);
static_assert(std::is_same_v<decltype(&Probe_SetDeleteResults), setup_probe::PFN_Probe_SetDeleteResults>);
