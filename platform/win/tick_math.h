#pragma once
// Arithmetic on 32-bit millisecond ticks (GetTickCount, timeGetTime) that
// stays right across the wrap after 49.7 days.
#include "platform/win/win_types.h"

namespace win {

// Milliseconds from `since` to `now`, across a wrap.
constexpr DWORD TickElapsed(DWORD now, DWORD since) { return now - since; }

// True once `now` has reached `deadline`; valid for spans below 2^31 ms.
constexpr bool TickReached(DWORD now, DWORD deadline) { return static_cast<int32_t>(now - deadline) >= 0; }

// The tick `ms` after `start`.
constexpr DWORD TickAdd(DWORD start, DWORD ms) { return start + ms; }

// Signed distance from `a` to `b` (positive when b is later).
constexpr int32_t TickDiff(DWORD a, DWORD b) { return static_cast<int32_t>(b - a); }

}  // namespace win
