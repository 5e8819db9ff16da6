#pragma once
// The library's four entries as the tests call them, linked in.
#include "common/setup_entry/device_info.h"
#include "platform/win/win_types.h"

#include <cstdint>

extern "C" {
int32_t DLL_CreateSetupBaseEx2555(int32_t, int32_t, int32_t, int32_t, win::HWND, win::HWND, const DEVICE_INFO*, int32_t,
                                  int32_t, const SETUP_USER_INFO*);
int32_t DLL_ShowSetupBaseEx2555();
int32_t DLL_QuorraSwitchEx2555(int32_t, int32_t);
int32_t DLL_DeleteSetupBaseEx2555(int32_t);
}
