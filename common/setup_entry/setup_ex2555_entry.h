#pragma once
// Entry points of the Ex2555-series setup-page library, exported under these
// names (C linkage) and bound by name by the host. All take and return
// 32-bit words.
//
// DLL_CreateSetupBaseEx2555(left, top, right, bottom, parent, notify,
//     DEVICE_INFO*, LANGID, firmware version, SETUP_USER_INFO*): opens the
//     exchange files of the working folder and makes the pages in the host's
//     rectangle; 1 on success, 0 on failure.
// DLL_ShowSetupBaseEx2555(): shows the container and page 0; 1.
// DLL_QuorraSwitchEx2555(page, flag): shows page 0..5; the flag is not read; 0.
// DLL_DeleteSetupBaseEx2555(apply): ends the run; one of SetupDeleteResult.
#include "common/setup_entry/device_info.h"
#include "platform/win/win_types.h"

#include <cstdint>

using PFN_DLL_CreateSetupBaseEx2555 = int32_t (*)(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                                  win::HWND parent, win::HWND notify, const DEVICE_INFO* deviceInfo,
                                                  int32_t langId, int32_t firmwareVersion,
                                                  const SETUP_USER_INFO* setupUserInfo);
using PFN_DLL_ShowSetupBaseEx2555 = int32_t (*)();
using PFN_DLL_QuorraSwitchEx2555 = int32_t (*)(int32_t page, int32_t flag);
using PFN_DLL_DeleteSetupBaseEx2555 = int32_t (*)(int32_t apply);

constexpr const char* kCreateSetupBaseEx2555Name = "DLL_CreateSetupBaseEx2555";
constexpr const char* kShowSetupBaseEx2555Name = "DLL_ShowSetupBaseEx2555";
constexpr const char* kQuorraSwitchEx2555Name = "DLL_QuorraSwitchEx2555";
constexpr const char* kDeleteSetupBaseEx2555Name = "DLL_DeleteSetupBaseEx2555";

// What DLL_DeleteSetupBaseEx2555 tells the host to upload.
enum SetupDeleteResult : int32_t {
    SETUP_DELETE_WRITE_FAILED = 0,     // a file write failed
    SETUP_DELETE_SETUP_CFG = 1,        // setup.cfg was saved
    SETUP_DELETE_SETUP_AND_IPCAM = 2,  // setup.cfg and ipcamexsetup.dat were saved
    SETUP_DELETE_NOTHING = 3,          // nothing was saved
};

// The pages, in the host's navigation order.
constexpr int32_t kEx2555PageCount = 6;  // System, Device, Display, Record, Event, User
