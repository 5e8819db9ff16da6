#pragma once
// Message numbers registered by name: every caller of the process that
// registers the same name (without regard to case) gets the same number,
// from the range 0xC000-0xFFFF; 0 for an empty name or a full range.
#include "platform/win/win_types.h"
#include "platform/win/zr_export.h"

namespace win {

ZR_EXPORT UINT RegisterWindowMessage(const char16_t* name);

}  // namespace win
