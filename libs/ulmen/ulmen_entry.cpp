// The four entries the host binds by name. They run on the host's GUI thread
// and never let an exception reach the host.
#include "libs/ulmen/ulmen_app.h"

#include "common/setup_entry/setup_ex2555_entry.h"
#include "platform/win/zr_export.h"

#include <type_traits>

using ulmen::CUlmenApp;

extern "C" {

ZR_EXPORT int32_t DLL_CreateSetupBaseEx2555(int32_t left, int32_t top, int32_t right, int32_t bottom, win::HWND parent,
                                            win::HWND notify, const DEVICE_INFO* deviceInfo, int32_t langId,
                                            int32_t firmwareVersion, const SETUP_USER_INFO* userInfo) {
    try {
        return CUlmenApp::Get().CreateSetupBase(win::RECT{left, top, right, bottom}, parent, notify, deviceInfo, langId,
                                                firmwareVersion, userInfo);
    } catch (...) {
        return 0;
    }
}

ZR_EXPORT int32_t DLL_ShowSetupBaseEx2555() {
    try {
        return CUlmenApp::Get().ShowSetupBase();
    } catch (...) {
        return 0;
    }
}

ZR_EXPORT int32_t DLL_QuorraSwitchEx2555(int32_t page, int32_t) {
    try {
        return CUlmenApp::Get().SwitchPage(page);
    } catch (...) {
        return 0;
    }
}

ZR_EXPORT int32_t DLL_DeleteSetupBaseEx2555(int32_t apply) {
    try {
        return CUlmenApp::Get().DeleteSetupBase(apply);
    } catch (...) {
        return SETUP_DELETE_WRITE_FAILED;
    }
}

}  // extern "C"

// The exports keep the signatures the host binds.
static_assert(std::is_same_v<decltype(&DLL_CreateSetupBaseEx2555), PFN_DLL_CreateSetupBaseEx2555>);
static_assert(std::is_same_v<decltype(&DLL_ShowSetupBaseEx2555), PFN_DLL_ShowSetupBaseEx2555>);
static_assert(std::is_same_v<decltype(&DLL_QuorraSwitchEx2555), PFN_DLL_QuorraSwitchEx2555>);
static_assert(std::is_same_v<decltype(&DLL_DeleteSetupBaseEx2555), PFN_DLL_DeleteSetupBaseEx2555>);
