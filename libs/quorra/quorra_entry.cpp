// The three entries the host binds by name. They run on the host's GUI
// thread and never let an exception reach the host.
#include "libs/quorra/quorra_app.h"

#include "common/setup_entry/setup_base_entry.h"
#include "platform/win/zr_export.h"

#include <type_traits>

using quorra::CQuorraApp;

extern "C" {

ZR_EXPORT int32_t DLL_CreateSetupBase(int32_t left, int32_t top, int32_t right, int32_t bottom, win::HWND parent,
                                      win::HWND notify, const void* deviceInfo, int32_t langId, const void* userInfo) {
    try {
        return CQuorraApp::Get().CreateSetupBase(win::RECT{left, top, right, bottom}, parent, notify, deviceInfo,
                                                 langId, userInfo);
    } catch (...) {
        return 0;
    }
}

ZR_EXPORT int32_t DLL_QuorraSwitch(int32_t page, int32_t) {
    try {
        return CQuorraApp::Get().Switch(page);
    } catch (...) {
        return 0;
    }
}

ZR_EXPORT int32_t DLL_DeleteSetupBase(int32_t saveFlag) {
    try {
        return CQuorraApp::Get().DeleteSetupBase(saveFlag);
    } catch (...) {
        return 0;
    }
}

}  // extern "C"

// The exports keep the signatures the host binds.
static_assert(std::is_same_v<decltype(&DLL_CreateSetupBase), PFN_DLL_CreateSetupBase>);
static_assert(std::is_same_v<decltype(&DLL_QuorraSwitch), PFN_DLL_QuorraSwitch>);
static_assert(std::is_same_v<decltype(&DLL_DeleteSetupBase), PFN_DLL_DeleteSetupBase>);
