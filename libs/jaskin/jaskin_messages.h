#pragma once
// The messages the multi-window posts to its host window.
#include "platform/win/win_types.h"

namespace jaskin {

// The user closed the window (wParam and lParam 0); it stays until the host hides it.
constexpr win::UINT WM_JASKIN_CLOSED = 6224;
// The visible panes changed: wParam the address of the 36-byte visibility
// map (one byte per pane, 1 on the current page), which the host copies as
// nine 32-bit words on receipt; lParam 0.
constexpr win::UINT WM_JASKIN_LAYOUT = 6225;

}  // namespace jaskin
