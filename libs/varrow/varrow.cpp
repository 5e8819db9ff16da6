// The exports of the status page library.
#include "libs/varrow/varrow.h"

#include <type_traits>

extern "C" {

ZR_EXPORT int32_t DLL_CreateStatusPage(win::RECT, win::HWND, win::HWND, win::DWORD) {
    return 0;
}

ZR_EXPORT win::HWND DLL_GetStatusHwnd() {
    return 0;
}

ZR_EXPORT int32_t DLL_DeleteStatusPage() {
    return 1;
}

}  // extern "C"

// The exports keep the signatures hosts bind.
static_assert(std::is_same_v<decltype(&DLL_CreateStatusPage), PFN_DLL_CreateStatusPage>);
static_assert(std::is_same_v<decltype(&DLL_GetStatusHwnd), PFN_DLL_GetStatusHwnd>);
static_assert(std::is_same_v<decltype(&DLL_DeleteStatusPage), PFN_DLL_DeleteStatusPage>);
