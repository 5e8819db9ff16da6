#pragma once
// The frame's own message: posted by a page to the library's main window (the
// frame) just before it shows a popup; wParam the popup window (0: none),
// lParam 0. The frame closes the popup it had registered, then registers
// the new one.
#include "platform/win/win_types.h"

namespace sallow {

constexpr win::UINT WM_SALLOW_POPUP = 5120;

}  // namespace sallow
