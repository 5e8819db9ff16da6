#pragma once
// The probe's own test exports: what its last create was given, and the
// results its deletes return. Hosts under test bind them by name beside the
// setup entries.
#include "common/setup_entry/device_info.h"
#include "platform/win/win_types.h"

#include <cstdint>

namespace setup_probe {

// Which entry made the frame.
enum ProbeCreateEntry : int32_t {
    PROBE_CREATED_NONE = 0,
    PROBE_CREATED_BASE = 1,    // DLL_CreateSetupBase
    PROBE_CREATED_EX2555 = 3,  // DLL_CreateSetupBaseEx2555
    PROBE_CREATED_MEMORY = 4,  // DLL_CreateQuorra
};

struct PROBE_CREATE_RECORD {
    int32_t entry;    // ProbeCreateEntry
    int32_t rect[4];  // left, top, right, bottom
    win::HWND parent;
    win::HWND notify;
    int32_t langId;
    int32_t firmware;            // Ex2555: the setup model word
    uint32_t modelCode;          // in memory: the call header's model
    uint32_t deviceWord;         // in memory: the call header's device word
    DEVICE_INFO device;          // copied from the create (zero in memory)
    SETUP_USER_INFO user;        // copied from the create (zero in memory)
    int32_t lastPage;            // the last page switched to, -1 none
    int32_t lastDeleteArgument;  // apply / upload / flag of the last delete
};

using PFN_Probe_GetLastCreate = void (*)(PROBE_CREATE_RECORD* out);
// Ex2555 delete result (3 until set) and the in-memory delete result (0).
using PFN_Probe_SetDeleteResults = void (*)(int32_t ex2555, int32_t memory);

constexpr const char* kProbeGetLastCreateName = "Probe_GetLastCreate";
constexpr const char* kProbeSetDeleteResultsName = "Probe_SetDeleteResults";

}  // namespace setup_probe
