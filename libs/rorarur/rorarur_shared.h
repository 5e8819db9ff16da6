#pragma once
// The section "SharedDa" every process that loads the idle-time library
// maps: 16 bytes, all zero when first created.
#include <cstdint>

// Name of the shared section.
inline constexpr const char* kRorarurSectionName = "SharedDa";

struct RORARUR_SHARED {
    int32_t lastInputTime;  // seconds since 1970 (UTC) of the last counted input; 0 before Initiate
    uint32_t moduleHandle;  // process id of the process that called Initiate
    uint32_t keyboardHook;  // non-zero while the idle watcher runs: its thread id
    uint32_t mouseHook;     // non-zero while the idle watcher runs: its display connection + 1
};
static_assert(sizeof(RORARUR_SHARED) == 16, "the shared section is 16 bytes");
