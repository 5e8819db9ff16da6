#pragma once
// The screen metrics the controls lay themselves out by, under their Win32
// numbers; the scroll-bar sizes are those of the scroll bars Qt draws.
#include "platform/ui/ui_defs.h"
#include "platform/win/zr_export.h"

namespace ui {

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CXHTHUMB = 10;
// The work area: the screen without the task bar and the docks.
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;

// 0 for an unknown index. The screen sizes are those of the primary screen.
ZR_EXPORT int GetSystemMetrics(int index);

// Tests: GetSystemMetrics(index) gives `value` until the override is
// removed (value < 0 removes it). GUI thread only.
ZR_EXPORT void SetSystemMetricsOverride(int index, int value);

}  // namespace ui
