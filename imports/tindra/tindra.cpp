// A setup-page library that serves no recorder: it exports the first-design
// entry points so that the host binds it, and its create call declines every
// recorder (0, with ERROR_NOT_SUPPORTED as the last error), so no pages are
// ever made and nothing is ever written.
#include "common/setup_entry/setup_base_entry.h"
#include "platform/win/last_error.h"
#include "platform/win/zr_export.h"

#include <type_traits>

extern "C" {

ZR_EXPORT int32_t DLL_CreateSetupBase(int32_t, int32_t, int32_t, int32_t, win::HWND, win::HWND, const void*, int32_t,
                                      const void*) {
    win::SetLastError(win::ERROR_NOT_SUPPORTED);
    return 0;
}

ZR_EXPORT int32_t DLL_QuorraSwitch(int32_t, int32_t) { return 0; }

ZR_EXPORT int32_t DLL_DeleteSetupBase(int32_t) { return 0; }

}  // extern "C"

// The exports keep the signatures the host binds.
static_assert(std::is_same_v<decltype(&DLL_CreateSetupBase), PFN_DLL_CreateSetupBase>);
static_assert(std::is_same_v<decltype(&DLL_QuorraSwitch), PFN_DLL_QuorraSwitch>);
static_assert(std::is_same_v<decltype(&DLL_DeleteSetupBase), PFN_DLL_DeleteSetupBase>);
