#pragma once
// Entry points of the in-memory setup-page library (the QD family), exported
// under these names (C linkage) and bound by name by the host.
//
// DLL_CreateQuorra(block): shows the setup of a QD_SETUP_DATA block whose call
//     header the host filled; 1 when shown, 0 when the frame was not made.
// DLL_QuorraSwitch(page, flag): shows page 0..5; 1.
// DLL_DeleteQuorra(output block, flag): ends the setup and copies the block
//     (changed when the user confirmed) into the output; 1 when the user
//     confirmed changes, else 0. The flag is not used.
// DLL_SetSetupData(block) and DLL_GetSetupData(output block): replace and
//     read the library's copy; 1. The host does not bind them.
// Every block is kQdSetupDataSize bytes; the host owns and frees it.
#include "common/setup_entry/setup_base_entry.h"
#include "platform/win/win_types.h"

#include <cstddef>
#include <cstdint>

constexpr size_t kQdSetupDataSize = 23092;

// The first 36 bytes of the block, filled by the host before each hand-over.
struct SETUP_CALL_HEADER {
    int32_t rect[4];      // left, top, right, bottom in the parent's client coordinates
    win::HWND parentWnd;  // parent window of the frame
    win::HWND notifyWnd;  // receives the frame's preview requests
    uint32_t modelCode;   // the recorder's model index: 11, 12 or 13
    uint32_t langId;      // Windows language identifier
    uint32_t deviceWord;  // the 16-bit word at byte 6 of DEVICE_INFO, widened
};
static_assert(sizeof(SETUP_CALL_HEADER) == 36);
static_assert(offsetof(SETUP_CALL_HEADER, parentWnd) == 16 && offsetof(SETUP_CALL_HEADER, modelCode) == 24);
static_assert(offsetof(SETUP_CALL_HEADER, deviceWord) == 32);

using PFN_DLL_CreateQuorra = int32_t (*)(const void* block);
using PFN_DLL_DeleteQuorra = int32_t (*)(void* outBlock, int32_t flag);
using PFN_DLL_SetSetupData = int32_t (*)(const void* block);
using PFN_DLL_GetSetupData = int32_t (*)(void* outBlock);

constexpr const char* kCreateQuorraName = "DLL_CreateQuorra";
constexpr const char* kDeleteQuorraName = "DLL_DeleteQuorra";
constexpr const char* kSetSetupDataName = "DLL_SetSetupData";
constexpr const char* kGetSetupDataName = "DLL_GetSetupData";
// DLL_QuorraSwitch is PFN_DLL_QuorraSwitch under kQuorraSwitchName
// (setup_base_entry.h): the first-design library exports the same name, so
// the host binds it per library handle.
