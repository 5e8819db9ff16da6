#pragma once
// Entry points of a first-design setup-page library, exported under these
// names (C linkage) and bound by name by the host.
//
// DLL_CreateSetupBase(left, top, right, bottom, parent, notify, device info,
//     LANGID, setup user info): creates the pages in the host's rectangle,
//     copying both records; non-zero on success, 0 when no pages were made.
// DLL_QuorraSwitch(page, flag): shows a page; 0.
// DLL_DeleteSetupBase(upload): closes the pages, saving them when `upload`
//     is set and the user confirms; 1 when every write that was due (ptz.protocol
//     always, setup.cfg when saved) succeeded, 0 otherwise or without pages.
#include "platform/win/win_types.h"

#include <cstdint>

using PFN_DLL_CreateSetupBase = int32_t (*)(int32_t left, int32_t top, int32_t right, int32_t bottom, win::HWND parent,
                                            win::HWND notify, const void* deviceInfo, int32_t langId,
                                            const void* setupUserInfo);
using PFN_DLL_QuorraSwitch = int32_t (*)(int32_t page, int32_t flag);
using PFN_DLL_DeleteSetupBase = int32_t (*)(int32_t upload);

constexpr const char* kCreateSetupBaseName = "DLL_CreateSetupBase";
constexpr const char* kQuorraSwitchName = "DLL_QuorraSwitch";
constexpr const char* kDeleteSetupBaseName = "DLL_DeleteSetupBase";
