// The entries the host binds by name. They run on the host's GUI thread and
// never let an exception reach the host.
#include "libs/sallow/sallow_app.h"

#include "common/setup_entry/setup_memory_entry.h"
#include "platform/win/zr_export.h"

#include <type_traits>

using sallow::CSallowApp;

extern "C" {

ZR_EXPORT int32_t DLL_CreateQuorra(const void* block) {
    try {
        return CSallowApp::Get().CreateQuorra(block);
    } catch (...) {
        return 0;
    }
}

ZR_EXPORT int32_t DLL_SetSetupData(const void* block) {
    try {
        return CSallowApp::Get().SetSetupData(block);
    } catch (...) {
        return 0;
    }
}

ZR_EXPORT int32_t DLL_GetSetupData(void* outBlock) {
    try {
        return CSallowApp::Get().GetSetupData(outBlock);
    } catch (...) {
        return 0;
    }
}

ZR_EXPORT int32_t DLL_QuorraSwitch(int32_t index, int32_t arg) {
    try {
        return CSallowApp::Get().QuorraSwitch(index, arg);
    } catch (...) {
        return 0;
    }
}

ZR_EXPORT int32_t DLL_DeleteQuorra(void* outBlock, int32_t flag) {
    try {
        return CSallowApp::Get().DeleteQuorra(outBlock, flag);
    } catch (...) {
        return 0;
    }
}

}  // extern "C"

// The exports keep the signatures the host binds.
static_assert(std::is_same_v<decltype(&DLL_CreateQuorra), PFN_DLL_CreateQuorra>);
static_assert(std::is_same_v<decltype(&DLL_SetSetupData), PFN_DLL_SetSetupData>);
static_assert(std::is_same_v<decltype(&DLL_GetSetupData), PFN_DLL_GetSetupData>);
static_assert(std::is_same_v<decltype(&DLL_QuorraSwitch), PFN_DLL_QuorraSwitch>);
static_assert(std::is_same_v<decltype(&DLL_DeleteQuorra), PFN_DLL_DeleteQuorra>);
